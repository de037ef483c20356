/*
 * Defines the event that carries connection, lobby, challenge and social-login notices from a
 * sender to its listeners. The type string decides which listeners hear it, and the public fields
 * below carry the details. The constructor does not touch those fields, so a sender creates the
 * event, fills the ones its notice needs, and then dispatches it.
 */
#pragma once

#include "engine/event/Event.h"

#include <QString>
#include <QVariant>

// Connection, lobby, challenge and social-login notices. The server user and invitation records
// are the multiplayer client's, carried as it hands them over.
class CustomSFXEvent : public kf::Event {
public:
    // Senders and listeners have to use these constants, not retyped text: the strings are matched
    // exactly, and a different spelling would simply never be heard.
    static inline const QString CONNECTION_ERROR_AT_GATE = QStringLiteral("connectionErrorAtGate");
    static inline const QString CONNECTION_LOST = QStringLiteral("connectionLost");
    static inline const QString UDP_ERROR = QStringLiteral("udpError");
    static inline const QString LOGIN_ERROR = QStringLiteral("loginError");
    static inline const QString LOBBY_ENTERED = QStringLiteral("lobbyEntered");
    static inline const QString USER_ONLINE_ADDED = QStringLiteral("userOnlineAdded");
    static inline const QString USER_UPDATED = QStringLiteral("userUpdated");
    static inline const QString USER_LEFT = QStringLiteral("userLeft");
    static inline const QString CHALLENGE_SENT = QStringLiteral("challengeSent");
    static inline const QString CHALLENGE_RECIEVED = QStringLiteral("challengeRecieved");
    static inline const QString CHALLENGE_TIME_UP = QStringLiteral("challengeTimeUp");
    static inline const QString OPP_CHALLENGE_ACCEPTED = QStringLiteral("oppChallengeAccepted");
    static inline const QString OPP_CHALLENGE_REJECTED = QStringLiteral("oppChallengeRejected");
    static inline const QString ENTER_WAITING_IN_LOBBY = QStringLiteral("enterWaitingInLobby");
    static inline const QString EXIT_WAITING_IN_LOBBY = QStringLiteral("exitWaitingInLobby");
    static inline const QString PREPARE_FOR_FIGHT = QStringLiteral("prepareForFight");
    static inline const QString FB_LOGGED_IN = QStringLiteral("fbLoggedIn");
    static inline const QString FB_LOG_OUT = QStringLiteral("fbLogOut");
    static inline const QString FB_LOGGED_FAILED = QStringLiteral("fbLoggedFailed");
    static inline const QString FB_PIC_LOADED = QStringLiteral("fbPicLoaded");

    // Without data the event carries an invalid QVariant.
    explicit CustomSFXEvent(const QString& type, bool bubbles = false, const QVariant& data = {})
        : kf::Event(type, bubbles, data) {}

    // Nothing ties a field to an event type. One the sender left alone is an invalid QVariant, so
    // a listener can test isValid() before converting it.
    QVariant updatedUser;
    QVariant newUser;
    QVariant leftUser;
    QVariant inviteeUser;
    QVariant invite;
    QString roomNameToJoin;
    // "accepted", "rejected", "error", or empty while no answer has come.
    QString challengeResult;
};
