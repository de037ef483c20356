#pragma once

// engine/net: the multiplayer client.
//
// ServerClient talks to kestrel-server: the configuration file, the TCP session (connect, login,
// rooms, room groups, user and persistent room variables, invitations with replies, zone and room
// extension requests and their responses) and the UDP channel over ENet. It is an
// EventDispatcher: every outcome arrives as a NetEvent (types in NetEvent.h).
//
// Rules it keeps:
// - Requests are sent and forgotten; a request made while not connected (or, for most, not
//   logged in) is dropped without an event.
// - Events are delivered from the event loop, never inside the call that caused them; the state
//   that a message changes (rooms, users, variables) is updated just before its event is sent.
// - Every step ends in a success or a failure event within a bounded time: connect, login, join
//   or create, UDP set-up (see Timeouts).
// - The joined rooms, the room joined last and the users seen in them, with their variables,
//   are kept for lookup.
// - Room extension requests go to the room joined last: over UDP when asked and the channel is
//   up (position messages unreliable-sequenced, everything else reliable-ordered), else over TCP.

#include "engine/event/EventDispatcher.h"
#include "engine/net/ClientConfig.h"
#include "engine/net/NetEvent.h"
#include "engine/net/RoomSettings.h"
#include "protocol/EnetHost.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>
#include <memory>
#include <variant>

class QTcpSocket;
class QTimer;
typedef struct _ENetPeer ENetPeer;

namespace kf {

class ServerClient : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    struct Timeouts {
        int connectMs = 10000;
        int loginMs = 10000;
        int joinMs = 10000;
        int udpMs = 5000;
        int keepAliveMs = 5000;
    };

    explicit ServerClient(QObject* parent = nullptr);
    ~ServerClient() override;

    // Configuration: load (configLoadSuccess / configLoadFailure, then a connect attempt when
    // asked) or set directly.
    void loadConfig(const QString& path, bool connectOnSuccess = true);
    void setConfig(const ClientConfig& config) { m_config = config; }
    const ClientConfig& config() const { return m_config; }
    void setTimeouts(const Timeouts& t) { m_timeouts = t; }

    void connectToServer();
    void connectToServer(const QString& host, quint16 port);
    // Closes the session and the UDP channel; sends no connectionLost for a close asked for here.
    void disconnectFromServer();
    void login(const QString& zone, const QString& userName = {}, const QString& password = {});
    void initUdp();
    // For processes that run many clients: the UDP channel goes through this host (one socket for
    // all of them) instead of a host of its own. Set before initUdp. The byte counts of a shared
    // channel are the host's, not this client's, so udpBytes* report 0 for it.
    void setSharedUdpHost(proto::EnetHost* host) { m_sharedUdp = host; }

    void joinRoom(const QString& name);
    void createRoom(const RoomSettings& settings);
    void setUserVariables(const proto::DataObject& variables);
    void setRoomVariables(const QVector<NetRoomVariable>& variables, int roomId = 0);
    void sendInvitation(int userId, int secondsForAnswer, const proto::DataObject& params);
    void replyToInvitation(int invitationId, int replyCode);
    void sendZoneExtensionRequest(const QString& command, const proto::DataObject& params);
    void sendRoomExtensionRequest(const QString& command, const proto::DataObject& params, bool useUdp);
    // A room's "U" request already encoded as a whole message (the same bytes the call above
    // sends), for senders that build it once and patch the numbers. Goes on the sequenced UDP
    // channel; false (nothing sent) when that channel is not up.
    bool sendEncodedPosition(const QByteArray& payload);

    bool isConnected() const { return m_state == State::Connected; }
    bool isLoggedIn() const { return m_me.isValid(); }
    bool isUdpReady() const { return m_udpReady; }
    const NetUser& mySelf() const { return m_me; }
    NetRoom lastJoinedRoom() const { return m_rooms.value(m_lastRoomId); }
    QList<NetRoom> joinedRooms() const { return m_rooms.values(); }
    NetRoom roomByName(const QString& name) const;
    NetUser userById(int id) const { return m_users.value(id); }
    NetUser userByName(const QString& name) const;
    QList<NetUser> users() const { return m_users.values(); }

    // Test hook: every datagram the UDP channel receives passes here first; true drops it.
    void setUdpDropFilter(std::function<bool(const QByteArray&)> filter);
    quint64 udpBytesSent() const;
    quint64 udpBytesReceived() const;
    quint64 tcpBytesSent() const { return m_tcpOut; }
    quint64 tcpBytesReceived() const { return m_tcpIn; }

private:
    enum class State { Disconnected, Connecting, Connected };
    struct Incoming {
        proto::Message message;
        quint64 generation;
    };
    using Item = std::variant<std::shared_ptr<NetEvent>, Incoming>;

    void post(std::shared_ptr<NetEvent> event);
    void postIncoming(const proto::Message& m);
    void scheduleFlush();
    void flush();
    void apply(const proto::Message& m);
    std::shared_ptr<NetEvent> event(const QString& type, bool success = false, const QString& message = {});

    void sendTcp(const QString& command, const proto::DataObject& params);
    void onConnected();
    void onReadyRead();
    void onSocketGone(const QString& why);
    void teardown();
    void closeUdp();
    void startTimer(QTimer*& timer, int ms, std::function<void()> onTimeout);
    void stopTimer(QTimer*& timer);

    void onUdpConnect(ENetPeer* peer);
    void onUdpDisconnect(ENetPeer* peer);
    void onUdpReceive(const QByteArray& payload);
    void udpFailed(const QString& why);

    void forgetRoom(int roomId);
    void forgetUnseenUsers();
    NetRoom* liveRoom(int id);

    ClientConfig m_config;
    Timeouts m_timeouts;
    State m_state = State::Disconnected;
    QTcpSocket* m_socket = nullptr;
    proto::FrameReader m_reader;
    proto::CodecLimits m_limits;
    quint64 m_generation = 0; // a new value for each connection: older messages are discarded
    QQueue<Item> m_queue;
    bool m_flushScheduled = false;

    QTimer* m_connectTimer = nullptr;
    QTimer* m_loginTimer = nullptr;
    QTimer* m_joinTimer = nullptr;
    QTimer* m_udpTimer = nullptr;
    QTimer* m_keepAlive = nullptr;

    proto::EnetHost* m_udp = nullptr;
    QPointer<proto::EnetHost> m_sharedUdp;
    ENetPeer* m_peer = nullptr;
    bool m_udpReady = false;
    QString m_udpKey;
    std::function<bool(const QByteArray&)> m_dropFilter;

    NetUser m_me;
    QHash<int, NetUser> m_users;
    QHash<int, NetRoom> m_rooms;
    int m_lastRoomId = 0;
    quint64 m_tcpIn = 0, m_tcpOut = 0;
};

} // namespace kf
