#include "protocol/EnetHost.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QtEndian>
#include <QSocketNotifier>
#include <QTimer>

#include <enet/enet.h>

#include <algorithm>
#include <mutex>

namespace kf::proto {

namespace {
QHash<ENetHost*, EnetHost*>& hosts() {
    static QHash<ENetHost*, EnetHost*> map;
    return map;
}
void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        enet_initialize();
        std::atexit(enet_deinitialize);
    });
}
constexpr int kMaxEventsPerService = 4096;
// Answers leave once this much time has gone into a batch even when more events are waiting, so
// that the first of a large batch does not wait for the whole batch; a flush walks every peer
// slot, so not after each event.
constexpr qint64 kFlushAfterNs = 250'000;
// Socket buffers asked for by hosts with many peers (the kernel caps them at its own maximum): a
// server takes a datagram from every player 60 times a second, and a short stall must not
// overflow the queue.
constexpr int kBufferBytes = 4 * 1024 * 1024;
// Free slots kept above the highest one in use (see fitPeerWindow).
constexpr size_t kPeerWindowHeadroom = 8;
} // namespace

EnetHost::EnetHost(QObject* parent) : QObject(parent) { initializeOnce(); }

EnetHost::~EnetHost() {
    if (m_host) {
        if (m_peerLimit)
            m_host->peerCount = m_peerLimit;
        hosts().remove(m_host);
        enet_host_destroy(m_host);
    }
}

bool EnetHost::listen(const QHostAddress& address, quint16 port, int maxPeers, int channels) {
    ENetAddress addr;
    addr.host = qToBigEndian(address.toIPv4Address());
    addr.port = port;
    m_host = enet_host_create(&addr, size_t(maxPeers), size_t(channels), 0, 0);
    if (!m_host)
        return false;
    setBuffers();
    m_peerLimit = m_host->peerCount;
    m_host->intercept = reinterpret_cast<ENetInterceptCallback>(&EnetHost::intercept);
    fitPeerWindow();
    start();
    return true;
}

bool EnetHost::open(int channels, int maxPeers) {
    m_host = enet_host_create(nullptr, size_t(std::clamp(maxPeers, 1, int(ENET_PROTOCOL_MAXIMUM_PEER_ID))),
                              size_t(channels), 0, 0);
    if (!m_host)
        return false;
    if (maxPeers > 1)
        setBuffers();
    start();
    return true;
}

void EnetHost::setBuffers() {
    enet_socket_set_option(m_host->socket, ENET_SOCKOPT_RCVBUF, kBufferBytes);
    enet_socket_set_option(m_host->socket, ENET_SOCKOPT_SNDBUF, kBufferBytes);
}

void EnetHost::start() {
    hosts().insert(m_host, this);
    m_notifier = new QSocketNotifier(qintptr(m_host->socket), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EnetHost::service);
    m_timer = new QTimer(this);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &EnetHost::service);
    m_timer->start();
}

void EnetHost::setServiceInterval(int ms) {
    if (m_timer)
        m_timer->setInterval(ms);
}

quint16 EnetHost::port() const {
    if (!m_host)
        return 0;
    ENetAddress addr;
    if (enet_socket_get_address(m_host->socket, &addr) != 0)
        return 0;
    return addr.port;
}

ENetPeer* EnetHost::connectTo(const QHostAddress& address, quint16 port, int channels, quint32 data) {
    if (!m_host)
        return nullptr;
    ENetAddress addr;
    addr.host = qToBigEndian(address.toIPv4Address());
    addr.port = port;
    ENetPeer* peer = enet_host_connect(m_host, &addr, size_t(channels), data);
    enet_host_flush(m_host);
    return peer;
}

bool EnetHost::send(ENetPeer* peer, quint8 channel, const QByteArray& payload, bool reliable) {
    if (!m_host || !peer || peer->state != ENET_PEER_STATE_CONNECTED)
        return false;
    ENetPacket* packet = enet_packet_create(payload.constData(), size_t(payload.size()),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet)
        return false;
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    scheduleFlush();
    return true;
}

void EnetHost::scheduleFlush() {
    // One flush for everything sent while handling the current event: a flush walks every peer of
    // the host, so flushing after each packet would cost as much as the number of peers.
    if (m_servicing || m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_flushPending = false;
        flush();
    }, Qt::QueuedConnection);
}

void EnetHost::flush() {
    if (!m_host)
        return;
    ++m_flushes;
    enet_host_flush(m_host);
    if (onFlushed)
        onFlushed();
}

void EnetHost::disconnectPeer(ENetPeer* peer) {
    if (m_host && peer) {
        // after what is queued for the peer (a plain disconnect would drop it, so a refusal sent
        // just before would never arrive)
        enet_peer_disconnect_later(peer, 0);
        enet_host_flush(m_host);
    }
}

void EnetHost::resetPeer(ENetPeer* peer) {
    if (m_host && peer)
        enet_peer_reset(peer);
}

QHostAddress EnetHost::peerAddress(const ENetPeer* peer) {
    return peer ? QHostAddress(qFromBigEndian(peer->address.host)) : QHostAddress();
}

