#include "MapTestKit.h"

#include "engine/anim/Juggler.h"
#include "engine/display/QuadBatch.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/enemydata/PatrollingBotData.h"
#include "game/events/GamePlayEvent.h"
#include "game/objects/AnimObject.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/Gate.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs init() before each test function and again before each row of a table. A slot is
// paired with its table by the "_data" suffix alone, so renaming one of the two leaves QFETCH
// without a column to read.
class TestGameMap : public QObject {
    Q_OBJECT
private slots:
    // GameData outlives a test, so the values that rows change are put back here. The three lives
    // matter to ruleBox(), which expects to find 3 again after building a map whose rule box says
    // nothing about them.
    void init() {
        loadMapData();
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        GameData::totalSinglePlayerLives = 3;
        GameData::playerProfile.reset();
    }

    void fileNames_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("coins") << 0 << 3 << "coins_map_3";
        QTest::newRow("trophy") << 1 << 2 << "trophy_map_2";
        QTest::newRow("practice ignores number") << 2 << 9 << "practice_map";
        QTest::newRow("infiltration") << 4 << 7 << "singleplayer_map_7";
        QTest::newRow("one on one") << 5 << 1 << "one_on_one_map_1";
        QTest::newRow("unknown") << 3 << 1 << "";
    }
    void fileNames() {
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(QString, name);
        // Called on the class without building a map. The number comes from the argument and not
        // from GameData::currentMapNumber, which init() left at 1: type 4 with 7 gives
        // "singleplayer_map_7", while type 2 drops the 9.
        QCOMPARE(GameMap::mapAssetName(type, quint32(number)), name);
    }

    void fieldsStartsAndSpawns_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<int>("trophySpawns");
        QTest::newRow("infiltration") << 4 << 0;
        QTest::newRow("coins") << 0 << 0;
        QTest::newRow("one on one") << 5 << 0;
        QTest::newRow("trophy") << 1 << 1;
    }
    void fieldsStartsAndSpawns() {
        QFETCH(int, matchType);
        QFETCH(int, trophySpawns);
        GameData::CURRENT_MATCH_TYPE = matchType;
        // Two stale points stand in the list before the build. A constructor that left them would
        // give 2 and one that appended would give 3 in the trophy row, so the expected 0 and 1
        // show that the list is replaced.
        GameData::trophySpawnPoints = {QPointF(1, 1), QPointF(2, 2)};
        GameMap map(fixture("objects.tmx"));
        QVERIFY2(map.buildError().isEmpty(), qPrintable(map.buildError()));
        QCOMPARE(GameData::MAP_WIDTH, 800.0);
        QCOMPARE(GameData::MAP_HEIGHT, 600.0);
        // The later player1 replaces the earlier; player1 is offset, player2 is not.
        QCOMPARE(QPointF(map.playerX, map.playerY), QPointF(160, 480));
        QCOMPARE(QPointF(map.oppX, map.oppY), QPointF(100, 500));
        // The parentheses around the braced list keep its commas from being taken as separators
        // between the macro's arguments.
        QCOMPARE(GameData::player1SpawnPoints, (QList<QPointF>{QPointF(10, 20), QPointF(30, 40)}));
        QCOMPARE(GameData::player2SpawnPoints, (QList<QPointF>{QPointF(50, 60)}));
        QCOMPARE(GameData::trophySpawnPoints.size(), trophySpawns);
        QCOMPARE(GameData::totalCheckPoints, 2u);
        QCOMPARE(GameData::numOfCollectibles, 0u);
    }

    void botRecords() {
        GameMap map(fixture("objects.tmx"));
        // Patrol points of one route are folded into a single record, so three patrol points and
        // two turrets give 3 records and not 5. The route's points end up in checkPoints, in route
        // order.
        QCOMPARE(int(map.enemiesData.size()), 3); // one patrolling bot, two turrets
        // The list holds base class pointers. For a record of another type the cast gives null,
        // and QVERIFY then returns from the test before the fields below are read through it.
        auto* patrol = dynamic_cast<PatrollingBotData*>(map.enemiesData[0].get());
        QVERIFY(patrol);
        QCOMPARE(patrol->id, 4);
        QCOMPARE(patrol->type, QString("enemy_1"));
        QCOMPARE(patrol->checkPoints, (QList<QPointF>{QPointF(200, 200), QPointF(320, 230), QPointF(410, 310)}));
        QCOMPARE(patrol->speedOfMovement, 3.0);
        QCOMPARE(patrol->mass, 30.0);
        QCOMPARE(patrol->health, 50.0); // the later objects' other properties are ignored
        QCOMPARE(patrol->damageRadius, 200.0);
        // The area keeps the corner of the route's first point, (200, 200), with a size of 40 by
        // 40; the later points add to the route without moving or widening it.
        QCOMPARE(patrol->collisionArea, QRectF(200, 200, 40, 40));
        QCOMPARE(map.enemiesData[1]->type, QString("enemy_0"));
        QCOMPARE(map.enemiesData[1]->pos, QPointF(400, 100));
        QCOMPARE(map.enemiesData[2]->type, QString("enemy_0"));
        QVERIFY(qIsNaN(map.enemiesData[2]->health)); // missing numbers are not numbers
    }

    // A further patrol point without a mass keeps the route's mass; one with a mass replaces it.
    void patrolPointWithoutMassKeepsTheMass_data() {
        QTest::addColumn<QString>("secondMass");
        QTest::addColumn<QString>("thirdMass");
        QTest::addColumn<double>("expected");
        QTest::newRow("none later") << QString() << QString() << 10.0;
        // The first point has mass 10 in each row. Here the masses read 10, 20, absent, which
        // leaves 20; in the next row they read 10, absent, 30, which leaves 30. Storing the absent
        // value as if it were a mass would fail this row and the one before it.
        QTest::newRow("set, then none") << QString("20") << QString() << 20.0;
        QTest::newRow("none, then set") << QString() << QString("30") << 30.0;
    }
    void patrolPointWithoutMassKeepsTheMass() {
        QFETCH(QString, secondMass);
        QFETCH(QString, thirdMass);
        QFETCH(double, expected);
        // An empty mass leaves the whole property element out instead of writing an empty value,
        // since a missing property is the case under test. The enemyID is 1 for all three points,
        // which makes them one route and explains the single record expected below.
        auto point = [](int id, int x, const QString& mass) {
            const QString m = mass.isEmpty() ? QString() : QStringLiteral("<property name=\"mass\" value=\"%1\"/>").arg(mass);
            return QStringLiteral("<object id=\"%1\" type=\"enemy_1\" x=\"%2\" y=\"100\" width=\"40\" height=\"40\">"
                                  "<properties><property name=\"enemyID\" value=\"1\"/>%3</properties></object>\n")
                .arg(id)
                .arg(x)
                .arg(m);
        };
        // The directory is deleted with its content when this object goes out of scope, so it has
        // to live until the map has been read from it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("patrol.tmx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"10\" "
                               "height=\"10\" tilewidth=\"40\" tileheight=\"40\"><objectgroup id=\"1\" name=\"o\">\n%1%2%3"
                               "</objectgroup></map>\n")
                    .arg(point(1, 100, QStringLiteral("10")), point(2, 200, secondMass), point(3, 300, thirdMass))
                    .toUtf8());
        // Closing flushes the buffered text to disk. The map opens the path by itself and could
        // otherwise find a file that is cut short or empty.
        f.close();
        GameMap map(path);
        QCOMPARE(int(map.enemiesData.size()), 1);
        auto* patrol = dynamic_cast<PatrollingBotData*>(map.enemiesData[0].get());
        QVERIFY(patrol);
        QCOMPARE(patrol->checkPoints.size(), 3);
        QCOMPARE(patrol->mass, expected);
    }

    void ruleBox() {
        GameMap map(fixture("objects.tmx"));
        QCOMPARE(map.gameRuleString, QString("a"));
        QCOMPARE(map.gameRuleStrForOneStar, QString("b"));
        QCOMPARE(map.gameRuleStrForThreeStar, QString("d"));
        QCOMPARE(map.gameTime, 120u);
        QCOMPARE(map.primaryObjectiveTime, 60u);
        // The objectives are a map nested in a QVariant. If the key were missing, toMap() would
        // give an empty map and the size check would fail before the entries are looked at.
        const QVariantMap objectives = GameData::singlePlayerObjectives["objectives"].toMap();
        QCOMPARE(objectives.size(), 3);
        QCOMPARE(objectives["1"].toString(), QString("1"));
        QCOMPARE(objectives["2"].toString(), QString("7"));
        // Keys are texts and keep the number they were given: "10" is simply the third entry
        // beside "1" and "2", and nothing is filled in for 3 to 9.
        QCOMPARE(objectives["10"].toString(), QString("3"));
        QCOMPARE(GameData::singlePlayerObjectives["labels"].toMap()["label2star"].toString(), QString("L2"));
        // No "playerLives": the lives stay as they were.
        QCOMPARE(GameData::totalSinglePlayerLives, 3.0);
    }

    // The flag's clip stands at (1000, 600) while the area that senses the tank begins 40 further
    // right and down, at (1040, 640). Checking the clip's place alone would not notice a lost
    // offset, so a tank is moved to both sides of that corner.
    void checkpointSensorIsOffset() {
        GameMap map(fixture("objects.tmx"));
        AnimObject* flag = map.animObjects().at(0);
        QCOMPARE(flag->objectType(), QString("checkpoint"));
        QCOMPARE(QPointF(flag->animClip()->x(), flag->animClip()->y()), QPointF(1000, 600));
        StandInTank tank(map, QPointF(0, 0));
        // A tank whose rim reaches just inside (1040, 640) touches it; one just outside does not.
        QSignalSpy none(this, &QObject::destroyed);
        int reached = 0;
        map.addEventListener(GamePlayEvent::CHECKPOINT_REACHED, [&](kf::Event&) { ++reached; });
        // The sum gives x = 998, so the tank's centre is 42 to the left of the corner at 1040 and
        // level with it. The next position, (1080, 680), puts the centre 40 past the corner on
        // both axes.
        tank.moveTo(QPointF(1000 - 45 + 40 + 3, 640));
        runFrames(map, 3);
        QCOMPARE(reached, 0);
        tank.moveTo(QPointF(1080, 680));
        runFrames(map, 3);
        QCOMPARE(reached, 1);
        // Leaving and coming back reaches nothing more; the shrink played once.
        tank.moveTo(QPointF(0, 0));
        runFrames(map, 3);
        tank.moveTo(QPointF(1080, 680));
        // Thirty frames instead of three, because the flag's clip is hidden at the end of its
        // shrink and visible() is read below.
        runFrames(map, 30);
        QCOMPARE(reached, 1);
        QVERIFY(flag->isCollected());
        QVERIFY(!flag->animClip()->visible());
    }

    void pickupsIndexedAndBatched() {
        GameMap map(fixture("arena.tmx"));
        QCOMPARE(GameData::numOfCollectibles, 9u);
        // The key in the collectibles map and the id in the pickup's collision rect have to be the
        // same number, 0 to 8 here, because a contact yields the rect and the id leads back to the
        // pickup.
        for (qint32 i = 0; i < 9; ++i)
            QCOMPARE(map.collectibles.value(i)->collisionRect().id, i);
        QCOMPARE(map.collectibles.value(0)->collectibleType(), QString("coin"));
        QCOMPARE(QPointF(map.collectibles.value(0)->x(), map.collectibles.value(0)->y()), QPointF(200, 300));
        QCOMPARE(GameData::indexOfExit1, 4u);
        QCOMPARE(GameData::indexOfExit2, 5u);
        map.updateCollectiblesQB();
        // A visible pickup fills two quads, so 9 pickups give 18. Hiding one and refilling the
        // batch drops both of its quads, which leaves 16.
        QCOMPARE(map.collectiblesBatch()->numQuads(), 18);
        map.collectibles.value(3)->setIsVisible(false);
        map.updateCollectiblesQB();
        QCOMPARE(map.collectiblesBatch()->numQuads(), 16);
    }

    void trophyMatchHidesExits() {
        // Set ahead of the constructor, because the exits are hidden while the map is being built.
        GameData::CURRENT_MATCH_TYPE = 1;
        GameMap map(fixture("arena.tmx"));
        QVERIFY(!map.collectibles.value(qint32(GameData::indexOfExit1))->isVisible());
        QVERIFY(!map.collectibles.value(qint32(GameData::indexOfExit2))->isVisible());
    }

    void practiceFreezeAndHealthNeverReturn_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<double>("freezeRespawn");
        // A spawning time of -1 marks a pickup that does not come back. The shield keeps its 30
        // seconds in both rows, which shows that practice changes the freeze and the health but
        // not the pickups as a whole.
        QTest::newRow("practice") << 2 << -1.0;
        QTest::newRow("infiltration") << 4 << 30.0;
    }
    void practiceFreezeAndHealthNeverReturn() {
        QFETCH(int, matchType);
        QFETCH(double, freezeRespawn);
        GameData::CURRENT_MATCH_TYPE = matchType;
        GameMap map(fixture("arena.tmx"));
        QCOMPARE(map.collectibles.value(2)->spawningTime(), freezeRespawn); // freeze
        QCOMPARE(map.collectibles.value(3)->spawningTime(), freezeRespawn); // health
        QCOMPARE(map.collectibles.value(1)->spawningTime(), 30.0);          // shield
    }

    void aiChipOfAWonLevel_data() {
        QTest::addColumn<int>("stars");
        QTest::addColumn<bool>("hasChip");
        QTest::newRow("three stars") << 3 << false;
        QTest::newRow("two stars") << 2 << true;
    }
    void aiChipOfAWonLevel() {
        QFETCH(int, stars);
        QFETCH(bool, hasChip);
        GameData::currentMapNumber = 3;
        GameData::playerProfile = std::make_unique<UserProfile>();
        // The list starts with level 1, so the third entry belongs to map number 3, set above. The
        // first two entries are 3 in both rows; reading the wrong level would therefore leave the
        // chip out in the "two stars" row as well.
        GameData::playerProfile->setSinglePlayerLevels({3, 3, quint32(stars)});
        GameMap map(fixture("arena.tmx"));
        bool found = false;
        for (Collectible* c : map.collectibles)
            found = found || c->collectibleType() == "aichip";
        QCOMPARE(found, hasChip);
        // The chip left out is not counted either, so the total falls from 9 to 8 instead of
        // keeping a hole.
        QCOMPARE(GameData::numOfCollectibles, hasChip ? 9u : 8u);
    }

    void disposalStopsEverything() {
        Root root;
        Root::setRoot(&root);
        GameData::CURRENT_MATCH_TYPE = 4;
        // Created with new because the map has to be disposed, checked and then deleted at chosen
        // moments, not at the end of the scope.
        auto* map = new GameMap(fixture("arena.tmx"));
        StandInTank tank(*map, QPointF(200, 300));
        runFrames(*map, 3);
        Collectible* coin = map->collectibles.value(0);
        QVERIFY(!coin->collisionRect().isCollidable);
        // The shield is taken and would come back in 30 s; the gates are closed.
        tank.moveTo(QPointF(320, 300));
        runFrames(*map, 3);
        // A QPointer turns null when its object is destroyed, so it can be asked after the
        // disposal whether the pickup still exists; a plain pointer would dangle.
        QPointer<Collectible> shield = map->collectibles.value(1);
        QVERIFY(!shield->collisionRect().isCollidable);
        QPointer<Gate> gate = map->gates.at(0);
        const int before = kf::Juggler::main().count();
        // Makes sure that something was running before the disposal. Without it the final count of
        // 0 would also pass on a juggler that had been idle throughout.
        QVERIFY(before > 0);
        map->disposeMap();
        QCOMPARE(GameData::numOfCollectibles, 0u);
        QCOMPARE(GameData::MAP_WIDTH, 0.0);
        QVERIFY(map->collectibles.isEmpty());
        GamePlayEvent open(GamePlayEvent::OPEN_AI_GATES);
        root.dispatchEvent(open); // reaches no gate of the old map
        // Forty seconds are more than the shield's 30, so a respawn call left behind in the
        // juggler would come due here and act on the old map.
        kf::Juggler::main().advanceTime(40);
        // Deletions asked for with deleteLater() wait for an event loop, which is not running
        // inside a test function. Sending the deferred events by hand carries them out before the
        // QPointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shield.isNull());
        QVERIFY(gate.isNull());
        QCOMPARE(kf::Juggler::main().count(), 0);
        delete map;
        // The root is a local object, so the static pointer to it is cleared before it goes out of
        // scope.
        Root::setRoot(nullptr);
    }
};

// The macro supplies main(). The class is declared in a .cpp file, so the moc output included
// after it provides the meta-object through which Qt Test finds the slots.
QTEST_MAIN(TestGameMap)
#include "tst_gamemap.moc"
