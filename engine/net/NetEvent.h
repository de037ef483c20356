#pragma once

#include "engine/event/Event.h"
#include "engine/net/NetInvitation.h"
#include "engine/net/NetRoom.h"
#include "engine/net/NetUser.h"

#include <QStringList>

namespace kf {

// Every event the multiplayer client sends, with its typed payload. Which fields are set depends
// on the type (listed by each constant).
class NetEvent : public Event {
public:
    explicit NetEvent(const QString& type) : Event(type) {}

    static inline const QString CONFIG_LOAD_SUCCESS = QStringLiteral("configLoadSuccess");
    static inline const QString CONFIG_LOAD_FAILURE = QStringLiteral("configLoadFailure"); // message
    static inline const QString CONNECTION = QStringLiteral("connection");                 // success, message
    static inline const QString CONNECTION_LOST = QStringLiteral("connectionLost");        // message
    static inline const QString SOCKET_ERROR = QStringLiteral("socketError");              // message
    static inline const QString LOGIN = QStringLiteral("login");                           // user (me)
    static inline const QString LOGIN_ERROR = QStringLiteral("loginError");                // message
    static inline const QString UDP_INIT = QStringLiteral("udpInit");                      // success, message
    static inline const QString ROOM_JOIN = QStringLiteral("roomJoin");                    // room
    static inline const QString ROOM_JOIN_ERROR = QStringLiteral("roomJoinError");         // message
    static inline const QString ROOM_CREATION_ERROR = QStringLiteral("roomCreationError"); // message
    static inline const QString USER_ENTER_ROOM = QStringLiteral("userEnterRoom");         // user, room
    static inline const QString USER_EXIT_ROOM = QStringLiteral("userExitRoom");           // user, room
    static inline const QString USER_VARIABLES_UPDATE = QStringLiteral("userVariablesUpdate"); // user, changed
    static inline const QString ROOM_VARIABLES_UPDATE = QStringLiteral("roomVariablesUpdate"); // room, changed
    static inline const QString INVITATION = QStringLiteral("invitation");                     // invitation
    // user (the invitee), invitationId, replyCode (0 accept, 1 refuse, 2 expired, 3 invitee gone)
    static inline const QString INVITATION_REPLY = QStringLiteral("invitationReply");
    static inline const QString INVITATION_REPLY_ERROR = QStringLiteral("invitationReplyError"); // invitationId, message
    // command, params, roomId (-1 for the zone extension)
    static inline const QString EXTENSION_RESPONSE = QStringLiteral("extensionResponse");

    bool success = false;
    QString message;
    NetUser user;
    NetRoom room;
    QStringList changedVars;
    NetInvitation invitation;
    int invitationId = 0;
    int replyCode = -1;
    QString command;
    proto::DataObject params;
    int roomId = -1;
};

} // namespace kf
