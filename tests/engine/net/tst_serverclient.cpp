/*
 * Checks a game server client and its XML configuration against local sockets and temporary files.
 * Counter listens for the client's network events and notes each as its type plus ":ok" or
 * ":fail", so a test can compare the exact sequence. Results arrive through the event loop, never
 * inside the call that caused them, and the tests therefore wait before they judge. Steps asked
 * for too early are dropped without an event, whereas a step that was started and got no answer
 * ends in a failure event.
 */
#include "engine/net/ServerClient.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using kf::NetEvent;
using kf::ServerClient;

namespace {

struct Counter {
    QStringList types;
    // The listeners capture this, so a Counter must stay where it was built while the client can
    // still send events.
    explicit Counter(ServerClient& c) {
        for (const QString& t : {NetEvent::CONFIG_LOAD_SUCCESS, NetEvent::CONFIG_LOAD_FAILURE, NetEvent::CONNECTION,
                                 NetEvent::CONNECTION_LOST, NetEvent::SOCKET_ERROR, NetEvent::LOGIN_ERROR,
                                 NetEvent::ROOM_JOIN_ERROR, NetEvent::ROOM_CREATION_ERROR, NetEvent::UDP_INIT})
            c.addEventListener(t, [this](kf::Event& e) {
                // The cast relies on the client sending NetEvent objects for all of these types.
                const auto& n = static_cast<NetEvent&>(e);
                types << n.type() + (n.success ? ":ok" : ":fail");
            });
    }
};

// The two addresses and the ports differ from one another, so a value read into the wrong field
// would be noticed.
const char* kFullConfig = R"(<?xml version="1.0"?>
<ServerConfig>
  <ip>127.0.0.2</ip>
  <port>9944</port>
  <zone>TZone</zone>
  <udpIp>127.0.0.3</udpIp>
  <udpPort>9955</udpPort>
  <debug>true</debug>
  <httpPort>8080</httpPort>
  <useHttpTunnel>true</useHttpTunnel>
  <httpTunnelPollingRate>500</httpTunnelPollingRate>
</ServerConfig>)";

} // namespace

class TstServerClient : public QObject {
    Q_OBJECT
private slots:
    void configRead();
    void configRefused_data();
    void configRefused();
    void requestsWhileNotConnectedAreDropped();
    void eventsNeverInsideTheCall();
    void refusedConnectionEnds();
    void silentServerStepsTimeOut();
};

void TstServerClient::configRead() {
    QString error;
    const auto c = kf::ClientConfig::parse(kFullConfig, &error);
    // Must come before the first access through c, which holds nothing when parsing fails; the
    // parser's message then explains the failure.
    QVERIFY2(c, qPrintable(error));
    QCOMPARE(c->ip, QString("127.0.0.2"));
    // QCOMPARE wants the same type on both sides, hence the quint16.
    QCOMPARE(c->port, quint16(9944));
    QCOMPARE(c->zone, QString("TZone"));
    QCOMPARE(c->udpIp, QString("127.0.0.3"));
    QCOMPARE(c->udpPort, quint16(9955));
    QVERIFY(c->debug);
    QVERIFY(c->useHttpTunnel);
    QCOMPARE(c->httpTunnelPollingRate, 500);
}

void TstServerClient::configRefused_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not xml") << QByteArray("hello");
    // Address and port are valid here, so the root's name alone has to cause the refusal.
    QTest::newRow("wrong root") << QByteArray("<Config><ip>127.0.0.1</ip><port>1</port></Config>");
    QTest::newRow("no port") << QByteArray("<ServerConfig><ip>127.0.0.1</ip></ServerConfig>");
    // A port has 16 bits and ends at 65535; 70000 must be refused, not wrapped round to 4464.
    QTest::newRow("port out of range") << QByteArray("<ServerConfig><ip>127.0.0.1</ip><port>70000</port></ServerConfig>");
    QTest::newRow("ip not an address") << QByteArray("<ServerConfig><ip>; rm -rf</ip><port>1</port></ServerConfig>");
    QTest::newRow("bad bool") << QByteArray("<ServerConfig><ip>127.0.0.1</ip><port>1</port><debug>yes</debug></ServerConfig>");
    QTest::newRow("unclosed") << QByteArray("<ServerConfig><ip>127.0.0.1</ip><port>1</port>");
}

