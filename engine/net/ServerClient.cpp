/*
 * Runs one client session with the multiplayer server over TCP, with an optional UDP channel
 * beside it. Requests become messages written to the socket; incoming frames are decoded, queued
 * and applied later from the event loop, where they update the stored users and rooms and dispatch
 * events. Outcomes found locally, such as timeouts, pass through the same queue. A generation
 * number ties queued messages to their connection, so a closed session cannot alter the next one.
 * The order of calls is connect, log in, then join rooms or set up UDP, which uses the key from
 * the login reply.
 */
#include "engine/net/ServerClient.h"

#include "protocol/Commands.h"
#include "protocol/EnetHost.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace kf {

using proto::Commands;
using proto::DataObject;
using proto::Message;

namespace {
// Caps one flush so that a long backlog cannot hold up the event loop: 1300 items take three
// flushes, of 512, 512 and 276.
constexpr int kMaxItemsPerFlush = 512;
}

ServerClient::ServerClient(QObject* parent) : QObject(parent) {}

// The child socket would otherwise be deleted by the QObject base after these members are gone;
// teardown first cuts its signals to this object.
ServerClient::~ServerClient() {
    teardown();
}

std::shared_ptr<NetEvent> ServerClient::event(const QString& type, bool success, const QString& message) {
    auto e = std::make_shared<NetEvent>(type);
    e->success = success;
    e->message = message;
    return e;
}

void ServerClient::post(std::shared_ptr<NetEvent> e) {
    m_queue.enqueue(std::move(e));
    scheduleFlush();
}

// Stamps the message with the current generation; flush skips it if the connection has been torn
// down since.
void ServerClient::postIncoming(const Message& m) {
    m_queue.enqueue(Incoming{m, m_generation});
    scheduleFlush();
}

// One pending call serves however many items arrive before it runs. Qt discards the call if the
// client is destroyed first.
void ServerClient::scheduleFlush() {
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &ServerClient::flush, Qt::QueuedConnection);
}

void ServerClient::flush() {
    // Cleared before dispatching, so that an item posted by a listener can schedule the next
    // flush.
    m_flushScheduled = false;
    QPointer<ServerClient> alive(this);
    // A listener may delete the client, so alive is tested before m_queue is touched on each pass.
    for (int i = 0; i < kMaxItemsPerFlush && alive && !m_queue.isEmpty(); ++i) {
        // Taken out of the queue first, since listeners may add to the queue while this item is in
        // use.
        Item item = m_queue.dequeue();
        if (auto* e = std::get_if<std::shared_ptr<NetEvent>>(&item)) {
            // Local events carry no generation and go out regardless, which is how connectionLost
            // still arrives after teardown has changed the number.
            dispatchEvent(**e);
        } else {
            const auto& in = std::get<Incoming>(item);
            if (in.generation == m_generation)
                apply(in.message);
        }
    }
    if (alive && !m_queue.isEmpty())
        scheduleFlush();
}

// The timer argument must be one of the member pointers, because the lambda keeps a reference to
// it until the timeout. A non-null pointer means a wait is running, and starting again replaces
// that wait.
void ServerClient::startTimer(QTimer*& timer, int ms, std::function<void()> onTimeout) {
    stopTimer(timer);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, &timer, onTimeout] {
        // Clears the pointer before the callback, which may tear the session down or start the
        // same timer again. The old timer is deleted later, so this lambda outlives the call.
        stopTimer(timer);
        onTimeout();
    });
    timer->start(ms);
}

void ServerClient::stopTimer(QTimer*& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
        timer = nullptr;
    }
}

// ---- configuration and connection ---------------------------------------------------------

void ServerClient::loadConfig(const QString& path, bool connectOnSuccess) {
    QString error;
    const auto config = ClientConfig::load(path, &error);
    if (!config) {
        qWarning().noquote() << "[ServerClient] configuration:" << error;
        post(event(NetEvent::CONFIG_LOAD_FAILURE, false, error));
        return;
    }
    m_config = *config;
    post(event(NetEvent::CONFIG_LOAD_SUCCESS, true));
    // Queued behind the flush that delivers the success event, so listeners ordinarily hear of the
    // configuration before the attempt starts.
    if (connectOnSuccess)
        QMetaObject::invokeMethod(this, [this] { connectToServer(); }, Qt::QueuedConnection);
}

void ServerClient::connectToServer() { connectToServer(m_config.ip, m_config.port); }

