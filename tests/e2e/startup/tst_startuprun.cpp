// The game itself, run headless: it starts, shows the splash, loads, runs the start-up order and
// quits cleanly when told to.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupRun : public QObject {
    Q_OBJECT
private slots:
    void runsHeadlessThroughStartUp() {
        QTemporaryDir home;
        QProcess game;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KF_ASSETS_DIR"), QStringLiteral(KF_ASSETS_DIR));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        game.setProcessEnvironment(env);
        game.setProcessChannelMode(QProcess::MergedChannels);
        game.start(QStringLiteral(KF_BINARY_DIR "/game/kestrelfield"), {QStringLiteral("--quit-after"), QStringLiteral("7000")});
        QVERIFY2(game.waitForStarted(10000), qPrintable(game.errorString()));
        QVERIFY(game.waitForFinished(60000));
        const QString out = QString::fromUtf8(game.readAll());
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QVERIFY2(game.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("[KestrelField] Root created !!")), qPrintable(out));
        // The last steps of the start-up order ran: the social network was initialised.
        QVERIFY2(out.contains(QStringLiteral("[SocialInterface]")), qPrintable(out));
        // The local store was written on quit, in the data folder given.
        QDirIterator it(home.path(), {QStringLiteral("kestrelObject.json")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(it.hasNext(), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestStartupRun)
#include "tst_startuprun.moc"
