/*
 * Tests MultiplayerChecker on a field built in memory, then runs the whole validator over the
 * multiplayer maps in the assets folder. field() gives a map with no problems, and each row of
 * rules_data() adds objects or a dividing wall and lists the exact messages expected. Those
 * messages name objects by id, and rules() numbers the objects by their place in the list, so the
 * order in which field() adds them matters.
 */
#include "tools/mapvalidator/MapValidator.h"
#include "tools/mapvalidator/MultiplayerChecker.h"

#include <QDir>
#include <QtTest>

namespace {
kf::TmxObject object(const QString& type, double x, double y, double w = 40, double h = 40) {
    kf::TmxObject o;
    o.type = type;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    return o;
}

// A 24 x 12 field walled round, a wall block in the middle; player 1 on the left, player 2 on the
// right, a respawn point each, a coin each side, the exits and two drop points.
kf::TmxMap field(const QList<kf::TmxObject>& extra = {}, bool blockRight = false) {
    // Without the dividing wall the field holds 16 objects, so the first extra one gets id 17.
    // Adding to the base list or reordering it changes the ids in the expected messages.
    kf::TmxMap map;
    map.width = 24;
    map.height = 12;
    map.tileWidth = map.tileHeight = 40;
    kf::TmxObjectGroup g;
    g.objects << object("wall", 0, 0, 960, 40) << object("wall", 0, 440, 960, 40)
              << object("wall", 0, 40, 40, 400) << object("wall", 920, 40, 40, 400)
              << object("wall", 440, 160, 80, 160);
    // Spans y 40 to 440, from the top wall to the bottom one, and so cuts the field in two. It
    // comes before the players, which moves every later id up by one: spawn_2 is 9 without it and
    // 10 with it.
    if (blockRight)
        g.objects << object("wall", 640, 40, 40, 400);
    g.objects << object("player1", 80, 280) << object("player2", 840, 240)
              << object("spawn_1", 160, 400, 20, 20) << object("spawn_2", 800, 80, 20, 20)
              << object("coin", 300, 80) << object("coin", 620, 360) << object("exit1", 60, 60, 80, 80)
              << object("exit2", 820, 340, 80, 80) << object("trophy", 440, 340, 80, 80)
              << object("trophy_spawn", 300, 300, 80, 80) << object("trophy_spawn", 580, 60, 80, 80);
    // Extras go last, so they leave the ids of the base objects alone.
    for (const kf::TmxObject& o : extra)
        g.objects << o;
    map.objectGroups << g;
    return map;
}
} // namespace

class TestMultiplayerChecker : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<kf::TmxObject>>("extra");
        QTest::addColumn<bool>("blockRight");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a good trophy map")
            << "trophy_map_1" << QList<kf::TmxObject>{} << false << QStringList{};
        QTest::newRow("a good coins map")
            << "coins_map_1" << QList<kf::TmxObject>{} << false << QStringList{};
        QTest::newRow("bots and a rule box do nothing in a match")
            << "one_on_one_map_1"
            << QList<kf::TmxObject>{object("enemy_0", 200, 200), object("rulebox", 0, 0, 10, 10)} << false
            << QStringList{"object 17 (enemy_0) does nothing in a match",
                           "object 18 (rulebox) does nothing in a match"};
        // The expected list of this row is not used: rules() recognises the row by its name,
        // removes a drop point and compares with a message of its own.
        QTest::newRow("one drop point is not enough")
            << "trophy_map_1" << QList<kf::TmxObject>{} << false << QStringList{};
        QTest::newRow("a second player 2")
            << "coins_map_1" << QList<kf::TmxObject>{object("player2", 700, 240)} << false
            << QStringList{"a multiplayer map needs exactly one \"player1\" and one \"player2\""};
        // The coin at x 620 and the drop point at x 580 reach under the wall at x 640 but stick
        // out on its left, so only player 2 is cut off from them.
        QTest::newRow("a wall between the halves")
            << "coins_map_1" << QList<kf::TmxObject>{} << true
            << QStringList{"player 1 cannot drive to player 2's start",
                           "player 1 cannot drive to spawn_2 10",
                           "player 1 cannot reach exit2 14",
                           "player 2 cannot drive to player 1's start",
                           "player 2 cannot drive to spawn_1 9",
                           "player 2 cannot reach coin 11",
                           "player 2 cannot reach coin 12",
                           "player 2 cannot reach exit1 13",
                           "player 2 cannot reach trophy 15",
                           "player 2 cannot reach trophy drop point 16",
                           "player 2 cannot reach trophy drop point 17"};
        // The coin starts at (130, 230) and the player's box ends at x 120 and begins at y 280, a
        // gap of 10 on both axes that must still count as touching.
        QTest::newRow("a start on a coin") << "coins_map_1" << QList<kf::TmxObject>{object("coin", 130, 230)}
                                           << false << QStringList{"player 1's start touches coin 17"};
    }
    void rules() {
        QFETCH(QString, name);
        QFETCH(QList<kf::TmxObject>, extra);
        QFETCH(bool, blockRight);
        QFETCH(QStringList, expected);
        kf::TmxMap map = field(extra, blockRight);
        // Numbered from 1 in list order, as the expected messages assume.
        for (int i = 0; i < map.objectGroups[0].objects.size(); ++i)
            map.objectGroups[0].objects[i].id = i + 1;
        if (QByteArray(QTest::currentDataTag()) == "one drop point is not enough") {
            auto& objects = map.objectGroups[0].objects;
            // No extras are added in this row, so the last object is the second trophy_spawn.
            objects.removeLast();
            QCOMPARE(MultiplayerChecker::check(map, name),
                     QStringList{"a trophy map needs at least two \"trophy_spawn\" points"});
            return;
        }
        QCOMPARE(MultiplayerChecker::check(map, name), expected);
    }

    // The field itself accounts for 5 of the 65 pickups and the loop adds 60. The limit applies to
    // trophy maps, so the same objects under a coins name must not bring up the message.
    void headroomForDroppedTrophies() {
        kf::TmxMap map = field();
        for (int i = 0; i < 60; ++i)
            map.objectGroups[0].objects << object("coin", 600, 80);
        // Looks for this one message among the others, since coins stacked on one spot might cause
        // more.
        QVERIFY(MultiplayerChecker::check(map, "trophy_map_1")
                    .contains("65 pickups leave fewer than 200 pickup indexes for dropped trophies"));
        // Joined into one string, because contains() on a list would match whole messages only.
        QVERIFY(!MultiplayerChecker::check(map, "coins_map_1").join('|').contains("indexes"));
    }

    void shippedMultiplayerMaps() {
        const QDir maps(QStringLiteral(KF_SOURCE_DIR "/assets/maps"));
        int checked = 0;
        for (const char* kind : {"coins_map_", "trophy_map_", "one_on_one_map_"})
            for (int n = 1; n <= 2; ++n) {
                const QString file = maps.filePath(QString::fromLatin1(kind) + QString::number(n) + ".tmx");
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
                const QStringList errors = MapValidator::validateFile(file);
                QVERIFY2(errors.isEmpty(), qPrintable(file + ": " + errors.join("; ")));
                ++checked;
            }
        // Three kinds with two maps each; the count shows that the loops really ran.
        QCOMPARE(checked, 6);
    }
};

QTEST_MAIN(TestMultiplayerChecker)
#include "tst_multiplayerchecker.moc"