void ServerClient::connectToServer(const QString& host, quint16 port) {
    // A call during an attempt or a session is ignored; disconnect first to change servers.
    if (m_state != State::Disconnected)
        return;
    teardown();
    m_state = State::Connecting;
    ++m_generation;
    // A fresh reader drops any partial frame left over from the previous connection.
    m_reader = proto::FrameReader(m_limits);
    m_socket = new QTcpSocket(this);
    // Limits what Qt buffers to one frame of the largest size plus four bytes, so TCP flow control
    // slows a server that sends faster than this client reads.
    m_socket->setReadBufferSize(qint64(m_limits.maxFrameBytes) + 4);
    connect(m_socket, &QTcpSocket::connected, this, &ServerClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerClient::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { onSocketGone(QStringLiteral("closed by the server")); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket)
            onSocketGone(m_socket->errorString());
    });
    startTimer(m_connectTimer, m_timeouts.connectMs, [this] { onSocketGone(QStringLiteral("connect timed out")); });
    m_socket->connectToHost(host, port);
}

void ServerClient::onConnected() {
    stopTimer(m_connectTimer);
    m_state = State::Connected;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_keepAlive = new QTimer(this);
    // Pings start with the connection, before login, and go out at a fixed interval (5 seconds by
    // default) whatever other traffic there is.
    connect(m_keepAlive, &QTimer::timeout, this, [this] { sendTcp(Commands::Ping, {}); });
    m_keepAlive->start(m_timeouts.keepAliveMs);
    post(event(NetEvent::CONNECTION, true));
}

// Closes, errors, connect timeouts and bad frames all end here. The first cause wins: teardown
// sets Disconnected, so a later signal returns at once. A lost session gives connectionLost, while
// a failed attempt gives socketError followed by an unsuccessful connection event.
void ServerClient::onSocketGone(const QString& why) {
    if (m_state == State::Disconnected)
        return;
    // Must be read before teardown resets the state.
    const bool wasConnected = m_state == State::Connected;
    teardown();
    if (wasConnected) {
        post(event(NetEvent::CONNECTION_LOST, false, why));
    } else {
        post(event(NetEvent::SOCKET_ERROR, false, why));
        post(event(NetEvent::CONNECTION, false, why));
    }
}

void ServerClient::disconnectFromServer() {
    if (m_state == State::Disconnected)
        return;
    teardown();
}

// Returns the client to its unconnected state and can run repeatedly. It posts nothing; callers
// decide which event to send. The configuration, timeouts, TCP byte counters and queued local
// events survive it.
void ServerClient::teardown() {
    stopTimer(m_connectTimer);
    stopTimer(m_loginTimer);
    stopTimer(m_joinTimer);
    if (m_keepAlive) {
        m_keepAlive->stop();
        m_keepAlive->deleteLater();
        m_keepAlive = nullptr;
    }
    closeUdp();
    if (m_socket) {
        // Signals are cut before abort, which would otherwise emit disconnected and re-enter
        // onSocketGone while the state still says Connected.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_state = State::Disconnected;
    ++m_generation; // messages still queued from this connection are dropped
    m_me = NetUser{};
    m_users.clear();
    m_rooms.clear();
    m_lastRoomId = 0;
    m_udpKey.clear();
}

void ServerClient::sendTcp(const QString& command, const DataObject& params) {
    if (m_state != State::Connected || !m_socket)
        return;
    const QByteArray frame = Message{command, params}.encodeFrame();
    m_tcpOut += quint64(frame.size());
    m_socket->write(frame);
}

void ServerClient::onReadyRead() {
    for (int round = 0; round < 8 && m_socket; ++round) {
        const QByteArray data = m_socket->read(qint64(m_limits.maxFrameBytes) + 4);
        if (data.isEmpty())
            break;
        m_tcpIn += quint64(data.size());
        // One read may hold several frames or only part of one, so bytes are collected in the
        // reader and the inner loop takes out each complete frame.
        m_reader.append(data);
        QByteArray payload;
        while (m_reader.next(&payload)) {
            QString error;
            const auto m = Message::decode(payload, m_limits, &error);
            if (!m) {
                qWarning().noquote() << "[ServerClient] bad frame from the server:" << error;
                // A bad frame ends the session, and teardown also voids messages from earlier
                // frames that are still queued.
                onSocketGone(QStringLiteral("bad frame"));
                return;
            }
            postIncoming(*m);
        }
        if (m_reader.failed()) {
            qWarning().noquote() << "[ServerClient] bad stream from the server:" << m_reader.error();
            onSocketGone(QStringLiteral("bad frame"));
            return;
        }
    }
}

// ---- requests -----------------------------------------------------------------------------

void ServerClient::login(const QString& zone, const QString& userName, const QString& password) {
    // m_loginTimer doubles as the mark of a login in progress. An error reply or a timeout clears
    // it, after which login can be tried again on the same connection.
    if (!isConnected() || isLoggedIn() || m_loginTimer)
        return;
    DataObject p;
    p.putUtf("zn", zone);
    p.putUtf("un", userName);
    p.putUtf("pw", password);
    sendTcp(Commands::Login, p);
    startTimer(m_loginTimer, m_timeouts.loginMs,
               [this] { post(event(NetEvent::LOGIN_ERROR, false, QStringLiteral("login timed out"))); });
}

void ServerClient::joinRoom(const QString& name) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putUtf("rn", name);
    sendTcp(Commands::Join, p);
    // Join and create share one timer, so a newer request replaces the older one's deadline and a
    // reply to either stops it.
    startTimer(m_joinTimer, m_timeouts.joinMs,
               [this] { post(event(NetEvent::ROOM_JOIN_ERROR, false, QStringLiteral("join timed out"))); });
}

