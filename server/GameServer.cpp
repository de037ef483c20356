/*
 * Connects TCP and UDP clients to the zone. A session starts with a TCP connection, gains a user
 * at login, and may then attach a UDP peer by sending back the one-time key from the login answer.
 * Incoming messages pass the rate limit, then decoding, then go to the zone, which replies through
 * the send methods; these choose UDP or TCP for each recipient. Sessions are found by id, socket
 * or user, and the three tables must stay in step. Problems found in the middle of work only mark
 * a session as closing, and close does the removal later.
 */
#include "server/GameServer.h"

#include "protocol/Commands.h"
#include "protocol/PositionRequest.h"
#include "server/ServerLog.h"

#include "server/TcpReactor.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <chrono>
#include <QTimer>

using kf::proto::Commands;
using kf::proto::DataObject;
using kf::proto::Message;

namespace {
// Monotonic time, so a change of the system clock cannot distort the measured relay times.
qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Collects the differences of all byte pairs before deciding, so the time taken does not tell
// where the first difference is. Empty keys match nothing, which keeps a session whose key was
// already used from being joined again.
bool sameKey(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

GameServer::GameServer(const ServerSettings& settings, std::function<qint64()> clock, QObject* parent)
    : QObject(parent), m_settings(settings), m_clock(std::move(clock)) {
    m_elapsed.start();
    if (!m_clock)
        m_clock = [this] { return m_elapsed.elapsed(); };
    // requests are read with the server's own limits, well inside what a client takes, so that
    // what the server adds to a relayed request still fits the client
    m_limits.maxFrameBytes = m_settings.maxRequestBytes;
    m_limits.maxElements = m_settings.maxRequestValues;
    m_udpLimits = m_limits;
    // A datagram request has to meet both the request limit and the datagram limit, so the smaller
    // one applies.
    m_udpLimits.maxFrameBytes = std::min(m_settings.maxRequestBytes, kf::proto::kMaxDatagramPayloadBytes);
    // Created after the default clock is in place, because the zone is handed m_clock here.
    m_zone = std::make_unique<Zone>(m_settings, *this, m_clock);
}

GameServer::~GameServer() {
    qDeleteAll(m_sessions); // the reactor closes the connections
    m_sessions.clear();
}

bool GameServer::start(QString* error) {
    m_tcp = new TcpReactor(this);
    if (!m_tcp->listen(m_settings.address, m_settings.tcpPort, 4096, error))
        return false;
    m_tcp->onAccept = [this](int fd, const QHostAddress&) { return onNewConnection(fd); };
    m_tcp->onReceive = [this](int fd, const char* data, qsizetype size) {
        // Sessions are looked up by descriptor at each event, so an event for a connection that
        // was already removed does nothing.
        if (Session* s = m_byFd.value(fd))
            onReceive(s, data, size);
    };
    m_tcp->onClosed = [this](int fd) {
        if (Session* s = m_byFd.value(fd))
            close(s->id);
    };
    m_udp = new kf::proto::EnetHost(this);
    if (!m_udp->listen(m_settings.address, m_settings.udpPort, m_settings.maxUdpPeers, Commands::ChannelCount)) {
        *error = QStringLiteral("UDP listen on %1:%2 failed").arg(m_settings.address.toString()).arg(m_settings.udpPort);
        return false;
    }
    m_udp->onConnect = [this](ENetPeer* p) { onUdpConnect(p); };
    m_udp->onDisconnect = [this](ENetPeer* p) { onUdpDisconnect(p); };
    m_udp->onReceive = [this](ENetPeer* p, quint8 c, const QByteArray& b) { onUdpReceive(p, c, b); };
    // Each start time recorded in onUdpReceive becomes one sample, running from receipt to this
    // flush. Samples are in nanoseconds and capped at 32 bits, about 4.29 seconds.
    m_udp->onFlushed = [this] {
        if (m_relayStarts.empty())
            return;
        const qint64 now = steadyNs();
        if (m_relaySink)
            for (qint64 t : m_relayStarts)
                m_relaySink->push_back(quint32(std::min<qint64>(now - t, 0xffffffff)));
        m_relayStarts.clear();
    };
    m_housekeeping = new QTimer(this);
    // Timeouts are checked at this interval, so a session can outlive its limit by roughly a
    // quarter of a second.
    m_housekeeping->setInterval(250);
    connect(m_housekeeping, &QTimer::timeout, this, &GameServer::housekeeping);
    m_housekeeping->start();
    return true;
}

quint16 GameServer::tcpPort() const { return m_tcp ? m_tcp->port() : 0; }
quint16 GameServer::udpPort() const { return m_udp ? m_udp->port() : 0; }

bool GameServer::onNewConnection(int fd) {
    if (m_sessions.size() >= m_settings.maxSessions)
        return false;
    auto* s = new Session;
    s->id = m_nextSessionId++;
    s->fd = fd;
    s->reader = kf::proto::FrameReader(m_limits);
    s->opened = s->lastSeen = m_clock();
    // The third argument turns the flood time into a number of messages: 10 seconds at 50 per
    // second gives 500.
    s->tcpRate = RateLimiter(m_settings.tcpRatePerSecond, -1,
                             double(m_settings.floodCutSeconds) * m_settings.tcpRatePerSecond);
    s->udpRate = RateLimiter(m_settings.udpRatePerSecond, -1,
                             double(m_settings.floodCutSeconds) * m_settings.udpRatePerSecond);
    m_sessions.insert(s->id, s);
    m_byFd.insert(fd, s);
    return true;
}

void GameServer::onReceive(Session* s, const char* data, qsizetype size) {
    if (s->closing)
        return;
    m_stats.tcpBytesIn += quint64(size);
    s->reader.append(data, size);
    bool framed = false;
    QByteArray payload;
    // handleFrame and the flood check can both mark the session as closing, and the frames still
    // buffered are then left alone.
    while (!s->closing && s->reader.hasFrame()) {
        // a complete frame is traffic; bytes of one that never ends are not
        framed = true;
        const qint64 now = m_clock();
        s->lastSeen = now;
        // the rate is checked before anything is decoded, so a flood costs no more than its reading
        if (!s->tcpRate.allow(now)) {
            ++m_stats.rateLimited;
            // The refused frame still has to leave the buffer, or the loop would meet it again.
            s->reader.skip();
            if (s->tcpRate.flooding()) {
                ++m_stats.floodCuts;
                closeLater(s, QStringLiteral("flooding"));
            }
            continue;
        }
        s->reader.next(&payload);
        handleFrame(s, payload);
    }
    // Checked after the loop because hasFrame is what detects a bad length.
    if (s->reader.failed()) {
        ++m_stats.badFrames;
        closeLater(s, s->reader.error());
    }
    // partialSince is the time since which an unfinished frame has been waiting, or -1 when
    // nothing is left over. It restarts when a frame was completed in this call. Otherwise the old
    // time stays, so sending a frame byte by byte does not extend its deadline.
    if (s->reader.buffered() == 0)
        s->partialSince = -1;
    else if (framed || s->partialSince < 0)
        s->partialSince = m_clock();
    countBuffered(s);
    // The total covers all sessions, but the one cut is the session that just received data and
    // still holds an unfinished frame.
    if (s->reader.buffered() > 0 && m_bufferedInput > m_settings.maxBufferedInputBytes && !s->closing) {
        ++m_stats.inputCuts;
        closeLater(s, QStringLiteral("input buffers full"));
    }
}

void GameServer::countBuffered(Session* s) {
    const qsizetype now = s->closing ? 0 : s->reader.buffered();
    // Adds only the change since the last count: a session that went from 100 to 40 bytes lowers
    // the total by 60. A closing session counts as 0.
    m_bufferedInput += now - s->counted;
    s->counted = now;
}

void GameServer::handleFrame(Session* s, const QByteArray& payload) {
    QString error;
    const auto m = Message::decode(payload, m_limits, &error);
    if (!m) {
        ++m_stats.badFrames;
        closeLater(s, QStringLiteral("bad frame: %1").arg(error));
        return;
    }
    ++m_stats.tcpMessagesIn;
    // Answered before the login check, so a client can ping without a user.
    if (m->command == Commands::Ping) {
        DataObject p;
        p.putLong("t", m_clock());
        writeFrame(s, Message{Commands::Pong, p}.encodeFrame());
        return;
    }
    if (m->command == Commands::Login) {
        onLogin(s, *m);
        return;
    }
    if (s->userId == 0)
        return; // nothing but a login before the login
    m_zone->handle(s->userId, *m, false);
}

void GameServer::onLogin(Session* s, const Message& m) {
    DataObject p;
    if (s->userId != 0) {
        p.putUtf("msg", QStringLiteral("already logged in"));
        writeFrame(s, Message{Commands::LoginError, p}.encodeFrame());
        return;
    }
    QString error;
    ServerUser* u = m_zone->login(m.params, &error);
    if (!u) {
        p.putUtf("msg", error);
        writeFrame(s, Message{Commands::LoginError, p}.encodeFrame());
        return;
    }
    // The user id marks the session as logged in. handleFrame passes other commands to the zone
    // only once it is set.
    s->userId = u->id;
    m_byUser.insert(u->id, s);
    QByteArray key(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes. The hex form has 32 characters, so the key can travel
    // as text and is compared as text in onUdpHello.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), 4);
    s->udpKey = key.toHex();
    p.putUtf("un", u->name);
    p.putInt("uid", u->id);
    p.putUtf("zn", m_settings.zoneName);
    p.putUtf("key", QString::fromLatin1(s->udpKey));
    p.putInt("udpPort", udpPort());
    writeFrame(s, Message{Commands::Login, p}.encodeFrame());
    qCInfo(lcServer) << "[GameServer] login" << u->name;
}

void GameServer::writeFrame(Session* s, const QByteArray& frame) {
    if (s->closing)
        return;
    m_tcp->write(s->fd, frame);
    m_stats.tcpBytesOut += quint64(frame.size());
    // one session may hold its own limit; when all together hold more than theirs, a session
    // that is well behind goes first
    const qsizetype pending = m_tcp->pending(s->fd);
    // Pending output is measured after the write. With a session limit of 6400 bytes, a session is
    // cut above 6400, or already above 100 once the total of all sessions is over its own limit.
    if (pending > m_settings.maxOutboundBytes ||
        (pending > m_settings.maxOutboundBytes / 64 && m_tcp->pendingTotal() > m_settings.maxOutboundTotalBytes)) {
        ++m_stats.behindCuts;
        closeLater(s, QStringLiteral("client too far behind"));
    }
}

qsizetype GameServer::pendingOutputBytes() const { return m_tcp ? m_tcp->pendingTotal() : 0; }

void GameServer::send(const QVector<int>& userIds, const Message& message, Route route) {
    // Encoded once, however many users receive it.
    sendPayload(userIds, message.encode(), route);
}

void GameServer::sendPayload(const QVector<int>& userIds, const QByteArray& payload, Route route) {
    if (userIds.isEmpty())
        return;
    // never send what every client would refuse and drop its connection for
    if (payload.size() > kf::proto::CodecLimits{}.maxFrameBytes) {
        m_stats.oversizedDropped += quint64(userIds.size());
        qCWarning(lcServer) << "[GameServer] not sent: a message of" << payload.size() << "bytes";
        return;
    }
    QByteArray frame; // the TCP form, made once on first need
    for (int uid : userIds)
        sendPayload(m_byUser.value(uid), payload, route, frame);
}

void GameServer::sendFrames(const QVector<int>& userIds, const QByteArray& frames) {
    // The frames already carry their length prefixes and go out unchanged over TCP, even to
    // sessions with a UDP peer.
    for (int uid : userIds)
        if (Session* s = m_byUser.value(uid); s && !s->closing)
            writeFrame(s, frames);
}

void GameServer::sendPayloadTo(int userId, const QByteArray& payload, Route route) {
    if (payload.size() > kf::proto::CodecLimits{}.maxFrameBytes) {
        ++m_stats.oversizedDropped;
        return;
    }
    QByteArray frame;
    sendPayload(m_byUser.value(userId), payload, route, frame);
}

void GameServer::sendPayload(Session* s, const QByteArray& payload, Route route, QByteArray& frame) {
    // The session is null when the user id has no entry in m_byUser, for example after a
    // disconnect.
    if (!s || s->closing)
        return;
    // what a client would not take from its UDP channel goes over TCP
    if (route != Route::Tcp && s->peer && payload.size() <= kf::proto::kMaxDatagramPayloadBytes) {
        const bool reliable = route == Route::UdpReliable;
        // A refused UDP send falls through to TCP below.
        if (m_udp->send(s->peer, reliable ? Commands::ReliableChannel : Commands::SequencedChannel, payload, reliable))
            return;
    }
    // Only sessions without a peer lose the message here. With a peer, a position answer that was
    // too large or refused by UDP still goes over TCP.
    if (route == Route::UdpSequenced && !s->peer)
        return; // position answers are worth nothing late
    // The caller passes the same `frame` for each recipient, so the first one that needs TCP
    // builds it and the others reuse it. A payload of 300 bytes gets the prefix 00 00 01 2c, the
    // form FrameReader expects.
    if (frame.isEmpty()) {
        frame.reserve(payload.size() + 4);
        frame.resize(4);
        qToBigEndian<quint32>(quint32(payload.size()), frame.data());
        frame += payload;
    }
    writeFrame(s, frame);
}

void GameServer::closeLater(Session* s, const QString& why) {
    if (s->closing)
        return;
    s->closing = true;
    qCInfo(lcServer) << "[GameServer] closing session" << s->id << ":" << why;
    // Queued because callers further up the stack still use the session. The id is captured
    // instead of the pointer, since the session may be deleted before the call runs.
    QMetaObject::invokeMethod(this, [this, id = s->id] { close(id); }, Qt::QueuedConnection);
}

// Taking the session out of the table first makes a second close with the same id do nothing.
void GameServer::close(int sessionId) {
    Session* s = m_sessions.take(sessionId);
    if (!s)
        return;
    s->closing = true;
    if (s->peer) {
        // The peer's link is cleared before the disconnect, so later events for this peer do not
        // lead to the deleted session.
        kf::proto::EnetHost::setPeerData(s->peer, nullptr);
        m_udp->disconnectPeer(s->peer);
        s->peer = nullptr;
    }
    if (s->userId) {
        // Removed before the zone is told, so whatever the zone sends while removing the user no
        // longer finds this session.
        m_byUser.remove(s->userId);
        m_zone->removeUser(s->userId);
    }
    m_byFd.remove(s->fd);
    m_tcp->close(s->fd);
    // closing is set by now, so this takes the session's bytes off the shared total. It has to
    // happen before the delete.
    countBuffered(s);
    delete s;
}

void GameServer::housekeeping() {
    const qint64 now = m_clock();
    QVector<Session*> expired;
    for (Session* s : std::as_const(m_sessions)) {
        if (s->closing)
            continue;
        // The login limit runs from the opening of the connection, so pings do not extend it. The
        // idle limit runs from the last complete frame or datagram, and the third limit from the
        // start of an unfinished frame.
        if (s->userId == 0 && now - s->opened > m_settings.loginTimeoutMs)
            expired << s;
        else if (now - s->lastSeen > m_settings.idleTimeoutMs)
            expired << s;
        else if (s->partialSince >= 0 && now - s->partialSince > m_settings.frameTimeoutMs) {
            ++m_stats.slowFrameCuts;
            closeLater(s, QStringLiteral("frame not completed in time"));
        }
    }
    for (Session* s : expired) {
        ++m_stats.idleDrops;
        closeLater(s, QStringLiteral("idle"));
    }
    // Peers that connected over UDP but sent no hello in time are reset. Erasing returns the next
    // iterator, so the loop advances only in the other branch.
    for (auto it = m_pendingPeers.begin(); it != m_pendingPeers.end();) {
        if (now - it.value() > m_settings.udpHelloTimeoutMs) {
            m_udp->resetPeer(it.key());
            it = m_pendingPeers.erase(it);
        } else {
            ++it;
        }
    }
    m_zone->tick();
}

void GameServer::onUdpConnect(ENetPeer* peer) {
    kf::proto::EnetHost::setPeerData(peer, nullptr); // the slot may have served another session
    // The peer waits here until its hello arrives, it disconnects, or housekeeping resets it.
    m_pendingPeers.insert(peer, m_clock());
}

void GameServer::onUdpDisconnect(ENetPeer* peer) {
    m_pendingPeers.remove(peer);
    if (auto* s = static_cast<Session*>(kf::proto::EnetHost::peerData(peer))) {
        // The session itself lives on and is served over TCP. Its key was cleared by the hello, so
        // a new peer cannot attach with it.
        s->peer = nullptr;
        kf::proto::EnetHost::setPeerData(peer, nullptr);
    }
}

void GameServer::onUdpReceive(ENetPeer* peer, quint8 channel, const QByteArray& payload) {
    auto* s = static_cast<Session*>(kf::proto::EnetHost::peerData(peer));
    // Until a peer belongs to a session, only a hello on the reliable channel is looked at; other
    // packets are dropped.
    if (!s) {
        if (m_pendingPeers.contains(peer) && channel == Commands::ReliableChannel)
            onUdpHello(peer, payload);
        return;
    }
    if (s->closing)
        return;
    const qint64 received = m_relaySink ? steadyNs() : 0;
    s->lastSeen = m_clock();
    // the rate first: a flood costs nothing but its counting
    if (!s->udpRate.allow(s->lastSeen)) {
        ++m_stats.rateLimited;
        if (s->udpRate.flooding()) {
            ++m_stats.floodCuts;
            closeLater(s, QStringLiteral("flooding"));
        }
        return;
    }
    // positions, nearly all of the traffic, skip the general decoder
    const auto position = kf::proto::PositionRequest::parse(payload);
    std::optional<Message> m;
    // Exactly one of `position` and `m` holds a value after this block, and the dispatch below
    // relies on it.
    if (!position) {
        m = Message::decode(payload, m_udpLimits);
        if (!m) {
            // Unlike a bad TCP frame, an unreadable datagram is only counted and the session stays
            // open.
            ++m_stats.badFrames;
            return;
        }
    }
    ++m_stats.udpMessagesIn;
    if (m_relaySink)
        m_relayStarts.push_back(received);
    if (position)
        m_zone->handlePosition(s->userId, *position);
    else
        m_zone->handle(s->userId, *m, true);
}

void GameServer::onUdpHello(ENetPeer* peer, const QByteArray& payload) {
    // A peer gets one attempt: it leaves the waiting list whether or not the hello is accepted.
    m_pendingPeers.remove(peer);
    const auto m = Message::decode(payload, m_udpLimits);
    Session* s = nullptr;
    if (m && m->command == Commands::UdpHello)
        s = m_byUser.value(m->params.getInt("uid", 0));
    // `s` is set only when `m` was decoded, so the later uses of `m` are reached only with a valid
    // message. The hello must come from the same host as the TCP connection; the tolerant
    // comparison lets an IPv4 address equal its IPv6-mapped form.
    const bool good = s && !s->closing && !s->peer &&
                      sameKey(s->udpKey, m->params.getUtf("key").toLatin1()) &&
                      kf::proto::EnetHost::peerAddress(peer).isEqual(m_tcp->peerAddress(s->fd),
                                                                     QHostAddress::TolerantConversion);
    if (!good) {
        DataObject p;
        p.putUtf("msg", QStringLiteral("handshake refused"));
        m_udp->send(peer, Commands::ReliableChannel, Message{Commands::UdpError, p}.encode(), true);
        m_udp->disconnectPeer(peer);
        return;
    }
    // The link is set in both directions: the session sends through the peer, and onUdpReceive
    // finds the session through the peer's data.
    s->peer = peer;
    s->udpKey.clear(); // one use
    kf::proto::EnetHost::setPeerData(peer, s);
    m_udp->send(peer, Commands::ReliableChannel, Message{Commands::UdpOk, {}}.encode(), true);
}
