/*
 * Runs the real chain from asset folders to a drawn frame: load the atlases and maps, hand them to
 * Root, build the practice map on its own asset, step it and render the stage into a picture. The
 * store has to be filled and set before the map is created, because the constructor is given no
 * path here.
 */
#include "MapTestKit.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/tmx/TileLayerView.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"

#include <QtTest>

// The shipped practice map built from the built assets, drawn headless to
// KF_BINARY_DIR/screenshots/practice_map.png for looking at.
class TestPracticeMap : public QObject {
    Q_OBJECT
private slots:
    void buildsAndDraws() {
        loadMapData();
        kf::AssetManager::setAssetsRoot(KF_ASSETS_DIR);
        kf::AssetManager store;
        store.enqueue("singleplayercontent");
        store.enqueue("maps");
        // The spy is connected before loading starts. The signal has to arrive through the event
        // loop, since wait() counts what is emitted while it runs.
        QSignalSpy done(&store, &kf::AssetManager::completed);
        store.loadQueue();
        QVERIFY(done.wait(20000));
        Root::setAssets(&store);
        GameData::CURRENT_MATCH_TYPE = 2;
        GameData::currentMapNumber = 5;

        // Declared after the store, so it is destroyed before it, and what hangs on the stage goes
        // before the textures it uses.
        kf::Stage stage;
        auto* map = new GameMap();
        QVERIFY2(map->buildError().isEmpty(), qPrintable(map->buildError()));
        QCOMPARE(GameData::MAP_WIDTH, 1280.0);
        QCOMPARE(GameData::MAP_HEIGHT, 720.0);
        QVERIFY(!map->crates.at(0)->crateImage()->texture().isNull());
        QVERIFY(!map->collectibles.value(0)->img()->texture().isNull());
        // Bottom to top: the tile layer painted into chunk pictures, the animation layer, the pickups.
        auto* ground = qobject_cast<kf::TileLayerView*>(map->getChildAt(0));
        QVERIFY(ground);
        QCOMPARE(ground->pixelSize(), QSize(1280, 720));
        QVERIFY(ground->numChunks() > 0 && ground->numChunks() <= 6);
        QCOMPARE(map->getChildAt(1), map->animationLayer());
        QCOMPARE(map->getChildAt(2), map->collectiblesBatch());
        stage.addChild(map);
        runFrames(*map, 30);
        map->updateCollectiblesQB();
        QCOMPARE(map->collectiblesBatch()->numQuads(), 2 * int(GameData::numOfCollectibles));
        const QImage frame = stage.renderToImage(QSize(1280, 720));
        // Saving an image does not create missing directories.
        QDir().mkpath(KF_BINARY_DIR "/screenshots");
        QVERIFY(frame.save(KF_BINARY_DIR "/screenshots/practice_map.png"));
        map->disposeMap();
        QCOMPARE(ground->numChunks(), 0); // the tile pictures are freed with the map
        // The store is a local object, so the static pointer must not outlast it.
        Root::setAssets(nullptr);
    }
};

QTEST_MAIN(TestPracticeMap)
#include "tst_practicemap.moc"
