#pragma once

#include "protocol/Message.h"
#include "protocol/PositionRequest.h"
#include "server/GameRoomExtension.h"
#include "server/Invitation.h"
#include "server/Outbox.h"
#include "server/ServerRoom.h"
#include "server/ServerSettings.h"
#include "server/ServerUser.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <memory>

class DatabaseHandler;

// The one zone of the server with its logic, apart from any transport: users and their
// variables, the lobby and the match rooms, invitations, grants to join a match room, and the
// room and zone extensions. Messages leave through the outbox; time comes from the clock.
class Zone {
public:
    Zone(const ServerSettings& settings, Outbox& outbox, std::function<qint64()> clock);
    ~Zone();

    static inline const QString Lobby = QStringLiteral("lobby");
    static inline const QString MatchGroup = QStringLiteral("kw");
    static inline const QString ExtensionId = QStringLiteral("gamezone");

    // A new user for a login request, or nullptr with the reason.
    ServerUser* login(const kf::proto::DataObject& params, QString* error);
    // The user leaves its room; its invitations and grants end.
    void removeUser(int userId);
    // A request of a logged-in user; `viaUdp` tells which channel it came on.
    void handle(int userId, const kf::proto::Message& message, bool viaUdp);
    // A room's "U" request read by the position fast path: the same checks and answer as
    // handle() gives the general form.
    void handlePosition(int userId, const kf::proto::PositionRequest& request);
    // Ends invitations whose answer time has run out, and acceptances whose invitee has not
    // joined in time.
    void tick();

    void setDatabaseHandler(DatabaseHandler* handler) { m_database = handler; }
    // The social id an access token proved for the user's session; its "uo" is rewritten to show it
    // (and announced) when that changes it.
    void bindSocialId(ServerUser& user, const QString& socialId);
    // From now on the server says who a user is in "uo" ("ufi" and "lp", UserIdentity). Set when
    // the identity provider and the database commands are attached; a zone without them (tests,
    // benches) passes "uo" on as written.
    void enforceIdentity() { m_identity = true; }

    const ServerUser* user(int id) const { return m_users.value(id); }
    const ServerRoom* room(const QString& name) const;
    int userCount() const { return int(m_users.size()); }
    int roomCount() const { return int(m_rooms.size()); }
    int invitationCount() const { return int(m_invitations.size()); }
    // Accepted invitations whose invitee has not joined the match room yet.
    int acceptedCount() const { return int(m_grants.size()); }
    quint64 refusedRequests() const { return m_refused; }

private:
    // An accepted invitation: its invitee may join the inviter's match room, once, until it expires.
    // An invitee that goes (disconnects, enters another room) before joining loses the room at
    // once; the inviter hears of it when the acceptance expires, when its match listens for it.
    struct Grant {
        int roomId = 0;
        int inviterId = 0;
        int inviteeId = 0;
        QString inviteeName;
        qint64 expiresAtMs = 0;
        bool gone = false;
    };

    void send(const QVector<int>& to, const QString& command, const kf::proto::DataObject& params,
              Outbox::Route route = Outbox::Route::Tcp);
    void refuse(int userId, const QString& command, const QString& reason, const kf::proto::DataObject& extra = {});
    bool validName(const QString& name) const;

    void join(ServerUser& user, const kf::proto::DataObject& params);
    void create(ServerUser& user, const kf::proto::DataObject& params);
    void enterRoom(ServerUser& user, ServerRoom& room);
    // the "userEnter" frame of `user` in `room`, encoded once and kept in the user
    const QByteArray& enterFrame(ServerUser& user, const ServerRoom& room);
    void leaveRoom(ServerUser& user);
    void setUserVariables(ServerUser& user, const kf::proto::DataObject& params);
    void announceVariables(ServerUser& user, const QStringList& changed);
    void setRoomVariables(ServerUser& user, const kf::proto::DataObject& params);
    void invite(ServerUser& user, const kf::proto::DataObject& params);
    void reply(ServerUser& user, const kf::proto::DataObject& params);
    void extension(ServerUser& user, const kf::proto::DataObject& params);
    void answerInviter(const Invitation& inv, int code);
    // An acceptance ends unused: the inviter, still waiting in the match room, hears that the
    // invitee left it.
    void abandon(const Grant& grant);
    // The invitee of every acceptance of `inviteeId` is gone: none of them can be used any more.
    void inviteeGone(int inviteeId);
    // Whether `user`'s requests may make the server send `bytes` to others now (and books them).
    bool fanoutAllowed(ServerUser& user, qint64 bytes);
    ServerRoom::ListBudget joinListBudget() const;

    const ServerSettings& m_settings;
    Outbox& m_outbox;
    std::function<qint64()> m_clock;
    GameRoomExtension m_extension;
    DatabaseHandler* m_database = nullptr;
    bool m_identity = false;

    QHash<int, ServerUser*> m_users;
    QHash<int, ServerRoom*> m_rooms;
    QHash<QString, int> m_roomsByName;
    QMap<int, Invitation> m_invitations;
    QVector<Grant> m_grants;
    int m_nextUserId = 1;
    int m_nextRoomId = 1;
    int m_nextInvitationId = 1;
    quint64 m_refused = 0;
};