void* EnetHost::peerData(const ENetPeer* peer) { return peer ? peer->data : nullptr; }

void EnetHost::setPeerData(ENetPeer* peer, void* data) {
    if (peer)
        peer->data = data;
}

void EnetHost::setPeerHandlers(ENetPeer* peer, PeerHandlers handlers) {
    if (peer)
        m_peerHandlers.insert(peer, std::move(handlers));
}

void EnetHost::clearPeerHandlers(ENetPeer* peer) { m_peerHandlers.remove(peer); }

void EnetHost::setDropFilter(std::function<bool(const QByteArray&)> filter) {
    m_dropFilter = std::move(filter);
    if (m_host && !m_peerLimit)
        m_host->intercept = m_dropFilter ? reinterpret_cast<ENetInterceptCallback>(&EnetHost::intercept) : nullptr;
}

int EnetHost::intercept(ENetHost* host, void*) {
    EnetHost* self = hosts().value(host);
    if (!self)
        return 0;
    if (self->m_peerLimit && host->receivedDataLength >= 2 && host->peerCount < self->m_peerLimit) {
        // A datagram to no peer yet may ask for a connection: widen the window by a slot before
        // ENet looks for a free one in it.
        const quint16 peerId = qFromBigEndian<quint16>(host->receivedData) &
                               quint16(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
        if (peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID)
            ++host->peerCount;
    }
    if (!self->m_dropFilter)
        return 0;
    const QByteArray datagram(reinterpret_cast<const char*>(host->receivedData), qsizetype(host->receivedDataLength));
    return self->m_dropFilter(datagram) ? 1 : 0;
}

quint64 EnetHost::bytesSent() const { return m_host ? m_host->totalSentData : 0; }
quint64 EnetHost::bytesReceived() const { return m_host ? m_host->totalReceivedData : 0; }
quint64 EnetHost::datagramsSent() const { return m_host ? m_host->totalSentPackets : 0; }
quint64 EnetHost::datagramsReceived() const { return m_host ? m_host->totalReceivedPackets : 0; }

// ENet walks every peer slot up to the host's peer count on each service and flush, in use or
// not, and a server holds far more slots than it has players most of the time. ENet gives a new
// connection the lowest free slot, so the used ones sit at the bottom: a listening host shows ENet
// only the slots up to the highest one in use and a few free ones above (the intercept widens the
// window for each connection request that comes). ENet drops datagrams for slots outside the
// window, and those are all free.
void EnetHost::fitPeerWindow() {
    if (!m_host || !m_peerLimit)
        return;
    size_t top = m_host->peerCount;
    while (top > 0 && m_host->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED)
        --top;
    m_host->peerCount = std::min(m_peerLimit, top + kPeerWindowHeadroom);
}

void EnetHost::service() {
    if (!m_host || m_servicing)
        return;
    fitPeerWindow();
    m_servicing = true;
    QPointer<EnetHost> alive(this);
    ENetEvent event;
    // One full service (send, receive what the socket holds, up to ENet's datagram batch, send)
    // and then only the events already received: each full service walks every peer slot of the
    // host, so it is not repeated just to find out that nothing more has come. What is still in
    // the socket wakes the read notifier again.
    ++m_services;
    int got = enet_host_service(m_host, &event, 0);
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    for (int i = 0; got > 0 && i < kMaxEventsPerService && alive && m_host; ++i) {
        if (!dispatch(event) || !alive || !m_host)
            break;
        if (sinceFlush.nsecsElapsed() >= kFlushAfterNs) {
            flush();
            sinceFlush.start();
        }
        got = enet_host_check_events(m_host, &event);
    }
    if (alive) {
        m_servicing = false;
        flush();
    }
}

bool EnetHost::dispatch(ENetEvent& event) {
    const auto own = m_peerHandlers.constFind(event.peer);
    const PeerHandlers* handlers = own == m_peerHandlers.cend() ? nullptr : &own.value();
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        // No packet throttle: ENet would start dropping unreliable packets (and shrink the
        // reliable window) whenever the round trip grows, and a busy server's round trip always
        // wobbles. Positions are small and sent at a fixed rate; a dropped one only leaves the
        // other side a frame behind, so nothing is gained by thinning them. The configure command
        // tells the other side to do the same.
        enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        event.peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
        // copies: a handler may clear its own entry
        if (const auto f = handlers ? handlers->onConnect : onConnect)
            f(event.peer);
        break;
    case ENET_EVENT_TYPE_DISCONNECT: {
        // the slot may serve another connection next: its handlers end here
        const auto f = handlers ? handlers->onDisconnect : onDisconnect;
        m_peerHandlers.remove(event.peer);
        if (f)
            f(event.peer);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        const QByteArray payload(reinterpret_cast<const char*>(event.packet->data),
                                 qsizetype(event.packet->dataLength));
        const quint8 channel = event.channelID;
        enet_packet_destroy(event.packet);
        if (const auto f = handlers ? handlers->onReceive : onReceive)
            f(event.peer, channel, payload);
        break;
    }
    case ENET_EVENT_TYPE_NONE: return false;
    }
    return true;
}

} // namespace kf::proto
