/*
 * Tests the physics Space by building small scenes, stepping them and checking which bodies met,
 * where they ended up and how fast they move. Bodies come from make(), which turns a named entry
 * of the archetype table into a filtered and tagged body, from movingBox(), or are built by hand.
 * Listeners are added for a pair of interaction types and write into locals captured by reference,
 * which the test compares once step() has returned. Speeds are per second and step() takes
 * seconds, so 600 stepped by 1/60 moves a body 10 px. A test that needs a Space makes its own, so
 * no bodies or listeners carry over.
 */
#include "engine/physics/Space.h"

#include <QtTest>

using namespace kf;

namespace {

// The bodies of a battlefield, as the game sets them up.
struct Archetype {
    // Decides pairs as much as the filter does: wall/turret passes the filter but is expected to
    // give no contact, both being Static.
    Body::Kind kind;
    bool circle;
    double size; // radius or side
    bool sensor;
    int group;
    // Groups this body is willing to meet. The value is signed, but its low 16 bits are what
    // count: -1 is 0xFFFF and takes in every group, -3 is 0xFFFD and leaves out group 2.
    int mask;
    double elasticity;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Groups are single bits: 1 for walls and crates, 2 for pickups and radars, 4 for bullets,
// 8 for tanks, turrets and bots. The mask -7 is 0xFFF9 and drops groups 2 and 4, so bullets pass
// each other and pickups; -8 is 0xFFF8 and drops 1, 2 and 4, which leaves group 8 as the one in
// this table that a pickup or radar can meet.
const QHash<QString, Archetype>& archetypes() {
    static const QHash<QString, Archetype> table = {
        {"wall", {Body::Kind::Static, false, 80, false, 1, -3, 0}},
        {"crate", {Body::Kind::Static, false, 80, false, 1, -1, 0}},
        {"tank", {Body::Kind::Dynamic, true, 40, false, 8, -1, 1}},
        {"bullet", {Body::Kind::Dynamic, false, 10, false, 4, -7, 1}},
        {"turret", {Body::Kind::Static, true, 40, false, 8, -1, 1}},
        {"patrolBot", {Body::Kind::Dynamic, true, 40, false, 8, -1, 1}},
        {"pickup", {Body::Kind::Static, false, 80, true, 2, -8, 0}},
        {"radar", {Body::Kind::Kinematic, true, 100, true, 2, -8, 0}},
    };
    return table;
}

// The archetype name serves three times: as table key, as interaction type for the listeners and
// as user data that a listener can read back. The name must be in the table, since value() answers
// an unknown one with a zeroed Archetype (size 0, group 0) and not with an error. The Space keeps
// the body; callers hold a plain pointer that ends with removal.
Body* make(Space& space, const QString& name, QPointF at) {
    const Archetype a = archetypes().value(name);
    Body* b = space.createBody(a.kind, at);
    Shape s = a.circle ? Shape::circle(a.size) : Shape::box(a.size, a.size);
    b->addShape(s.setSensor(a.sensor).setFilter(a.group, a.mask).setElasticity(a.elasticity));
    b->addInteractionType(InteractionType(name));
    b->setUserData(name);
    return b;
}

// Elasticity 1 and friction 0 keep contacts from draining speed, and the fixed mass of 1 makes the
// result independent of the side length. No filter is set, so the shape keeps the default one.
Body* movingBox(Space& space, QPointF at, QPointF velocity, double side = 10) {
    Body* b = space.createBody(Body::Kind::Dynamic, at);
    b->addShape(Shape::box(side, side).setElasticity(1).setFriction(0));
    b->setMass(1);
    b->setVelocity(velocity);
    return b;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot named like a test plus
// _data fills the table that the test then runs through row by row.
class TestSpace : public QObject {
    Q_OBJECT
private slots:
    void filterRule_data();
    void filterRule();
    void gamePairs_data();
    void gamePairs();
    void sensorDriveThrough();
    void ongoingOncePerStep();
    void removeAndCreateInsideListener();
    void disableInsideListenerAndReenable();
    void fastBulletThinWall_data();
    void fastBulletThinWall();
    void subStepsKeepSpeed_data();
    void subStepsKeepSpeed();
    void constantForce();
    void ignoreForTheStep_data();
    void ignoreForTheStep();
    void refusesBadTimesAndNestedSteps();
};

// Two shapes meet when each one's mask contains the other's group. For wall-pickup the wall has
// 0xFFFD & 2 = 0, so the pair is refused; for wall-tank both 0xFFFD & 8 and 0xFFFF & 1 are
// non-zero, so it is accepted.
void TestSpace::filterRule_data() {
    QTest::addColumn<int>("groupA");
    QTest::addColumn<int>("maskA");
    QTest::addColumn<int>("groupB");
    QTest::addColumn<int>("maskB");
    QTest::addColumn<bool>("accept");
    QTest::newRow("defaults") << 1 << -1 << 1 << -1 << true;
    QTest::newRow("wall-pickup") << 1 << -3 << 2 << -8 << false;
    QTest::newRow("wall-tank") << 1 << -3 << 8 << -1 << true;
    QTest::newRow("wall-bullet") << 1 << -3 << 4 << -7 << true;
    QTest::newRow("bullet-bullet") << 4 << -7 << 4 << -7 << false;
    QTest::newRow("bullet-tank") << 4 << -7 << 8 << -1 << true;
    QTest::newRow("bullet-pickup") << 4 << -7 << 2 << -8 << false;
    QTest::newRow("pickup-tank") << 2 << -8 << 8 << -1 << true;
    QTest::newRow("pickup-radar") << 2 << -8 << 2 << -8 << false;
    // The first mask 2 takes in group 2, but the second mask 4 lacks group 1. One willing side is
    // not enough.
    QTest::newRow("one way only") << 1 << 2 << 2 << 4 << false;
    // Bit 15 is the top of the 16 bits, where a signed conversion could go wrong; 0x8000 & 0xFFFF
    // must still be non-zero.
    QTest::newRow("high bit of a signed mask") << 0x8000 << -1 << 1 << -1 << true;
    QTest::newRow("-3 drops only bit 2") << 1 << -3 << 2 << -1 << false;
    // Even a full mask cannot find a bit in group 0, so this shape is refused by whatever it
    // touches.
    QTest::newRow("group 0 meets nothing") << 0 << -1 << 1 << -1 << false;
}

void TestSpace::filterRule() {
    QFETCH(int, groupA);
    QFETCH(int, maskA);
    QFETCH(int, groupB);
    QFETCH(int, maskB);
    QFETCH(bool, accept);
    QCOMPARE(Shape::filtersAccept(groupA, maskA, groupB, maskB), accept);
    // The rule has to be symmetric, because a caller cannot know which of two shapes comes first
    // in a contact.
    QCOMPARE(Shape::filtersAccept(groupB, maskB, groupA, maskA), accept);
    QCOMPARE(Shape::toBits(-3), std::uint16_t(0xFFFD));
}

// Expected outcome for pairs of archetypes laid over each other. It depends on three things
// together: the filters, whether a shape is a sensor, and the body kinds. A pair with a sensor in
// it reports "sensor" and never "collision".
void TestSpace::gamePairs_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected"); // "collision", "sensor" or "none"
    QTest::newRow("wall/wall") << "wall"
                               << "wall"
                               << "none";
    QTest::newRow("wall/tank") << "wall"
                               << "tank"
                               << "collision";
    QTest::newRow("wall/bullet") << "wall"
                                 << "bullet"
                                 << "collision";
    QTest::newRow("wall/patrolBot") << "wall"
                                    << "patrolBot"
                                    << "collision";
    // The filters accept this pair (groups 1 and 8 are in both masks), but neither body is
    // dynamic, so no contact is made.
    QTest::newRow("wall/turret") << "wall"
                                 << "turret"
                                 << "none";
    QTest::newRow("crate/bullet") << "crate"
                                  << "bullet"
                                  << "collision";
    QTest::newRow("tank/tank") << "tank"
                               << "tank"
                               << "collision";
    QTest::newRow("tank/bullet") << "tank"
                                 << "bullet"
                                 << "collision";
    // The turret is static, yet the tank is dynamic, and one dynamic body is enough for a
    // collision.
    QTest::newRow("tank/turret") << "tank"
                                 << "turret"
                                 << "collision";
    QTest::newRow("tank/patrolBot") << "tank"
                                    << "patrolBot"
                                    << "collision";
    QTest::newRow("bullet/bullet") << "bullet"
                                   << "bullet"
                                   << "none";
    QTest::newRow("bullet/turret") << "bullet"
                                   << "turret"
                                   << "collision";
    QTest::newRow("bullet/patrolBot") << "bullet"
                                      << "patrolBot"
                                      << "collision";
    QTest::newRow("turret/patrolBot") << "turret"
                                      << "patrolBot"
                                      << "collision";
    QTest::newRow("pickup/tank") << "pickup"
                                 << "tank"
                                 << "sensor";
    QTest::newRow("pickup/bullet") << "pickup"
                                   << "bullet"
                                   << "none";
    QTest::newRow("pickup/wall") << "pickup"
                                 << "wall"
                                 << "none";
    QTest::newRow("radar/tank") << "radar"
                                << "tank"
                                << "sensor";
    QTest::newRow("radar/bullet") << "radar"
                                  << "bullet"
                                  << "none";
    QTest::newRow("radar/wall") << "radar"
                                << "wall"
                                << "none";
    QTest::newRow("radar/pickup") << "radar"
                                  << "pickup"
                                  << "none";
}

// Listens for both interactions at once, so a pair reported under the wrong one fails just like a
// pair not reported. The bodies are 5 and 3 px apart, well inside the smallest shape's reach, so a
// single step must find the overlap.
void TestSpace::gamePairs() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    Space space;
    QStringList seen;
    for (Interaction i : {Interaction::Collision, Interaction::Sensor}) {
        space.addListener(ListenerKind::Begin, i, InteractionType(a), InteractionType(b),
                          [&seen, i](Body&, Body&, Arbiter&) {
                              seen << (i == Interaction::Collision ? "collision" : "sensor");
                          });
    }
    make(space, a, {0, 0});
    make(space, b, {5, 3});
    space.step(1.0 / 60);
    // Joining the entries also catches repeats: a begin delivered twice, as could happen for
    // tank/tank where both types are equal, would read "collision,collision".
    QCOMPARE(seen.join(','), expected == "none" ? QString() : expected);
}

// Drives a tank right across a pickup and checks the whole life of one overlap: a single begin, an
// ongoing call per step, a single end. Entries are logged as "kind:step", with 0 for begin, 1 for
// ongoing and 2 for end, so the patterns below rest on the numeric values of ListenerKind.
void TestSpace::sensorDriveThrough() {
    Space space;
    InteractionType tankType("tank"), pickupType("pickup");
    Body* pickup = make(space, "pickup", {300, 0}); // made first: listener order must still hold
    Body* tank = make(space, "tank", {0, 0});
    tank->setVelocity({600, 0});
    QStringList log;
    int stepNo = 0;
    // The kind is captured by value because the loop variable changes with each round, while
    // stepNo is captured by reference so that an entry carries the step running at the time of the
    // call.
    for (ListenerKind k : {ListenerKind::Begin, ListenerKind::Ongoing, ListenerKind::End}) {
        space.addListener(k, Interaction::Sensor, tankType, pickupType,
                          [&, k](Body& first, Body& second, Arbiter& arb) {
                              // The bodies arrive in the order of the types given to addListener,
                              // whatever order they were created in. A failed QCOMPARE returns
                              // from this lambda alone, so the entry is then missing from the log
                              // too.
                              QCOMPARE(&first, tank);
                              QCOMPARE(&second, pickup);
                              QCOMPARE(arb.kind(), k);
                              QCOMPARE(*second.userDataAs<QString>(), QString("pickup"));
                              log << QString("%1:%2").arg(int(k)).arg(stepNo);
                          });
    }
    // The same pair asked for the other way round must get its arguments the other way round.
    space.addListener(ListenerKind::Begin, Interaction::Sensor, pickupType, tankType,
                      [&](Body& first, Body&, Arbiter&) { QCOMPARE(&first, pickup); });
    for (stepNo = 0; stepNo < 60; ++stepNo)
        space.step(1.0 / 60);

    QCOMPARE(log.filter(QRegularExpression("^0:")).size(), 1);
    QCOMPARE(log.filter(QRegularExpression("^2:")).size(), 1);
    const int begin = log.first().section(':', 1).toInt();
    const int end = log.last().section(':', 1).toInt();
    QVERIFY(log.first().startsWith("0:") && log.last().startsWith("2:"));
    // 10 px a step; the shapes overlap from x = 220 to x = 380, and Box2D updates contacts at the
    // start of its step, so they begin in step 22 and end in step 39 (counting from 0).
    QVERIFY2(qAbs(begin - 22) <= 1, qPrintable(log.first()));
    // The end gets the same tolerance of one step as the begin. The 80 px on either side of x =
    // 300 are the tank's radius of 40 plus half the pickup's side of 80.
    QVERIFY2(qAbs(end - 39) <= 1, qPrintable(log.last()));
    // One ongoing call per step while touching, the step of the begin included.
    QCOMPARE(log.filter(QRegularExpression("^1:")).size(), end - begin);
    // The first ongoing call follows the begin directly and within the same step. With a begin in
    // step 22 and an end in step 39, the ongoing calls fall in steps 22 to 38, which makes 17 = 39
    // - 22.
    QCOMPARE(log.at(1), QString("1:%1").arg(begin));
}

// Ongoing listeners count calls to step(), not the sub-steps inside one, so game code that acts
// per call does not act more often when a frame takes long.
void TestSpace::ongoingOncePerStep() {
    Space space;
    make(space, "radar", {0, 0});
    Body* tank = make(space, "tank", {20, 0});
    int ongoing = 0;
    space.addListener(ListenerKind::Ongoing, Interaction::Sensor, InteractionType("tank"),
                      InteractionType("radar"), [&](Body&, Body&, Arbiter&) { ++ongoing; });
    space.step(0.1); // six sub-steps
    QCOMPARE(ongoing, 1);
    space.step(0.5);
    QCOMPARE(ongoing, 2);
    // Moved far out of the radar's reach of 100 + 40 px. The contact is over by the time this step
    // reports, so no further ongoing call may come.
    tank->setPosition({1000, 0});
    space.step(1.0 / 60);
    QCOMPARE(ongoing, 2);
}

// A listener may remove a body of the very contact it is told about and create another one. The
// bullet moves 20 px a step and touches the wall's left edge (200 - 40) when its centre is at 155,
// so the hit comes after about 8 steps. From then on nothing more may be reported for the removed
// bullet.
void TestSpace::removeAndCreateInsideListener() {
    Space space;
    InteractionType wallType("wall"), bulletType("bullet");
    make(space, "wall", {200, 0});
    Body* bullet = make(space, "bullet", {0, 0});
    bullet->setVelocity({1200, 0});
    Body* spawned = nullptr;
    int laterCalls = 0, ends = 0, spawnedBegins = 0;
    space.addListener(ListenerKind::Begin, Interaction::Collision, wallType, bulletType,
                      [&](Body&, Body& b, Arbiter&) {
                          // The position is read before the removal, and the new tank is placed
                          // 200 px back, clear of the wall so that it does not start in contact.
                          spawned = make(space, "tank", b.position() - QPointF(200, 0));
                          space.removeBody(&b);
                          QVERIFY(b.isRemoved());
                          QVERIFY(space.contains(&b)); // destroyed after the dispatch
                      });
    // Registered after the listener that removes the bullet, so it comes later in the same
    // dispatch and must be skipped. The ongoing listener below shares the counter for the same
    // reason.
    space.addListener(ListenerKind::Begin, Interaction::Collision, wallType, bulletType,
                      [&](Body&, Body&, Arbiter&) { ++laterCalls; });
    space.addListener(ListenerKind::End, Interaction::Collision, wallType, bulletType,
                      [&](Body&, Body&, Arbiter&) { ++ends; });
    space.addListener(ListenerKind::Ongoing, Interaction::Collision, wallType, bulletType,
                      [&](Body&, Body&, Arbiter&) { ++laterCalls; });
    space.addListener(ListenerKind::Begin, Interaction::Collision, wallType, InteractionType("tank"),
                      [&](Body&, Body&, Arbiter&) { ++spawnedBegins; });
    // The spawned pointer doubles as the sign that the hit took place; the limit of 20 steps keeps
    // a missed hit from looping forever.
    for (int i = 0; i < 20 && !spawned; ++i)
        space.step(1.0 / 60);
    // Stops the test here if there was no hit, before spawned is dereferenced below.
    QVERIFY(spawned);
    // The bullet is gone from the space by now, so its pointer serves as a mere address to look up
    // and must not be dereferenced.
    QVERIFY(!space.contains(bullet));
    // The wall and the spawned tank.
    QCOMPARE(space.bodyCount(), 2);
    QCOMPARE(laterCalls, 0);
    QCOMPARE(ends, 0);
    // The new body takes part from the next step on.
    spawned->setVelocity({1200, 0});
    // The tank starts near x = -45 and touches the wall at 120, which is about 9 steps of 20 px,
    // well within the 20 given.
    for (int i = 0; i < 20; ++i)
        space.step(1.0 / 60);
    QCOMPARE(spawnedBegins, 1);
}

// Disabling a body in its own begin listener ends the overlap silently: no end is reported, and
// the second step must not begin it again.
void TestSpace::disableInsideListenerAndReenable() {
    Space space;
    Body* pickup = make(space, "pickup", {0, 0});
    make(space, "tank", {10, 0});
    int begins = 0, ends = 0;
    space.addListener(ListenerKind::Begin, Interaction::Sensor, InteractionType("tank"),
                      InteractionType("pickup"), [&](Body&, Body& p, Arbiter&) {
                          ++begins;
                          p.setEnabled(false);
                      });
    space.addListener(ListenerKind::End, Interaction::Sensor, InteractionType("tank"),
                      InteractionType("pickup"), [&](Body&, Body&, Arbiter&) { ++ends; });
    space.step(1.0 / 60);
    space.step(1.0 / 60);
    QCOMPARE(begins, 1);
    QCOMPARE(ends, 0);
    QVERIFY(!pickup->isEnabled());
    // Coming back under a tank that waits there is a new overlap.
    pickup->setEnabled(true);
    space.step(1.0 / 60);
    // The listener has disabled the pickup once more at this point, since it does so on every
    // begin.
    QCOMPARE(begins, 2);
}

// A static wall must stop a fast body without any flag. Between two dynamic bodies that takes the
// bullet flag, and the last row pins down that without it the box passes through.
void TestSpace::fastBulletThinWall_data() {
    QTest::addColumn<bool>("wallDynamic");
    QTest::addColumn<bool>("bulletFlag");
    QTest::addColumn<bool>("stops");
    QTest::newRow("static wall") << false << false << true;
    QTest::newRow("dynamic plank, bullet") << true << true << true;
    QTest::newRow("dynamic plank, no bullet flag tunnels") << true << false << false;
}

// The wall covers x from 503 to 507 and the box is 10 px wide. Going from 50 in strides of 100,
// its centre would land on 450 and then 550, so no frame ends with an overlap and only a check
// along the path can stop it.
void TestSpace::fastBulletThinWall() {
    QFETCH(bool, wallDynamic);
    QFETCH(bool, bulletFlag);
    QFETCH(bool, stops);
    Space space;
    Body* wall = space.createBody(wallDynamic ? Body::Kind::Dynamic : Body::Kind::Static, {505, 0});
    wall->addShape(Shape::box(4, 200));
    // A thousand times the box's mass, so a dynamic plank hardly gives way and the box has to
    // bounce back.
    wall->setMass(1000);
    Body* bullet = movingBox(space, {50, 0}, {6000, 0}); // 100 px per frame: never inside the wall
    bullet->setBullet(bulletFlag);
    QCOMPARE(bullet->isBullet(), bulletFlag);
    double furthest = 0;
    for (int i = 0; i < 30; ++i) {
        space.step(1.0 / 60);
        // The furthest point is tracked over all frames, because the final position alone would
        // not show a box that had been beyond the wall for a while.
        furthest = std::max(furthest, bullet->position().x());
    }
    if (stops) {
        QVERIFY2(furthest < 505, qPrintable(QString::number(furthest)));
        QVERIFY(bullet->velocity().x() < 0);
    } else {
        // Unhindered, the box gets to about 50 + 30 * 100 = 3050, so 600 is a mark well behind the
        // wall.
        QVERIFY(furthest > 600);
    }
}

void TestSpace::subStepsKeepSpeed_data() {
    QTest::addColumn<double>("seconds");
    QTest::newRow("half a second") << 0.5;
    QTest::newRow("one frame") << 1.0 / 60;
    QTest::newRow("two seconds: eight quarter steps") << 2.0;
}

// Box2D limits how far a body moves in one world step, 2 m by default, and cuts the speed of one
// that would go further. At 6 m/s half a second taken whole would be 3 m and hit that limit, so a
// long time has to be split. Eight quarter seconds of 1.5 m each stay below it.
void TestSpace::subStepsKeepSpeed() {
    QFETCH(double, seconds);
    Space space;
    Body* b = movingBox(space, {0, 0}, {600, 0}); // 6 m/s: 3 m in half a second
    space.step(seconds);
    QVERIFY2(qAbs(b->velocity().x() - 600) < 0.01, qPrintable(QString::number(b->velocity().x())));
    QVERIFY2(qAbs(b->position().x() - 600 * seconds) < 0.5, qPrintable(QString::number(b->position().x())));
}

// The force stays in effect from step to step until it is replaced. An acceleration of 100 px/s^2
// gives 50 px/s after the first half second and 100 after 30 more frames.
void TestSpace::constantForce() {
    Space space;
    Body* b = space.createBody(Body::Kind::Dynamic);
    b->setMass(2);
    b->addShape(Shape::circle(10)); // a later shape keeps the explicit mass
    QCOMPARE(b->mass(), 2.0);
    b->setConstantForce({200, 0}); // 100 px/s^2 on 2 kg
    space.step(0.5);               // eight sub-steps, force before each
    QVERIFY2(qAbs(b->velocity().x() - 50) < 0.01, qPrintable(QString::number(b->velocity().x())));
    for (int i = 0; i < 30; ++i)
        space.step(1.0 / 60);
    QVERIFY(qAbs(b->velocity().x() - 100) < 0.01);
    // A zero force ends the acceleration but not the motion: the speed must stay at 100.
    b->setConstantForce({});
    space.step(0.25);
    QVERIFY(qAbs(b->velocity().x() - 100) < 0.01);
}

// Covers the three ways a hit can go: a plain bounce, a contact ignored for one long step, and an
// ignored contact whose crate is removed at once. The last gives no end call, as its body is gone.
void TestSpace::ignoreForTheStep_data() {
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("removeCrate");
    QTest::addColumn<double>("stepSeconds");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("ends");
    QTest::newRow("bounces") << false << false << 0.5 << false << 1;
    QTest::newRow("ignored, crate stays: through within the step") << true << false << 0.5 << true << 1;
    QTest::newRow("crate broken by the hit, frame steps") << true << true << 1.0 / 60 << true << 0;
}

// The bullet touches the crate when its centre is at 55 and has left it at 145. All rows run for
// half a second in total, which takes an unhindered bullet from 20 to 20 + 600 = 620.
void TestSpace::ignoreForTheStep() {
    QFETCH(bool, ignore);
    QFETCH(bool, removeCrate);
    QFETCH(double, stepSeconds);
    QFETCH(bool, passes);
    QFETCH(int, ends);
    Space space;
    Body* crate = make(space, "crate", {100, 0}); // spans 60..140
    Body* bullet = make(space, "bullet", {20, 0});
    bullet->setBullet(true);
    bullet->setMass(1);
    bullet->setVelocity({1200, 0});
    int hits = 0;
    space.addListener(ListenerKind::Begin, Interaction::Collision, InteractionType("crate"),
                      InteractionType("bullet"), [&](Body& c, Body&, Arbiter& arb) {
                          ++hits;
                          if (ignore)
                              arb.ignore();
                          if (removeCrate)
                              space.removeBody(&c);
                      });
    int endCalls = 0;
    space.addListener(ListenerKind::End, Interaction::Collision, InteractionType("crate"),
                      InteractionType("bullet"), [&](Body&, Body&, Arbiter&) { ++endCalls; });
    // Rounded because 0.5 / (1.0 / 60) need not come out as exactly 30, and plain truncation could
    // lose a step.
    const int steps = int(std::round(0.5 / stepSeconds));
    for (int i = 0; i < steps; ++i)
        space.step(stepSeconds);
    // One hit per overlap, however many sub-steps or frames it spans.
    QCOMPARE(hits, 1);
    QCOMPARE(endCalls, ends);
    QCOMPARE(space.contains(crate), !removeCrate);
    if (passes) {
        QVERIFY2(bullet->position().x() > 150, qPrintable(QString::number(bullet->position().x())));
        // An ignored contact must not cost the bullet any speed, not merely let it through.
        QVERIFY(qAbs(bullet->velocity().x() - 1200) < 1);
    } else {
        QVERIFY(bullet->position().x() < 60);
        QVERIFY(bullet->velocity().x() < -1000);
    }
}

// step() must leave the world untouched for a time that is not a number, negative or infinite, and
// must refuse to be called from inside a listener.
void TestSpace::refusesBadTimesAndNestedSteps() {
    Space space;
    Body* b = make(space, "tank", {0, 0});
    b->setVelocity({600, 0});
    space.step(qQNaN());
    space.step(-1);
    space.step(qInf());
    // The tank already has a speed of 600, so any of these times let through would have moved it.
    QCOMPARE(b->position().x(), 0.0);
    make(space, "pickup", {300, 0});
    int begins = 0;
    space.addListener(ListenerKind::Begin, Interaction::Sensor, InteractionType("tank"),
                      InteractionType("pickup"), [&](Body&, Body&, Arbiter&) {
                          ++begins;
                          QVERIFY(space.isStepping());
                          // Has to be announced before the call that prints it. It also acts as a
                          // check, since Qt Test fails the test if the expected message does not
                          // arrive.
                          QTest::ignoreMessage(QtWarningMsg,
                                               "[Space] step asked for while stepping; refused");
                          space.step(1);
                      });
    for (int i = 0; i < 60; ++i)
        space.step(1.0 / 60);
    // 60 frames carry the tank 600 px, across the pickup and out again, with one begin.
    QCOMPARE(begins, 1);
}

// No window or GUI is involved, so a core application is enough.
QTEST_GUILESS_MAIN(TestSpace)
#include "tst_space.moc"
