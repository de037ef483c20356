/*
 * Loads the map data and the textures once, then takes the levels one data row at a time, and
 * finally reads all the map sources again to see what they use between them. A level is looked at
 * in two ways: its .tmx source goes to the validator and the reader, while GameMap builds the
 * playable form. GameMap's constructor takes no arguments, so the asset store in Root and the
 * match type and map number in GameData have to be set before it runs.
 */
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/tmx/TmxReader.h"
#include "game/core/Root.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/enemydata/PatrollingBotData.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/map/Gate.h"
#include "tools/mapvalidator/MapValidator.h"

#include <QDomDocument>
#include <QPainter>
#include <QtTest>

// The twenty shipped infiltration levels: each builds through GameMap from the built assets and
// passes the map validator; together they use every objective and every pickup of single play,
// and each is drawn headless to KF_BINARY_DIR/screenshots/levels/ (bots and the start marked,
// since the world screen and not the map builds them) for docs/levels.md.
class TestLevels : public QObject {
    Q_OBJECT
    static constexpr int kLevels = 20;
    // Made once for all the levels and owned by this class; Root only gets the pointer.
    kf::AssetManager* m_store = nullptr;

    // Path of a level in the source tree: n = 7 gives singleplayer_map_7.tmx. KF_SOURCE_DIR is a
    // string literal joined on at compile time.
    static QString source(int n) {
        return QStringLiteral(KF_SOURCE_DIR "/assets/maps/singleplayer_map_%1.tmx").arg(n);
    }

private slots:
    // A failed QVERIFY in this slot makes QtTest skip the tests, so no level is built on
    // half-loaded assets.
    void initTestCase() {
        QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/MapData.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&f));
        DataFiles::readMapData(doc);
        kf::AssetManager::setAssetsRoot(KF_ASSETS_DIR);
        m_store = new kf::AssetManager();
        m_store->enqueue("singleplayercontent");
        m_store->enqueue("maps");
        // The spy is connected before the queue starts, and wait then runs the event loop until
        // the completed signal comes or 20 s have passed.
        QSignalSpy done(m_store, &kf::AssetManager::completed);
        m_store->loadQueue();
        QVERIFY(done.wait(20000));
        Root::setAssets(m_store);
        GameData::CURRENT_MATCH_TYPE = 4;
        QDir().mkpath(KF_BINARY_DIR "/screenshots/levels");
    }
    void cleanupTestCase() {
        // Root lets go of the store before it is deleted, so that it does not keep a pointer to
        // freed memory.
        Root::setAssets(nullptr);
        delete m_store;
    }

    void eachLevel_data() {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= kLevels; ++n)
            QTest::newRow(qPrintable(QString("level %1").arg(n))) << n;
    }
    // Validates, builds, steps, draws and marks one level. The stage is local and declared before
    // the map, so it is still there when the map is disposed and deleted at the end.
    void eachLevel() {
        QFETCH(int, n);
        // An empty list of messages means that the source passed.
        QCOMPARE(MapValidator::validateFile(source(n)), QStringList());
        GameData::currentMapNumber = quint32(n);
        kf::Stage stage;
        auto* map = new GameMap();
        QVERIFY2(map->buildError().isEmpty(), qPrintable(map->buildError()));
        // No level is smaller than the 1280 x 720 view, so the scale worked out below is at most
        // 1.
        QVERIFY(GameData::MAP_WIDTH >= 1280 && GameData::MAP_HEIGHT >= 720);
        QVERIFY(map->gameTime > 0);
        QVERIFY(!map->gameRuleString.isEmpty() && !map->gameRuleStrForThreeStar.isEmpty());
        // A missing entry would give a null pointer, so this check has to come before the next
        // line calls through it.
        QVERIFY(map->collectibles.value(qint32(GameData::indexOfExit1)));
        QCOMPARE(map->collectibles.value(qint32(GameData::indexOfExit1))->collectibleType(), QString("exit1"));
        QVERIFY(GameData::singlePlayerObjectives.value("labels").toMap().size() == 3);

        // Drawn at most 1280 x 720, the bots and the start marked on top.
        const double w = GameData::MAP_WIDTH, h = GameData::MAP_HEIGHT;
        // The smaller ratio fits both sides. A map of 2560 x 720 gives min(0.5, 1) = 0.5 and is
        // drawn as 1280 x 360.
        const double scale = qMin(1280 / w, 720 / h);
        map->setScale(scale);
        stage.addChild(map);
        // Half a second in 30 steps of 1/60 s. The map's space and the animations are moved on by
        // the same step, so they stay together in the picture.
        for (int i = 0; i < 30; ++i) {
            map->updateSpace(1.0 / 60);
            kf::Juggler::main().advanceTime(1.0 / 60);
        }
        map->updateCollectiblesQB();
        // Cuts off the part of the stage that the scaled map does not cover, which is there when
        // the map's shape differs from the stage's.
        QImage frame = stage.renderToImage().copy(0, 0, int(w * scale), int(h * scale));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        // With the map's own scale on the painter, positions and radii below can stay in map
        // points: at 0.5, x = 1000 lands on pixel 500.
        p.scale(scale, scale);
        for (const auto& bot : map->enemiesData) {
            const double r = bot->collisionArea.width() / 2;
            // A patrolling bot also gets its route, a dashed line through its check points, and
            // another fill colour than the rest.
            if (auto* patrol = dynamic_cast<PatrollingBotData*>(bot.get())) {
                p.setPen(QPen(QColor(0xA9, 0x07, 0x07), 6, Qt::DashLine));
                p.drawPolyline(QPolygonF(QVector<QPointF>(patrol->checkPoints.begin(), patrol->checkPoints.end())));
                p.setBrush(QColor(0xE0, 0x8A, 0x1E));
            } else {
                p.setBrush(QColor(0xA9, 0x07, 0x07));
            }
            // Set after the branch, because the route is drawn with a dashed pen of its own and
            // the outline has to replace it.
            p.setPen(QPen(Qt::black, 3));
            p.drawEllipse(bot->pos, r, r);
        }
        p.setBrush(QColor(0x24, 0x37, 0xAA));
        p.drawEllipse(QPointF(map->playerX, map->playerY), 40, 40);
        // Painting has to end before the picture is read for scaling and saving.
        p.end();
        // The number is padded to two digits, so level 7 becomes level_07.png and the files sort
        // in level order.
        QVERIFY(frame.scaledToWidth(320, Qt::SmoothTransformation)
                    .save(QString(KF_BINARY_DIR "/screenshots/levels/level_%1.png").arg(n, 2, 10, QChar('0'))));
        map->disposeMap();
        delete map;
    }

    // Across the campaign every objective of the rules and every pickup of single play shows up.
    void campaignCoversEverything() {
        QSet<QString> ids, types;
        for (int n = 1; n <= kLevels; ++n) {
            // Only the types and properties of the objects matter here, so the source is read
            // without building the level.
            const kf::TmxReadResult read = kf::TmxReader::readFile(source(n));
            QVERIFY(read.ok());
            for (const kf::TmxObjectGroup& g : read.map.objectGroups)
                for (const kf::TmxObject& o : g.objects) {
                    types.insert(o.type);
                    // Objective ids are the values of the rulebox properties whose names start
                    // with "obj_"; such names on other objects do not count.
                    for (const kf::TmxProperty& prop : o.properties.all())
                        if (o.type == "rulebox" && prop.name.startsWith("obj_"))
                            ids.insert(prop.value.toString());
                }
        }
        // Each objective id is a single character, 0 to 9 and then a and b, twelve in all.
        for (const QChar id : QStringLiteral("0123456789ab"))
            QVERIFY2(ids.contains(id), qPrintable(QString("objective %1 is in no level").arg(id)));
        // The type names as the maps write them. One level using a type is enough, and a failure
        // names the type that none of them has.
        for (const char* type : {"coin", "freeze", "mystrybox", "shield", "teleport", "trophy", "bulletdamage",
                                    "tankspeed", "health", "aichip", "exit1", "checkpoint", "crate", "gate",
                                    "enemy_0", "enemy_1", "anim_wheel_1", "anim_big_half_wheel_1",
                                    "anim_big_half_fan_1", "anim_small_square_fan_1", "anim_big_square_fan_1"})
            QVERIFY2(types.contains(type), qPrintable(QString(type) + " is in no level"));
    }
};

QTEST_MAIN(TestLevels)
#include "tst_levels.moc"
