#pragma once

#include <QString>

namespace kf::proto {

// The command names of the protocol (docs/protocol.md lists each with its fields).
struct Commands {
    // client -> server, TCP
    static inline const QString Login = QStringLiteral("login");
    static inline const QString Ping = QStringLiteral("ping");
    static inline const QString Join = QStringLiteral("join");
    static inline const QString CreateRoom = QStringLiteral("create");
    static inline const QString SetUserVars = QStringLiteral("setUV");
    static inline const QString SetRoomVars = QStringLiteral("setRV");
    static inline const QString Invite = QStringLiteral("invite");
    static inline const QString InviteReply = QStringLiteral("invReply");
    // both ways, TCP or UDP
    static inline const QString Extension = QStringLiteral("xt");
    // server -> client, TCP
    static inline const QString LoginError = QStringLiteral("loginError");
    static inline const QString Pong = QStringLiteral("pong");
    static inline const QString RoomJoin = QStringLiteral("roomJoin");
    static inline const QString RoomJoinError = QStringLiteral("roomJoinError");
    static inline const QString RoomCreateError = QStringLiteral("roomCreateError");
    static inline const QString UserEnter = QStringLiteral("userEnter");
    static inline const QString UserExit = QStringLiteral("userExit");
    static inline const QString UserVars = QStringLiteral("userVars");
    static inline const QString UserVarsError = QStringLiteral("userVarsError");
    static inline const QString RoomVars = QStringLiteral("roomVars");
    static inline const QString Invitation = QStringLiteral("invitation");
    static inline const QString InviteReplyError = QStringLiteral("invReplyError");
    // UDP handshake
    static inline const QString UdpHello = QStringLiteral("udpHello");
    static inline const QString UdpOk = QStringLiteral("udpOk");
    static inline const QString UdpError = QStringLiteral("udpError");

    // ENet channels: 0 reliable-ordered, 1 unreliable-sequenced.
    static constexpr quint8 ReliableChannel = 0;
    static constexpr quint8 SequencedChannel = 1;
    static constexpr int ChannelCount = 2;

    // Reply codes of an invitation: 0 and 1 come from the invitee, the others from the server.
    static constexpr int ReplyAccept = 0;
    static constexpr int ReplyRefuse = 1;
    static constexpr int ReplyExpired = 2;
    static constexpr int ReplyInviteeGone = 3;
    static constexpr int ReplyNoMatchRoom = 4; // accepted, but the inviter is not in the room it named
    static constexpr int ReplyRefused = 5;     // the server did not send the invitation
};

} // namespace kf::proto
