/*
 * Tests LevelChecker on rule strings and on a small level built in memory. level() makes a sound
 * map by default, and its two parameters each bring in one kind of problem: a coin out of reach or
 * too short a clock. The tests pass the map and its rule box to check() and compare the messages.
 */
#include "tools/mapvalidator/LevelChecker.h"

#include <QtTest>

namespace {
kf::TmxObject object(const QString& type, double x, double y, double w, double h) {
    kf::TmxObject o;
    o.type = type;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    return o;
}

// A 16 x 8 field walled round, split by a wall at column 8 with a gate in it; the start on the
// left, a coin and the exit on the left too, a chip behind the gate.
kf::TmxMap level(bool coinBehindGate, int gametime) {
    // The field is 640 x 320 units. At x 320 the wall covers y 40 to 120 and the gate y 120 to
    // 280, so together they close the gap between the top and bottom walls. A coin at x 480 is
    // therefore behind the gate, one at x 200 is not.
    kf::TmxMap map;
    map.width = 16;
    map.height = 8;
    map.tileWidth = map.tileHeight = 40;
    kf::TmxObjectGroup g;
    g.objects << object("player1", 60, 180, 40, 40) << object("wall", 0, 0, 640, 40)
              << object("wall", 0, 280, 640, 40) << object("wall", 0, 40, 40, 240) << object("wall", 600, 40, 40, 240)
              << object("wall", 320, 40, 40, 80) << object("gate", 320, 120, 40, 160)
              << object("coin", coinBehindGate ? 480 : 200, 80, 40, 40) << object("exit1", 240, 200, 40, 40)
              << object("aichip", 520, 200, 40, 40);
    kf::TmxObject box = object("rulebox", 0, 0, 20, 20);
    const QList<QPair<QString, QString>> props = {
        {"levelcompletion", "7"}, {"1starstring", "7"}, {"2starstring", "72*"}, {"3starstring", "72*b*"},
        {"gametime", QString::number(gametime)}, {"primaryObjTime", "20"}, {"obj_1", "7"}, {"obj_2", "2"},
        {"obj_3", "b"}, {"label1star", "Exit"}, {"label2star", "Coins"}, {"label3star", "Fast"}};
    for (const auto& p : props)
        box.properties.set({p.first, "string", p.second});
    // The rule box must stay the last object, because the tests fetch it with objects.last().
    g.objects << box;
    map.objectGroups << g;
    return map;
}
} // namespace

class TestLevelChecker : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("problem");
        QTest::newRow("one id") << "7" << "";
        QTest::newRow("and") << "72*" << "";
        // Rules are postfix: 1 and 2 are joined by "+" into one value, 7 is added, and "*" joins
        // the two, leaving one.
        QTest::newRow("or then and") << "12+7*" << "";
        QTest::newRow("empty") << "" << "is empty";
        QTest::newRow("operator first") << "*7" << "has \"*\" without two values before it";
        // Two ids and no operator leave both values standing.
        QTest::newRow("two values left") << "72" << "leaves 2 values instead of one";
        QTest::newRow("unlisted id") << "75*" << "names \"5\", which is not a listed objective";
        QTest::newRow("separator") << "7,2" << "names \",\", which is not a listed objective";
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QString, problem);
        // Only 1, 2 and 7 are listed here, which is why "5" and "," are refused.
        QCOMPARE(LevelChecker::ruleProblem(rule, {'1', '2', '7'}), problem);
    }

    // The chip is behind the gate in this level too, and that must not be reported.
    void soundLevelPasses() { QCOMPARE(LevelChecker::check(level(false, 120), level(false, 120).objectGroups[0].objects.last()), QStringList()); }

    void objectiveBehindGateIsReported() {
        const kf::TmxMap map = level(true, 120);
        const QStringList errors = LevelChecker::check(map, map.objectGroups[0].objects.last());
        QCOMPARE(errors, QStringList{"the coin at (480, 80) cannot be reached from the start while the gates are shut"});
    }

    void shortClockIsReported() {
        const kf::TmxMap map = level(false, 5);
        const QStringList errors = LevelChecker::check(map, map.objectGroups[0].objects.last());
        // The level's primaryObjTime of 20 exceeds the 5 s given here.
        QCOMPARE(errors.size(), 2); // primaryObjTime above gametime, and the clock short of the drive
        QVERIFY(errors.last().startsWith("\"gametime\" 5 s is short of the"));
    }
};

QTEST_MAIN(TestLevelChecker)
#include "tst_levelchecker.moc"
