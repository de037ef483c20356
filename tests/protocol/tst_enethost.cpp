#include "protocol/EnetHost.h"

#include <QtTest>

#include <vector>

using kf::proto::EnetHost;

namespace {
// Like QTest::qWaitFor, but checks between short rounds of events: the hosts' timers keep the
// event queue from ever running dry, so one long round would always last the whole time-out.
template <typename F>
bool waitUntil(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
} // namespace

// A listening host shows ENet only part of its peer slots; connections must still find a slot
// however many come at once and wherever the free ones are.
class TstEnetHost : public QObject {
    Q_OBJECT
private slots:
    void manyConnectionsAtOnceAndSlotsReused() {
        constexpr int kLimit = 300;
        EnetHost server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0, kLimit, 2));
        int serverConnects = 0, serverDisconnects = 0;
        QList<QByteArray> got;
        server.onConnect = [&](ENetPeer*) { ++serverConnects; };
        server.onDisconnect = [&](ENetPeer*) { ++serverDisconnects; };
        server.onReceive = [&](ENetPeer* peer, quint8, const QByteArray& b) {
            got << b;
            server.send(peer, 0, "echo:" + b, true);
        };

        // two client hosts: a slot a client gives up is free on its own side only once the
        // disconnect has been acknowledged
        EnetHost first, second;
        QVERIFY(first.open(2, kLimit));
        QVERIFY(second.open(2, 250));
        int clientConnects = 0;
        QList<QByteArray> echoes;
        for (EnetHost* c : {&first, &second}) {
            c->onConnect = [&](ENetPeer*) { ++clientConnects; };
            c->onReceive = [&](ENetPeer*, quint8, const QByteArray& b) { echoes << b; };
        }
        std::vector<ENetPeer*> peers;
        const auto connectMany = [&](EnetHost& from, int n) {
            for (int i = 0; i < n; ++i)
                peers.push_back(from.connectTo(QHostAddress::LocalHost, server.port(), 2, 0));
        };
        // every slot at once: no connection may have to wait for ENet's retry a second later
        connectMany(first, kLimit);
        QVERIFY(waitUntil([&] { return serverConnects == kLimit && clientConnects == kLimit; }, 900));

        // free the lower slots and fill them again, then talk over every connection
        for (int i = 0; i < 250; ++i)
            first.disconnectPeer(peers[size_t(i)]);
        QVERIFY(waitUntil([&] { return serverDisconnects == 250; }, 5000));
        peers.erase(peers.begin(), peers.begin() + 250);
        connectMany(second, 250);
        QVERIFY(waitUntil([&] { return serverConnects == kLimit + 250; }, 900));
        for (size_t i = 0; i < peers.size(); ++i)
            QVERIFY((i < 50 ? first : second).send(peers[i], 0, QByteArray::number(qulonglong(i)), true));
        QVERIFY(waitUntil([&] { return echoes.size() == kLimit; }, 5000));
        QCOMPARE(got.size(), kLimit);

        // one more than the host holds gets no slot
        EnetHost another;
        QVERIFY(another.open(2));
        QVERIFY(another.connectTo(QHostAddress::LocalHost, server.port(), 2, 0));
        QTest::qWait(300);
        QCOMPARE(serverConnects, kLimit + 250);
    }
};

QTEST_GUILESS_MAIN(TstEnetHost)
#include "tst_enethost.moc"
