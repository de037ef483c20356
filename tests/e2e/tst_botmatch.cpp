// Whole flows across processes: kestrel-server as a process on ports it picks, and kestrel-bot
// processes playing scripted matches against each other through it.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The first slot starts one server that both tests share, reads the ports from its first output
// line and keeps them in m_tcp and m_udp. botArgs puts those ports on every bot's command line, so
// it is of use only after that slot has passed. The tests judge a run from outside, by the bots'
// exit codes and the summary they print.
class TstBotMatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoProcessesPlayAMatch();
    void manyPairsInOneProcess();

private:
    QStringList botArgs(const QString& role, int count) const;
    QProcess m_server;
    QTemporaryDir m_data;
    QString m_tcp, m_udp;
};

void TstBotMatch::initTestCase() {
    m_server.setProgram(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"));
    QVERIFY(m_data.isValid());
    m_server.setArguments({"--tcp-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir", m_data.path(),
                           "--log-level", "warning"});
    m_server.start();
    QVERIFY(m_server.waitForStarted(5000));
    // qWaitFor keeps the event loop turning so that output can arrive, and canReadLine holds out
    // for a whole line, so the pattern below never sees half a port number.
    QVERIFY(QTest::qWaitFor([&] { return m_server.canReadLine(); }, 5000));
    const QString line = QString::fromUtf8(m_server.readLine());
    const auto m = QRegularExpression("tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+)").match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    m_tcp = m.captured(1);
    m_udp = m.captured(2);
}

void TstBotMatch::cleanupTestCase() {
    m_server.terminate();
    // The server has to be gone before m_data, destroyed ahead of m_server, removes its folder.
    if (!m_server.waitForFinished(3000))
        m_server.kill();
}

QStringList TstBotMatch::botArgs(const QString& role, int count) const {
    // The bots' 20 s limit lies below the tests' 25 s wait, leaving a stuck bot time to end by
    // itself.
    return {"--tcp-port", m_tcp, "--udp-port", m_udp, "--role", role, "--count", QString::number(count),
            "--events", "30", "--match-ms", "1000", "--timeout-ms", "20000"};
}

void TstBotMatch::twoProcessesPlayAMatch() {
    const QString bot = QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot");
    QProcess acceptor, challenger;
    acceptor.start(bot, botArgs("accept", 1));
    QVERIFY(acceptor.waitForStarted(5000));
    challenger.start(bot, botArgs("challenge", 1));
    QVERIFY(challenger.waitForStarted(5000));
    QVERIFY(acceptor.waitForFinished(25000));
    QVERIFY(challenger.waitForFinished(25000));
    for (QProcess* p : {&acceptor, &challenger}) {
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(p->exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains("ok=1 received=30 ordered=1"), qPrintable(out));
    }
}

void TstBotMatch::manyPairsInOneProcess() {
    QProcess bots;
    bots.start(QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot"), botArgs("pair", 20));
    QVERIFY(bots.waitForFinished(25000));
    const QString out = QString::fromUtf8(bots.readAllStandardOutput());
    QVERIFY2(bots.exitCode() == 0, qPrintable(out));
    // The count is of bots, not pairs: 20 bots with 30 events each give 600.
    QVERIFY2(out.contains("bots=20 ok=20 received=600 ordered=1"), qPrintable(out));
}

QTEST_GUILESS_MAIN(TstBotMatch)
#include "tst_botmatch.moc"