void ServerClient::createRoom(const RoomSettings& s) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putUtf("rn", s.name);
    p.putBool("game", s.isGame);
    p.putInt("maxu", s.maxUsers);
    p.putInt("maxv", s.maxVariables);
    p.putUtf("grp", s.groupId);
    p.putUtf("xid", s.extensionId);
    p.putUtf("xcls", s.extensionClass);
    QVector<DataObject> vars;
    for (const NetRoomVariable& v : s.variables)
        vars.append(v.toObject());
    p.putObjectArray("vars", vars);
    sendTcp(Commands::CreateRoom, p);
    // Creation has no success event of its own: the RoomJoin message stops this timer and is
    // reported as roomJoin.
    startTimer(m_joinTimer, m_timeouts.joinMs, [this] {
        post(event(NetEvent::ROOM_CREATION_ERROR, false, QStringLiteral("room creation timed out")));
    });
}

void ServerClient::setUserVariables(const DataObject& variables) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putObject("vars", variables);
    sendTcp(Commands::SetUserVars, p);
}

void ServerClient::setRoomVariables(const QVector<NetRoomVariable>& variables, int roomId) {
    if (!isLoggedIn())
        return;
    // Zero or a negative id selects the room joined last. With no room joined, the lookup below
    // fails and the request is dropped.
    const int rid = roomId > 0 ? roomId : m_lastRoomId;
    if (!m_rooms.contains(rid))
        return;
    QVector<DataObject> list;
    for (const NetRoomVariable& v : variables)
        list.append(v.toObject());
    DataObject p;
    p.putInt("rid", rid);
    p.putObjectArray("vars", list);
    sendTcp(Commands::SetRoomVars, p);
}

void ServerClient::sendInvitation(int userId, int secondsForAnswer, const DataObject& params) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putInt("to", userId);
    p.putInt("t", secondsForAnswer);
    p.putObject("p", params);
    sendTcp(Commands::Invite, p);
}

void ServerClient::replyToInvitation(int invitationId, int replyCode) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putInt("iid", invitationId);
    // The code travels as one byte, so it is clamped rather than wrapped: 300 goes out as 255, not
    // as 44.
    p.putByte("r", quint8(qBound(0, replyCode, 255)));
    sendTcp(Commands::InviteReply, p);
}

void ServerClient::sendZoneExtensionRequest(const QString& command, const DataObject& params) {
    if (!isLoggedIn())
        return;
    DataObject p;
    p.putUtf("x", command);
    // -1 addresses the zone rather than a room, matching the default roomId of responses.
    p.putInt("rid", -1);
    p.putObject("p", params);
    sendTcp(Commands::Extension, p);
}

void ServerClient::sendRoomExtensionRequest(const QString& command, const DataObject& params, bool useUdp) {
    if (!isLoggedIn() || !m_rooms.contains(m_lastRoomId))
        return;
    DataObject p;
    p.putUtf("x", command);
    p.putInt("rid", m_lastRoomId);
    p.putObject("p", params);
    if (useUdp && m_udpReady && m_udp) {
        // positions may be lost or replaced by newer ones; gameplay events must all arrive in order
        const bool sequenced = command == QLatin1String("U");
        // The last argument asks for reliable delivery. If the channel does not take the message,
        // it goes over TCP instead.
        if (m_udp->send(m_peer, sequenced ? Commands::SequencedChannel : Commands::ReliableChannel,
                        Message{Commands::Extension, p}.encode(), !sequenced))
            return;
    }
    sendTcp(Commands::Extension, p);
}

