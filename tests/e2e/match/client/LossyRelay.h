#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <random>

// A UDP relay on the client's path to the server's UDP channel that drops a share of the datagrams
// in each direction: the client's ENet host talks to the relay's front port, the relay forwards to
// the server from its back socket and passes the answers back. Drops are drawn from a seeded
// generator, so a run loses the same datagrams of the same traffic.
class LossyRelay : public QObject {
    Q_OBJECT
public:
    LossyRelay(const QHostAddress& server, quint16 serverPort, double lossUp, double lossDown, quint32 seed,
               QObject* parent = nullptr);

    bool isOpen() const { return m_front.state() == QAbstractSocket::BoundState; }
    quint16 frontPort() const { return m_front.localPort(); }

    quint64 passedUp() const { return m_passedUp; }
    quint64 droppedUp() const { return m_droppedUp; }
    quint64 passedDown() const { return m_passedDown; }
    quint64 droppedDown() const { return m_droppedDown; }

private:
    void fromClient();
    void fromServer();
    bool drop(double share);

    QUdpSocket m_front;
    QUdpSocket m_back;
    QHostAddress m_server;
    quint16 m_serverPort;
    QHostAddress m_client;
    quint16 m_clientPort = 0;
    double m_lossUp, m_lossDown;
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_ratio{0.0, 1.0};
    quint64 m_passedUp = 0, m_droppedUp = 0, m_passedDown = 0, m_droppedDown = 0;
};
