#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;
typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace kf::proto {

// An ENet host run from the Qt event loop: a read notifier on its socket services it as soon as a
// datagram arrives, what is sent is flushed as soon as the current event is handled, and a slow timer drives ENet's own
// retransmissions, pings and time-outs. Used as the server's UDP listener and as a client's
// single-peer host.
class EnetHost : public QObject {
    Q_OBJECT
public:
    explicit EnetHost(QObject* parent = nullptr);
    ~EnetHost() override;

    // A listening host on address:port (0 picks a free port) for up to maxPeers peers.
    bool listen(const QHostAddress& address, quint16 port, int maxPeers, int channels);
    // A client host with outgoing peer slots only (one for a single client; a process that runs
    // many clients can route them all through one host and one socket).
    bool open(int channels, int maxPeers = 1);
    bool isOpen() const { return m_host != nullptr; }
    quint16 port() const;

    // Starts a connection; the connect callback follows once ENet completes its handshake.
    ENetPeer* connectTo(const QHostAddress& address, quint16 port, int channels, quint32 data);
    bool send(ENetPeer* peer, quint8 channel, const QByteArray& payload, bool reliable);
    // A polite disconnect (the peer gets what was sent to it first, then hears of the disconnect)
    // and an immediate one.
    void disconnectPeer(ENetPeer* peer);
    void resetPeer(ENetPeer* peer);
    static QHostAddress peerAddress(const ENetPeer* peer);
    // The owner's own pointer kept in a peer (for a server, its session), read without a lookup.
    static void* peerData(const ENetPeer* peer);
    static void setPeerData(ENetPeer* peer, void* data);

    // Events of one peer can go to handlers of their own instead of the host-wide callbacks
    // below, so that several owners share a host. The handlers are dropped after the peer's
    // disconnect event, or when cleared.
    struct PeerHandlers {
        std::function<void(ENetPeer*)> onConnect;
        std::function<void(ENetPeer*)> onDisconnect;
        std::function<void(ENetPeer*, quint8 channel, const QByteArray& payload)> onReceive;
    };
    void setPeerHandlers(ENetPeer* peer, PeerHandlers handlers);
    void clearPeerHandlers(ENetPeer* peer);

    // Test hook: sees every incoming datagram before ENet does; returning true drops it.
    void setDropFilter(std::function<bool(const QByteArray& datagram)> filter);
    // Milliseconds between the slow services (retransmissions, pings, time-outs).
    void setServiceInterval(int ms);

    std::function<void(ENetPeer*)> onConnect;
    std::function<void(ENetPeer*)> onDisconnect;
    std::function<void(ENetPeer*, quint8 channel, const QByteArray& payload)> onReceive;
    // Called after what was queued has been handed to the socket.
    std::function<void()> onFlushed;

    quint64 bytesSent() const;
    quint64 bytesReceived() const;
    quint64 datagramsSent() const;
    quint64 datagramsReceived() const;
    // how often the host was serviced and flushed; each of them walks every peer slot
    quint64 serviceCount() const { return m_services; }
    quint64 flushCount() const { return m_flushes; }

    // Handles what is waiting; at most a bounded number of events per call.
    void service();

private:
    void start();
    void scheduleFlush();
    void flush();
    bool dispatch(ENetEvent& event);
    static int intercept(ENetHost* host, void* event);
    void fitPeerWindow();
    void setBuffers();

    ENetHost* m_host = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_timer = nullptr;
    std::function<bool(const QByteArray&)> m_dropFilter;
    QHash<ENetPeer*, PeerHandlers> m_peerHandlers;
    size_t m_peerLimit = 0; // slots allocated; a listening host shows ENet a window of them
    quint64 m_services = 0, m_flushes = 0;
    bool m_servicing = false;
    bool m_flushPending = false;
};

} // namespace kf::proto
