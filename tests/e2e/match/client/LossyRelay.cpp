/*
 * Relays UDP datagrams between one client and a server over loopback, dropping a seeded random
 * share in each direction and counting both outcomes. The client talks to m_front and the server
 * to m_back; fromClient() records the return address that fromServer() needs.
 */
#include "LossyRelay.h"

#include <QNetworkDatagram>

LossyRelay::LossyRelay(const QHostAddress& server, quint16 serverPort, double lossUp, double lossDown,
                       quint32 seed, QObject* parent)
    : QObject(parent), m_server(server), m_serverPort(serverPort), m_lossUp(lossUp), m_lossDown(lossDown),
      m_random(seed) {
    m_front.bind(QHostAddress::LocalHost, 0);
    m_back.bind(QHostAddress::LocalHost, 0);
    connect(&m_front, &QUdpSocket::readyRead, this, &LossyRelay::fromClient);
    connect(&m_back, &QUdpSocket::readyRead, this, &LossyRelay::fromServer);
}

bool LossyRelay::drop(double share) {
    // A share of 0 draws no number, so a lossless direction leaves the shared random sequence
    // untouched.
    return share > 0 && m_ratio(m_random) < share;
}

void LossyRelay::fromClient() {
    while (m_front.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_front.receiveDatagram();
        // Stored before the drop test, so even a dropped datagram tells where replies go.
        m_client = d.senderAddress();
        m_clientPort = quint16(d.senderPort());
        if (drop(m_lossUp)) {
            ++m_droppedUp;
            continue;
        }
        ++m_passedUp;
        m_back.writeDatagram(d.data(), m_server, m_serverPort);
    }
}

void LossyRelay::fromServer() {
    while (m_back.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_back.receiveDatagram();
        if (!m_clientPort)
            continue;
        if (drop(m_lossDown)) {
            ++m_droppedDown;
            continue;
        }
        ++m_passedDown;
        m_front.writeDatagram(d.data(), m_client, m_clientPort);
    }
}
