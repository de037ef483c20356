#pragma once

#include "protocol/CodecLimits.h"
#include "protocol/EnetHost.h"
#include "protocol/FrameReader.h"
#include "server/Outbox.h"
#include "server/RateLimiter.h"
#include "server/ServerSettings.h"
#include "server/Zone.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TcpReactor;

// The transport of kestrel-server: TCP sessions (length-prefixed frames, on a TcpReactor) and the ENet UDP channel,
// keep-alive and idle drop, per-session rate limits, and the zone they feed. One thread.
//
// UDP channel handshake: the login answer carries a random per-session key and the UDP port; the
// client connects over ENet and sends "udpHello" with its user id and that key on the reliable
// channel; the server binds the peer to the session (from the same address, once) and answers
// "udpOk". An ENet peer that does not prove itself in time is dropped.
class GameServer : public QObject, public Outbox {
    Q_OBJECT
public:
    explicit GameServer(const ServerSettings& settings, std::function<qint64()> clock = {},
                        QObject* parent = nullptr);
    ~GameServer() override;

    bool start(QString* error);
    quint16 tcpPort() const;
    quint16 udpPort() const;

    Zone& zone() { return *m_zone; }
    kf::proto::EnetHost& udpHost() { return *m_udp; }
    const ServerSettings& settings() const { return m_settings; }
    int sessionCount() const { return int(m_sessions.size()); }
    qint64 now() const { return m_clock(); }

    struct Stats {
        quint64 tcpBytesIn = 0, tcpBytesOut = 0, badFrames = 0, rateLimited = 0, idleDrops = 0;
        quint64 tcpMessagesIn = 0, udpMessagesIn = 0;
        // sessions closed for flooding, for a frame not completed in time, for input buffers full,
        // for output not taken; messages not sent because no client would take them
        quint64 floodCuts = 0, slowFrameCuts = 0, inputCuts = 0, behindCuts = 0, oversizedDropped = 0;
    };
    const Stats& stats() const { return m_stats; }
    // Bytes of unfinished request frames held for all sessions, and output queued for them.
    qsizetype bufferedInputBytes() const { return m_bufferedInput; }
    qsizetype pendingOutputBytes() const;

    // Measuring aid: when set, the time from each request taken off the UDP channel to the flush
    // that sends what it caused is appended to `sink` in nanoseconds (nullptr stops it).
    void setRelayTimeSink(std::vector<quint32>* sink) { m_relaySink = sink; }

    void send(const QVector<int>& userIds, const kf::proto::Message& message, Route route) override;
    void sendPayload(const QVector<int>& userIds, const QByteArray& payload, Route route) override;
    void sendPayloadTo(int userId, const QByteArray& payload, Route route) override;
    void sendFrames(const QVector<int>& userIds, const QByteArray& frames) override;

    // Idle, login and handshake time-outs, and the zone's invitations; runs every 250 ms.
    void housekeeping();

private:
    struct Session {
        // what every datagram reads, together at the front
        bool closing = false;
        int userId = 0;
        qint64 lastSeen = 0;
        RateLimiter udpRate;
        ENetPeer* peer = nullptr; // its `data` points back here while the channel is up
        int id = 0;
        int fd = -1; // the session's connection in the reactor
        kf::proto::FrameReader reader;
        qsizetype counted = 0;      // the reader's bytes as counted in m_bufferedInput
        qint64 partialSince = -1;   // when the unfinished frame in the reader began
        qint64 opened = 0;
        QByteArray udpKey;
        RateLimiter tcpRate;
    };

    bool onNewConnection(int fd);
    void onReceive(Session* s, const char* data, qsizetype size);
    void handleFrame(Session* s, const QByteArray& payload);
    void countBuffered(Session* s);
    void onLogin(Session* s, const kf::proto::Message& m);
    void writeFrame(Session* s, const QByteArray& frame);
    void sendPayload(Session* s, const QByteArray& payload, Route route, QByteArray& frame);
    void closeLater(Session* s, const QString& why);
    void close(int sessionId);

    void onUdpConnect(ENetPeer* peer);
    void onUdpDisconnect(ENetPeer* peer);
    void onUdpReceive(ENetPeer* peer, quint8 channel, const QByteArray& payload);
    void onUdpHello(ENetPeer* peer, const QByteArray& payload);

    ServerSettings m_settings;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    kf::proto::CodecLimits m_limits;
    kf::proto::CodecLimits m_udpLimits;
    std::unique_ptr<Zone> m_zone;
    TcpReactor* m_tcp = nullptr;
    kf::proto::EnetHost* m_udp = nullptr;
    QTimer* m_housekeeping = nullptr;
    QHash<int, Session*> m_sessions;
    QHash<int, Session*> m_byUser;
    QHash<int, Session*> m_byFd;
    QHash<ENetPeer*, qint64> m_pendingPeers;
    int m_nextSessionId = 1;
    std::vector<quint32>* m_relaySink = nullptr;
    std::vector<qint64> m_relayStarts; // steady clock, ns, of requests not yet flushed
    qsizetype m_bufferedInput = 0;
    Stats m_stats;
};
