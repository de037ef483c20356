// kf-mapvalidator over hostile maps: each is reported with the reader's error and the tool ends
// normally (it used to stop with SIGFPE on a zero tile step, and to run for minutes on a huge map).

#include <QDir>
#include <QProcess>
#include <QtTest>

class TestHostileMaps : public QObject {
    Q_OBJECT
private slots:
    void everyHostileMapIsReported() {
        const QDir fixtures(QStringLiteral(KF_FIXTURES_DIR "/tmx/hostile"));
        const QStringList maps = fixtures.entryList({QStringLiteral("*.tmx")}, QDir::Files, QDir::Name);
        QVERIFY(maps.size() >= 4);
        QStringList paths;
        for (const QString& m : maps)
            paths << fixtures.filePath(m);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(KF_BINARY_DIR "/tools/mapvalidator/kf-mapvalidator"), paths);
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromUtf8(tool.readAll());
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        for (const QString& path : std::as_const(paths))
            QVERIFY2(out.contains(path + QStringLiteral(": ") + path + QStringLiteral(": line ")),
                     qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("%1 maps checked, %1 broken").arg(paths.size())),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestHostileMaps)
#include "tst_hostilemaps.moc"
