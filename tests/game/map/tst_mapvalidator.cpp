/*
 * Checks the complaints MapValidator::validate() returns for a map and the name it is to be
 * shipped under. The name picks the rules: the same arena is asked for "player2" as a coins map,
 * for trophy spawns as well as a trophy map, and for a rule box as a single player level. Some
 * maps are read from fixtures, others are put together in memory where a single flaw is easier to
 * build by hand.
 */
#include "MapTestKit.h"

#include "engine/tmx/TmxReader.h"
#include "tools/mapvalidator/MapValidator.h"

#include <QtTest>

class TestMapValidator : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("asName");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("closed arena as coins map")
            << "arena.tmx" << "coins_map_1" << QStringList{"no \"player2\" object"};
        QTest::newRow("trophy map without spawns")
            << "arena.tmx" << "trophy_map_1"
            << QStringList{"no \"player2\" object", "a trophy map needs \"trophy_spawn\" points"};
        QTest::newRow("open field, pickup outside")
            << "open_field.tmx" << "one_on_one_map_1"
            << QStringList{"object 5 (coin) at (500, 100) lies outside the map", "no \"player2\" object",
                           "the walls leave the field open: a tank can drive off the map"};
        QTest::newRow("level without a complete rule box")
            << "arena.tmx" << "singleplayer_map_1" << QStringList{"no \"rulebox\" object"};
    }
    void rules() {
        QFETCH(QString, file);
        QFETCH(QString, asName);
        QFETCH(QStringList, expected);
        const kf::TmxReadResult read = kf::TmxReader::readFile(fixture(file));
        QVERIFY(read.ok());
        // The whole list is compared, so an extra complaint or a different order fails as well as
        // a missing one.
        QCOMPARE(MapValidator::validate(read.map, asName), expected);
    }

    void missingPlayerAndRuleProperties() {
        kf::TmxMap map;
        map.width = map.height = 4;
        map.tileWidth = map.tileHeight = 40;
        kf::TmxObject box;
        box.type = "rulebox";
        box.width = box.height = 10;
        box.properties.set({"gametime", "int", 60});
        map.objectGroups.append(kf::TmxObjectGroup{});
        // The object is copied into the group, so it has to be complete by now; properties set on
        // box afterwards would not reach the map.
        map.objectGroups[0].objects.append(box);
        const QStringList errors = MapValidator::validate(map, "practice_map");
        QVERIFY(errors.contains("no \"player1\" object"));
        // Just single entries are looked for, so complaints about other missing properties do not
        // disturb the test.
        QVERIFY(errors.contains("the rule box lacks \"levelcompletion\""));
        QVERIFY(!errors.contains("the rule box lacks \"gametime\""));
    }

    void tooManyPickups() {
        kf::TmxMap map;
        map.width = map.height = 100;
        map.tileWidth = map.tileHeight = 40;
        map.objectGroups.append(kf::TmxObjectGroup{});
        // One-byte indices run from 0 to 255, so 257 pickups are one too many. Rows of 90 at a
        // spacing of 40 end at x = 3560, inside the 4000 wide map, which keeps the complaint about
        // objects outside the map out of play.
        for (int i = 0; i < 257; ++i) {
            kf::TmxObject coin;
            coin.type = "coin";
            coin.x = 40 * (i % 90);
            coin.y = 40 * (i / 90);
            map.objectGroups[0].objects.append(coin);
        }
        QVERIFY(MapValidator::validate(map, "coins_map_1").contains(
            "257 pickups do not fit the one-byte pickup index (at most 256)"));
    }
};

QTEST_MAIN(TestMapValidator)
#include "tst_mapvalidator.moc"