bool ServerClient::sendEncodedPosition(const QByteArray& payload) {
    // Unlike sendRoomExtensionRequest, this does not fall back to TCP; the caller must act on
    // false.
    if (!isLoggedIn() || !m_udpReady || !m_udp)
        return false;
    return m_udp->send(m_peer, Commands::SequencedChannel, payload, false);
}

// ---- UDP channel --------------------------------------------------------------------------

void ServerClient::initUdp() {
    // m_udp is set from here until closeUdp, so it also blocks a second set-up.
    if (!isLoggedIn() || m_udp)
        return;
    if (m_sharedUdp) {
        m_udp = m_sharedUdp;
    } else {
        m_udp = new proto::EnetHost(this);
        // m_udp is already assigned when open fails; udpFailed relies on that to see a pending
        // set-up and post the failure.
        if (!m_udp->open(Commands::ChannelCount)) {
            udpFailed(QStringLiteral("cannot open a UDP socket"));
            return;
        }
        // Applied only to a host this client owns, since a filter on the shared one would affect
        // the other clients.
        if (m_dropFilter)
            m_udp->setDropFilter(m_dropFilter);
    }
    m_peer = m_udp->connectTo(QHostAddress(m_config.udpIp), m_config.udpPort, Commands::ChannelCount,
                              quint32(m_me.id));
    if (!m_peer) {
        udpFailed(QStringLiteral("cannot reach the UDP channel"));
        return;
    }
    m_udp->setPeerHandlers(m_peer, {[this](ENetPeer* p) { onUdpConnect(p); },
                                    [this](ENetPeer* p) { onUdpDisconnect(p); },
                                    [this](ENetPeer*, quint8, const QByteArray& b) { onUdpReceive(b); }});
    startTimer(m_udpTimer, m_timeouts.udpMs, [this] { udpFailed(QStringLiteral("UDP set-up timed out")); });
}

// An ENet connection alone does not make the channel ready. The hello ties the peer to this login
// by user id and key, and onUdpReceive then waits for UdpOk.
void ServerClient::onUdpConnect(ENetPeer* peer) {
    DataObject p;
    p.putInt("uid", m_me.id);
    p.putUtf("key", m_udpKey);
    m_udp->send(peer, Commands::ReliableChannel, Message{Commands::UdpHello, p}.encode(), true);
}

void ServerClient::onUdpDisconnect(ENetPeer*) {
    // Forgotten first, so that closeUdp does not use a peer that has already gone.
    m_peer = nullptr;
    if (m_udpReady) {
        // the channel went away after it was up: the room requests fall back to TCP
        m_udpReady = false;
        qWarning() << "[ServerClient] UDP channel lost";
        return;
    }
    udpFailed(QStringLiteral("UDP channel refused"));
}

// Until the channel is ready only the answer to the hello counts; afterwards only extension
// messages do, and they join the same queue as TCP messages. A datagram that cannot be decoded is
// ignored, whereas a bad TCP frame ends the session.
void ServerClient::onUdpReceive(const QByteArray& payload) {
    proto::CodecLimits limits;
    limits.maxFrameBytes = 8 * 1024;
    const auto m = Message::decode(payload, limits);
    if (!m)
        return;
    if (!m_udpReady) {
        if (m->command == Commands::UdpOk) {
            stopTimer(m_udpTimer);
            m_udpReady = true;
            post(event(NetEvent::UDP_INIT, true));
        } else if (m->command == Commands::UdpError) {
            udpFailed(m->params.getUtf("msg"));
        }
        return;
    }
    if (m->command == Commands::Extension)
        postIncoming(*m);
}

void ServerClient::udpFailed(const QString& why) {
    // Must be read before closeUdp clears both fields. It holds only during set-up, so one attempt
    // reports failure at most once.
    const bool wasPending = m_udp && !m_udpReady;
    closeUdp();
    if (wasPending)
        post(event(NetEvent::UDP_INIT, false, why));
}

void ServerClient::closeUdp() {
    stopTimer(m_udpTimer);
    m_udpReady = false;
    if (m_udp) {
        if (m_peer) {
            // Handlers are removed first, so the disconnect cannot call back into onUdpDisconnect.
            m_udp->clearPeerHandlers(m_peer);
            m_udp->disconnectPeer(m_peer);
        }
        // Deletion is deferred because this can run inside one of the host's own callbacks. A
        // shared host is left for its other clients.
        if (m_udp != m_sharedUdp)
            m_udp->deleteLater();
        m_udp = nullptr;
    }
    m_peer = nullptr;
}

