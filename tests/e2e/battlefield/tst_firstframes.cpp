// What the player sees of every battlefield does not change when the way it is drawn does: the
// first frame of each level, built and started by the single-player section in the game started
// headless (the frame bench's run), equals pixel for pixel the frame drawn by the code before the
// frame-cost work. The references are the digests of those frames (tests/fixtures/frames, made by
// bench_frame --first-frames); a map that has none (one added later) is named. Every map is also
// drawn again the slow way, its tile layers tile by tile from the atlas in place of their chunk
// pictures (the same frame while the camera stands within a tenth of a pixel of the grid), and
// again with the chunks' copies made at the camera's zoom and no background drawn under them (the
// same frame while it stands on the grid).
// A frame that differs is written to <build>/frames/<map>.png for a look.

#include "BattlefieldRun.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/QuadBatch.h"
#include "engine/tmx/TileLayerView.h"
#include "engine/tmx/TmxReader.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/map/GameMap.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// Hides the map's tile layers and puts in their place one batch each, a quad a tile, its
// picture the store's sub-texture of the tile: the tile layers drawn as they were before chunks.
void drawTilesOneByOne(GameMap& map, kf::AssetManager& store, const QString& tmxPath) {
    const kf::TmxReadResult read = kf::TmxReader::readFile(tmxPath);
    QVERIFY2(read.ok(), qPrintable(read.error));
    for (int i = 0; i < read.map.tileLayers.size(); ++i) {
        const kf::TmxTileLayer& layer = read.map.tileLayers[i];
        auto* view = qobject_cast<kf::TileLayerView*>(map.getChildAt(2 * i));
        QVERIFY(view);
        view->setVisible(false);
        auto* batch = new kf::QuadBatch;
        batch->setVisible(layer.visible);
        for (int y = 0; y < layer.height; ++y)
            for (int x = 0; x < layer.width; ++x) {
                const quint32 gid = layer.gidAt(x, y);
                const kf::TmxTileset* set = gid ? read.map.tilesetFor(gid) : nullptr;
                if (!set)
                    continue;
                const kf::Texture tile =
                    store.getTexture(QStringLiteral("%1/tile_%2")
                                         .arg(set->name)
                                         .arg(int(gid - set->firstGid), 4, 10, QLatin1Char('0')));
                const QTransform at = QTransform::fromTranslate(
                    x * read.map.tileWidth, (y + 1) * read.map.tileHeight - set->tileHeight);
                batch->addTexture(tile, QSizeF(set->tileWidth, set->tileHeight), at, layer.opacity);
            }
        map.addChildAt(batch, 2 * i + 1);
    }
}

void keep(const QImage& frame, const QString& name) {
    const QString path = QStringLiteral(KF_BINARY_DIR "/frames/") + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(path).path());
    frame.save(path);
}
} // namespace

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
            QTest::newRow(qPrintable(map.name)) << map.name << int(map.matchType) << uint(map.number);
            if (!m_references.contains(map.name))
                qInfo("%s: no frame of before, compared with its tiles drawn one by one only",
                      qPrintable(map.name));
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
        // Nothing stands over the battlefield (a pop-up over it would hide what is compared).
        for (auto it = PopUpManager::allPopups().cbegin(); it != PopUpManager::allPopups().cend(); ++it)
            QVERIFY2(!it.value() || !it.value()->visible(),
                     qPrintable(it.key() + QStringLiteral(" is shown")));
        const QImage frame = m_run->firstFrame();
        QCOMPARE(frame.size(), QSize(1280, 720));
        m_run->capture();                       // the zoom is steady now: the chunks make their copies
        const QImage copied = m_run->capture(); // drawn, and the white background left out under them
        SinglePlayerScreen* screen = m_run->section()->screen();
        // Off the pixel grid the chunks' copies stand on the nearest whole pixel, and further off
        // (more than a tenth) the chunks differ from single tiles along tile edges too (resampled
        // from the whole picture, not tile by tile).
        const QPointF at(screen->camContainer->x(), screen->camContainer->y());
        const QPointF off(std::abs(at.x() - std::round(at.x())), std::abs(at.y() - std::round(at.y())));
        const bool onGrid = off.isNull();
        const bool nearGrid = off.x() <= 0.1 && off.y() <= 0.1;
        drawTilesOneByOne(*screen->map, *SinglePlayerSection::singlePlayerAssets,
                          SinglePlayerSection::singlePlayerAssets->getTileMapPath(name));
        const QImage slow = m_run->capture();
        m_run->removeLevel();
        if (QTest::currentTestFailed())
            return;
        const QString reference = m_references.value(name);
        if (!reference.isEmpty() && BattlefieldRun::digest(frame) != reference) {
            keep(frame, name);
            QFAIL(qPrintable(name + QStringLiteral(" differs from the frame drawn before")));
        }
        if (!onGrid)
            qInfo("%s: the camera starts %g, %g px off the pixel grid; the copies not compared",
                  qPrintable(name), off.x(), off.y());
        if (onGrid && copied != frame) {
            keep(copied, name + QStringLiteral("_copied"));
            QFAIL(qPrintable(name + QStringLiteral(": the chunks' copies differ from the chunks drawn")));
        }
        if (!nearGrid) {
            qInfo("%s: too far off the pixel grid to compare with single tiles", qPrintable(name));
            return;
        }
        if (slow != frame) {
            keep(slow, name + QStringLiteral("_slow"));
            QFAIL(qPrintable(name + QStringLiteral(": the tiles drawn one by one differ from the chunks")));
        }
    }

    void cleanupTestCase() { m_run.reset(); }
};

QTEST_MAIN(TestFirstFrames)
#include "tst_firstframes.moc"
