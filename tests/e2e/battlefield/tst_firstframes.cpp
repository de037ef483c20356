// What the player sees of every battlefield does not change when the way it is drawn does: the
// first frame of each level, built and started by the single-player section in the game started
// headless (the frame bench's run), equals pixel for pixel the frame drawn by the code before the
// frame-cost work. The references are the digests of those frames (tests/fixtures/frames, made by
// bench_frame --first-frames); a map that has none yet (one added later) is named and skipped.
// A frame that differs is written to <build>/frames/<map>.png for a look.

#include "BattlefieldRun.h"

#include "engine/assets/AssetManager.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtTest>

#include <memory>

class TestFirstFrames : public QObject {
    Q_OBJECT

    std::unique_ptr<BattlefieldRun> m_run;
    QHash<QString, QString> m_references;

private slots:
    void initTestCase() {
        QFile list(QStringLiteral(KF_FIXTURES_DIR "/frames/first-frames.sha256"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() == 2 && !line.startsWith('#'))
                m_references.insert(QString::fromLatin1(parts[1]), QString::fromLatin1(parts[0]));
        }
        QVERIFY(!m_references.isEmpty());
        kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
        m_run = std::make_unique<BattlefieldRun>();
        QVERIFY(m_run->ready());
    }

    void firstFrameIsTheOneDrawnBefore_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("matchType");
        QTest::addColumn<uint>("number");
        QStringList shipped;
        for (const BattlefieldRun::Map& map : BattlefieldRun::mapsIn(QStringLiteral(KF_ASSETS_DIR "/maps"))) {
            shipped.append(map.name);
            if (m_references.contains(map.name))
                QTest::newRow(qPrintable(map.name)) << map.name << int(map.matchType) << uint(map.number);
            else
                qInfo("%s: no reference frame yet, not compared", qPrintable(map.name));
        }
        // Every map of the references is still shipped (a renamed map would silently drop out).
        for (auto it = m_references.cbegin(); it != m_references.cend(); ++it)
            QVERIFY2(shipped.contains(it.key()), qPrintable(it.key()));
    }

    void firstFrameIsTheOneDrawnBefore() {
        QFETCH(QString, name);
        QFETCH(int, matchType);
        QFETCH(uint, number);
        QVERIFY(m_run->buildLevel({name, matchType, number}));
        const QImage frame = m_run->firstFrame();
        m_run->removeLevel();
        QCOMPARE(frame.size(), QSize(1280, 720));
        const QString digest = BattlefieldRun::digest(frame);
        if (digest != m_references.value(name)) {
            const QString path = QStringLiteral(KF_BINARY_DIR "/frames/") + name + QStringLiteral(".png");
            QDir().mkpath(QFileInfo(path).path());
            frame.save(path);
            QFAIL(qPrintable(QStringLiteral("%1 differs from the frame drawn before; written to %2").arg(name, path)));
        }
    }

    void cleanupTestCase() { m_run.reset(); }
};

QTEST_MAIN(TestFirstFrames)
#include "tst_firstframes.moc"
