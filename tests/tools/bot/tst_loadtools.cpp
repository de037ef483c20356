// The load tools say what happened: kestrel-bot counts a player the server dropped as failed,
// and bench_server runs every player it was asked for (or says that it did not).

#include "server/GameServer.h"
#include "server/ServerLog.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TstLoadTools : public QObject {
    Q_OBJECT
private slots:
    void idlePlayersReportWhatTheServerDid_data();
    void idlePlayersReportWhatTheServerDid();
    void benchRunsEveryPlayerAsked();
};

void TstLoadTools::idlePlayersReportWhatTheServerDid_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("held") << false;
    QTest::newRow("dropped by the server") << true;
}

void TstLoadTools::idlePlayersReportWhatTheServerDid() {
    QFETCH(bool, dropped);
    qint64 clock = 1000;
    ServerSettings settings;
    settings.tcpPort = 0;
    settings.udpPort = 0;
    setServerLogLevel("warning");
    GameServer server(settings, [&] { return clock; });
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QProcess bot;
    bot.start(QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot"),
              {"--tcp-port", QString::number(server.tcpPort()), "--udp-port", QString::number(server.udpPort()),
               "--role", "idle", "--count", "3", "--hold-ms", "1500", "--timeout-ms", "20000"});
    QVERIFY(bot.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return server.zone().room("lobby")->users.size() == 3; }, 10000));
    if (dropped) {
        // silent for longer than the idle time, by the server's clock
        clock += settings.idleTimeoutMs + 1;
        server.housekeeping();
        QVERIFY(QTest::qWaitFor([&] { return server.sessionCount() == 0; }, 5000));
    }
    QVERIFY(QTest::qWaitFor([&] { return bot.state() == QProcess::NotRunning; }, 15000));
    const QString out = QString::fromLocal8Bit(bot.readAllStandardOutput());
    QVERIFY2(out.contains(dropped ? "ok=0" : "ok=3"), qPrintable(out));
    QCOMPARE(bot.exitCode(), dropped ? 1 : 0);
    if (dropped)
        QVERIFY(out.contains("first_failure"));
}

// 14 players over 3 processes do not share evenly in pairs of the same size.
void TstLoadTools::benchRunsEveryPlayerAsked() {
    QProcess bench;
    bench.start(QStringLiteral(KF_BINARY_DIR "/bench/server/bench_server"),
                {"--players", "14", "--procs", "3", "--match-ms", "1000", "--ramp-ms", "0", "--idle", "0"});
    QVERIFY(bench.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return bench.state() == QProcess::NotRunning; }, 60000));
    const QString out = QString::fromLocal8Bit(bench.readAllStandardOutput());
    QVERIFY2(out.contains("players 14 (14 finished their script)"), qPrintable(out));
    QVERIFY(!out.contains("NOT ALL"));
    QCOMPARE(bench.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstLoadTools)
#include "tst_loadtools.moc"
