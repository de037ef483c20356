// kestrel-server as an operator starts it: the command line, the settings file, --help.

#include "server/ServerSettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The help test runs the built program as a child process and sees only its output and exit code.
// The other two call ServerSettings inside this process, so they can look at single values and at
// the error text.
class TstServerCommandLine : public QObject {
    Q_OBJECT
private slots:
    void helpPrintsAndExits_data();
    void helpPrintsAndExits();
    void settingsFile_data();
    void settingsFile();
    void commandLineOverridesTheFile();

private:
    // KF_BINARY_DIR has to be a string literal, since it is joined to the rest of the path at
    // compile time. The program must already be built there when the test runs.
    static QString serverPath() { return QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"); }
};

void TstServerCommandLine::helpPrintsAndExits_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    // Help comes last here, so it must still win after two other options have been read.
    QTest::newRow("with other options") << QStringList{"--tcp-port", "0", "--udp-port", "0", "--help"};
}

// The real program: it prints its usage and ends, and starts no server.
void TstServerCommandLine::helpPrintsAndExits() {
    QFETCH(QStringList, arguments);
    QProcess server;
    server.start(serverPath(), arguments);
    QVERIFY(server.waitForStarted(5000));
    // The result is kept and not checked at once: a failing QVERIFY returns from the function, and
    // a server that went on running has to be killed first.
    const bool ended = server.waitForFinished(10000);
    if (!ended) {
        server.kill();
        server.waitForFinished(3000);
    }
    QVERIFY2(ended, "kestrel-server --help did not end");
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(server.readAllStandardOutput());
    QVERIFY(out.contains("Usage:"));
    QVERIFY(out.contains("--config"));
    QVERIFY(out.contains("docs/server.md"));
    QVERIFY(!out.contains("listening"));
}

// Each row names one setting, a value that must load and one that must be refused. The refused
// ones lie above the good value (300000 against 32768), below it (0, -1), or are no number at all
// (x).
void TstServerCommandLine::settingsFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("bad");
    QTest::newRow("maxRequestBytes") << "maxRequestBytes" << "32768" << "300000";
    QTest::newRow("maxRequestValues") << "maxRequestValues" << "1000" << "40000";
    QTest::newRow("frameTimeoutMs") << "frameTimeoutMs" << "5000" << "0";
    QTest::newRow("maxBufferedInputBytes") << "maxBufferedInputBytes" << "1048576" << "100";
    QTest::newRow("maxOutboundTotalBytes") << "maxOutboundTotalBytes" << "1048576" << "-1";
    QTest::newRow("floodCutSeconds") << "floodCutSeconds" << "3" << "0";
    QTest::newRow("maxUserVariableBytes") << "maxUserVariableBytes" << "2048" << "100000";
    QTest::newRow("maxUserVariableValues") << "maxUserVariableValues" << "32" << "0";
    QTest::newRow("maxUserVariableDepth") << "maxUserVariableDepth" << "2" << "9";
    QTest::newRow("fanoutBytesPerSecond") << "fanoutBytesPerSecond" << "65536" << "12";
    QTest::newRow("fanoutBurstBytes") << "fanoutBurstBytes" << "65536" << "x";
    QTest::newRow("maxInvitationParamsBytes") << "maxInvitationParamsBytes" << "512" << "1";
    QTest::newRow("acceptedJoinTimeoutMs") << "acceptedJoinTimeoutMs" << "8000" << "50";
}

void TstServerCommandLine::settingsFile() {
    QFETCH(QString, name);
    QFETCH(QString, good);
    QFETCH(QString, bad);
    const auto xml = [&](const QString& value) {
        // For the first row this gives
        // <KestrelServer><maxRequestBytes>32768</maxRequestBytes></KestrelServer>.
        return QStringLiteral("<KestrelServer><%1>%2</%1></KestrelServer>").arg(name, value).toUtf8();
    };
    ServerSettings s;
    QString error;
    QVERIFY2(s.loadData(xml(good), "test.xml", &error), qPrintable(error));
    // A new object, so that nothing loaded from the good value plays a part in the refusal. The
    // error must name the setting, which tells an operator what to correct.
    ServerSettings refused;
    QVERIFY(!refused.loadData(xml(bad), "test.xml", &error));
    QVERIFY(error.contains(name));
}

void TstServerCommandLine::commandLineOverridesTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("server.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<KestrelServer><tcpPort>7000</tcpPort><frameTimeoutMs>4000</frameTimeoutMs></KestrelServer>");
    // Closing writes out the buffered text; parseArguments reads the file by its path and would
    // otherwise find it empty.
    f.close();
    ServerSettings s;
    QString error, help;
    QVERIFY(s.parseArguments({"kestrel-server", "--config", path, "--tcp-port", "7001"}, &error, &help));
    QVERIFY(help.isEmpty());
    // Both sources set the port, and 7001 from the command line beats 7000 from the file. The
    // timeout stands only in the file, so its 4000 stays.
    QCOMPARE(s.tcpPort, quint16(7001));
    QCOMPARE(s.frameTimeoutMs, 4000);
    ServerSettings t;
    // A request for help also returns false, like an error, so a caller does not go on to start.
    // The pointer for the help text may be left out.
    QVERIFY(!t.parseArguments({"kestrel-server", "--help"}, &error));
}

QTEST_GUILESS_MAIN(TstServerCommandLine)
#include "tst_servercommandline.moc"