void TstServerClient::configRefused() {
    QFETCH(QByteArray, xml);
    QString error;
    QVERIFY(!kf::ClientConfig::parse(xml, &error));
    // A refusal must also leave a message, as the caller has no other clue to the cause.
    QVERIFY(!error.isEmpty());
}

void TstServerClient::requestsWhileNotConnectedAreDropped() {
    ServerClient c;
    Counter events(c);
    kf::proto::DataObject o;
    o.putInt("a", 1);
    c.login("GameZone");
    c.initUdp();
    c.joinRoom("lobby");
    c.createRoom({});
    c.setUserVariables(o);
    c.setRoomVariables({{"rpc", kf::proto::DataValue::fromIntArray({1, 2}), true}});
    c.sendInvitation(1, 20, o);
    c.replyToInvitation(1, 0);
    c.sendZoneExtensionRequest("dbq", o);
    c.sendRoomExtensionRequest("U", o, true);
    c.disconnectFromServer();
    // Events come later through the event loop, so an empty list proves something only after the
    // loop has run for a while.
    QTest::qWait(50);
    QVERIFY2(events.types.isEmpty(), qPrintable(events.types.join(',')));
    QVERIFY(!c.isConnected());
    QVERIFY(!c.lastJoinedRoom().isValid());
}

void TstServerClient::eventsNeverInsideTheCall() {
    QTemporaryDir dir;
    const QString good = dir.filePath("server-config.xml");
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kFullConfig);
    // Closing flushes the text to disk before the client reads the file.
    f.close();
    ServerClient c;
    Counter events(c);
    c.loadConfig(dir.filePath("missing.xml"), false);
    c.loadConfig(good, false);
    QVERIFY(events.types.isEmpty());
    // Runs the event loop until the list matches. The failure comes first because the missing file
    // was requested first.
    QTRY_COMPARE(events.types, (QStringList{"configLoadFailure:fail", "configLoadSuccess:ok"}));
    QCOMPARE(c.config().port, quint16(9944));
}

void TstServerClient::refusedConnectionEnds() {
    // a port that was free a moment ago: nothing listens there
    quint16 port = 0;
    {
        QTcpServer probe;
        // With no port given the system picks a free one. The probe closes at the end of the
        // scope, so the later connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ServerClient c;
    Counter events(c);
    c.connectToServer("127.0.0.1", port);
    QVERIFY(events.types.isEmpty());
    // One refused connection yields two events in this order: the socket's error, then the failed
    // connection.
    QTRY_COMPARE_WITH_TIMEOUT(events.types, (QStringList{"socketError:fail", "connection:fail"}), 5000);
    QVERIFY(!c.isConnected());
}

void TstServerClient::silentServerStepsTimeOut() {
    QTcpServer silent;
    // The system completes the TCP handshake for a listening socket, so the connection succeeds
    // although nobody reads or answers.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QUdpSocket udpSink; // takes the datagrams and never answers
    QVERIFY(udpSink.bind(QHostAddress::LocalHost));
    ServerClient c;
    Counter events(c);
    c.setTimeouts({2000, 150, 150, 150, 5000});
    kf::ClientConfig cfg;
    cfg.udpPort = udpSink.localPort();
    c.setConfig(cfg);
    c.connectToServer("127.0.0.1", silent.serverPort());
    QTRY_COMPARE(events.types, QStringList{"connection:ok"});
    c.login("GameZone");
    QTRY_COMPARE_WITH_TIMEOUT(events.types, (QStringList{"connection:ok", "loginError:fail"}), 3000);
    // not logged in: join and UDP are dropped, not failed
    c.joinRoom("lobby");
    c.initUdp();
    // Longer than the 150 ms limits set above, so a step started by mistake would have had time to
    // report its failure.
    QTest::qWait(300);
    QCOMPARE(events.types.size(), 2);
    c.disconnectFromServer();
    QTest::qWait(50);
    QCOMPARE(events.types.size(), 2); // a close asked for is not a lost connection
}

// Network and files need no GUI, but the sockets and timers do need the event loop of a core
// application.
QTEST_GUILESS_MAIN(TstServerClient)
#include "tst_serverclient.moc"