void ServerClient::setUdpDropFilter(std::function<bool(const QByteArray&)> filter) {
    m_dropFilter = std::move(filter);
    if (m_udp && m_udp != m_sharedUdp)
        m_udp->setDropFilter(m_dropFilter);
}

quint64 ServerClient::udpBytesSent() const { return m_udp && m_udp != m_sharedUdp ? m_udp->bytesSent() : 0; }
quint64 ServerClient::udpBytesReceived() const {
    return m_udp && m_udp != m_sharedUdp ? m_udp->bytesReceived() : 0;
}

// ---- lookups ------------------------------------------------------------------------------

NetRoom ServerClient::roomByName(const QString& name) const {
    // Rooms are keyed by id, so a name needs a linear search. No match gives a default room with
    // id 0, for which isValid is false.
    for (const NetRoom& r : m_rooms)
        if (r.name == name)
            return r;
    return {};
}

NetUser ServerClient::userByName(const QString& name) const {
    for (const NetUser& u : m_users)
        if (u.name == name)
            return u;
    return {};
}

// The pointer aims into m_rooms and holds only until that hash next changes, so copy what an event
// needs before dispatching it.
NetRoom* ServerClient::liveRoom(int id) {
    auto it = m_rooms.find(id);
    return it == m_rooms.end() ? nullptr : &*it;
}

void ServerClient::forgetRoom(int roomId) {
    m_rooms.remove(roomId);
    if (m_lastRoomId == roomId)
        m_lastRoomId = 0;
    forgetUnseenUsers();
}

// Keeps this client's own user and the users listed in a joined room. If user 1 moves from a room
// with users 1 and 2 to one with 1 and 4, user 2 is erased while 1 and 4 stay.
void ServerClient::forgetUnseenUsers() {
    for (auto it = m_users.begin(); it != m_users.end();) {
        bool seen = it.key() == m_me.id;
        for (const NetRoom& r : std::as_const(m_rooms))
            seen = seen || r.userIds.contains(it.key());
        it = seen ? std::next(it) : m_users.erase(it);
    }
}

// ---- incoming -----------------------------------------------------------------------------

