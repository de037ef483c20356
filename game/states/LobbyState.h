#pragma once

#include "game/events/CustomSFXEvent.h"
#include "game/states/ConnectionState.h"

#include <QPointer>
#include <QString>

namespace kf {
class Event;
class ServerClient;
} // namespace kf

// The connection state "lobbyState": the player stands in the lobby room, or in a match room it
// created, waiting for the answer to its challenge. It turns the client's lobby events into events
// on the menu UI root, creates the match room when the player sends a challenge, and gives the
// player its slot when it is joined into a match room.
//
// Users and invitations reach the menu UI root checked (ServerValues): users as kf::NetUser and
// invitations as kf::NetInvitation in the event's QVariant fields; GameData::currentUserList and
// GameData::oppUser hold kf::NetUser values. A user entering a room of the player's is listed
// once ("userOnlineAdded"; never the player itself); a change of any user's variables refreshes
// the listed copy and raises "userUpdated"; a user leaving is taken off the list and "userLeft"
// raised whether or not it was listed. A reply 0 to the player's invitation is an acceptance
// ("exitWaitingInLobby" with "accepted", then "oppChallengeAccepted" with the invitee); any other
// reply a refusal ("exitWaitingInLobby" with "rejected", the player joins the lobby again when
// it stands in the match room, "oppChallengeRejected"); a reply error is shown and counts as a
// refusal with the result "error". Joined into a match room, the player waits
// ("enterWaitingInLobby"): as its creator (the room's "rp1" is the player's name) it is player 1
// and stays here; otherwise it is player 2, writes its name into "rp2" and enters "roomState".
// Back in the lobby room its slot is 0.
//
// Every set of the sub-state raises: "lobbyWaitingState" raises "enterWaitingInLobby",
// "lobbyChallengeState" raises "exitWaitingInLobby" with the current challenge result. Exiting
// raises "exitWaitingInLobby" with "".
class LobbyState : public ConnectionState {
public:
    static inline const QString RESULT_ACCEPTED = QStringLiteral("accepted");
    static inline const QString RESULT_REJECTED = QStringLiteral("rejected");
    static inline const QString RESULT_ERROR = QStringLiteral("error");

    LobbyState();
    ~LobbyState() override;

    void enter() override;
    void exit() override;

    const QString& subState() const { return m_subState; }
    void setSubState(const QString& subState);
    const QString& challengeResult() const { return m_challengeResult; }

    // Creates the two-player match room of a challenge under that name, with its thirteen
    // persistent room variables.
    void addRoom(const QString& roomName);

private:
    void onChallengeSent(kf::Event& e);
    void onRoomJoin(kf::Event& e);
    void onRoomJoinError(kf::Event& e);
    void onUserEnterRoom(kf::Event& e);
    void onUserVariablesUpdate(kf::Event& e);
    void onUserExitRoom(kf::Event& e);
    void onInvitation(kf::Event& e);
    void onInvitationReply(kf::Event& e);
    void onInvitationReplyError(kf::Event& e);

    QPointer<kf::ServerClient> m_client;
    QString m_subState;
    QString m_challengeResult;
    CustomSFXEvent m_userOnlineAdded{CustomSFXEvent::USER_ONLINE_ADDED};
    CustomSFXEvent m_userUpdated{CustomSFXEvent::USER_UPDATED};
    CustomSFXEvent m_userLeft{CustomSFXEvent::USER_LEFT};
    CustomSFXEvent m_challengeReceived{CustomSFXEvent::CHALLENGE_RECIEVED};
    CustomSFXEvent m_oppChallengeAccepted{CustomSFXEvent::OPP_CHALLENGE_ACCEPTED};
    CustomSFXEvent m_oppChallengeRejected{CustomSFXEvent::OPP_CHALLENGE_REJECTED};
    CustomSFXEvent m_enterWaiting{CustomSFXEvent::ENTER_WAITING_IN_LOBBY};
    CustomSFXEvent m_exitWaiting{CustomSFXEvent::EXIT_WAITING_IN_LOBBY};
};