void ServerClient::apply(const Message& m) {
    const QString& c = m.command;
    const DataObject& p = m.params;
    if (c == Commands::Login) {
        stopTimer(m_loginTimer);
        // A positive id makes isLoggedIn true, so a listener to the login event can send requests
        // at once.
        m_me.id = p.getInt("uid");
        m_me.name = p.getUtf("un");
        m_me.isItMe = true;
        m_udpKey = p.getUtf("key");
        m_users.insert(m_me.id, m_me);
        auto e = event(NetEvent::LOGIN, true);
        e->user = m_me;
        dispatchEvent(*e);
    } else if (c == Commands::LoginError) {
        stopTimer(m_loginTimer);
        dispatchEvent(*event(NetEvent::LOGIN_ERROR, false, p.getUtf("msg")));
    } else if (c == Commands::RoomJoin) {
        stopTimer(m_joinTimer);
        const DataObject ro = p.getObject("room");
        NetRoom room;
        room.id = ro.getInt("id");
        room.name = ro.getUtf("n");
        room.groupId = ro.getUtf("grp");
        room.isGame = ro.getBool("game");
        room.maxUsers = ro.getInt("maxu");
        for (const DataObject& uo : ro.getObjectArray("users")) {
            NetUser u = NetUser::fromObject(uo);
            if (!u.isValid())
                continue;
            u.isItMe = u.id == m_me.id;
            // m_me is a separate copy from the entry in m_users, so both must receive the new
            // variables.
            if (u.isItMe)
                m_me.variables = u.variables;
            room.userIds.append(u.id);
            m_users.insert(u.id, u);
        }
        for (const DataObject& vo : ro.getObjectArray("vars")) {
            const NetRoomVariable v = NetRoomVariable::fromObject(vo);
            room.variables.insert(v.name, v);
        }
        // the server takes a user out of the room it joined last
        const QList<int> previous = m_rooms.keys();
        for (int id : previous)
            m_rooms.remove(id);
        m_rooms.insert(room.id, room);
        m_lastRoomId = room.id;
        // Must follow the insertion of the new room, or the other users just added would be erased
        // as unseen.
        forgetUnseenUsers();
        auto e = event(NetEvent::ROOM_JOIN, true);
        e->room = room;
        dispatchEvent(*e);
    } else if (c == Commands::RoomJoinError || c == Commands::RoomCreateError) {
        stopTimer(m_joinTimer);
        dispatchEvent(*event(c == Commands::RoomJoinError ? NetEvent::ROOM_JOIN_ERROR : NetEvent::ROOM_CREATION_ERROR,
                             false, p.getUtf("msg")));
    } else if (c == Commands::UserEnter) {
        NetRoom* room = liveRoom(p.getInt("rid"));
        NetUser u = NetUser::fromObject(p.getObject("user"));
        if (!room || !u.isValid())
            return;
        // A repeated enter message must not list the user twice or change the joining order.
        if (!room->userIds.contains(u.id))
            room->userIds.append(u.id);
        m_users.insert(u.id, u);
        auto e = event(NetEvent::USER_ENTER_ROOM, true);
        e->user = u;
        e->room = *room;
        dispatchEvent(*e);
    } else if (c == Commands::UserExit) {
        NetRoom* room = liveRoom(p.getInt("rid"));
        const int uid = p.getInt("uid");
        if (!room)
            return;
        // For a user not in m_users, the id and name in the message identify them in the event.
        NetUser u = m_users.value(uid);
        if (!u.isValid()) {
            u.id = uid;
            u.name = p.getUtf("un");
        }
        room->userIds.removeAll(uid);
        // The event is filled after the user has left the list, so its room no longer names them,
        // and u is a copy that survives the erasure below.
        auto e = event(NetEvent::USER_EXIT_ROOM, true);
        e->user = u;
        e->room = *room;
        forgetUnseenUsers();
        dispatchEvent(*e);
    } else if (c == Commands::UserVars) {
        NetUser u = NetUser::fromObject(p.getObject("user"));
        if (!u.isValid())
            return;
        u.isItMe = u.id == m_me.id;
        if (u.isItMe)
            m_me.variables = u.variables;
        // Variables of users not held in m_users are still reported in the event, but not stored.
        if (m_users.contains(u.id) || u.isItMe)
            m_users.insert(u.id, u);
        auto e = event(NetEvent::USER_VARIABLES_UPDATE, true);
        e->user = u;
        e->changedVars = p.getUtfArray("changed");
        dispatchEvent(*e);
    } else if (c == Commands::RoomVars) {
        NetRoom* room = liveRoom(p.getInt("rid"));
        if (!room)
            return;
        // Merges by name: variables absent from the message keep their values, unlike user
        // variables, which are replaced as a whole.
        for (const DataObject& vo : p.getObjectArray("vars")) {
            const NetRoomVariable v = NetRoomVariable::fromObject(vo);
            room->variables.insert(v.name, v);
        }
        auto e = event(NetEvent::ROOM_VARIABLES_UPDATE, true);
        e->room = *room;
        e->changedVars = p.getUtfArray("changed");
        dispatchEvent(*e);
    } else if (c == Commands::Invitation) {
        auto e = event(NetEvent::INVITATION, true);
        e->invitation.id = p.getInt("iid");
        e->invitation.inviter = NetUser::fromObject(p.getObject("from"));
        e->invitation.secondsForAnswer = p.getInt("t");
        e->invitation.params = p.getObject("p");
        e->invitationId = e->invitation.id;
        e->user = e->invitation.inviter;
        dispatchEvent(*e);
    } else if (c == Commands::InviteReply) {
        auto e = event(NetEvent::INVITATION_REPLY, true);
        e->invitationId = p.getInt("iid");
        // A missing code becomes -1, distinct from the listed codes 0 to 3.
        e->replyCode = p.getInt("r", -1);
        e->user = NetUser::fromObject(p.getObject("from"));
        dispatchEvent(*e);
    } else if (c == Commands::InviteReplyError) {
        auto e = event(NetEvent::INVITATION_REPLY_ERROR, false, p.getUtf("msg"));
        e->invitationId = p.getInt("iid");
        dispatchEvent(*e);
    } else if (c == Commands::Extension) {
        // Responses from both TCP and UDP arrive here; a missing rid is read as the zone
        // extension.
        auto e = event(NetEvent::EXTENSION_RESPONSE, true);
        e->command = p.getUtf("x");
        e->params = p.getObject("p");
        e->roomId = p.getInt("rid", -1);
        dispatchEvent(*e);
    }
}

} // namespace kf
