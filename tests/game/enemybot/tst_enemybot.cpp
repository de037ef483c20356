/*
 * Checks how enemy bots aim, fire, take hits, freeze, patrol and leave the world. Some tests run
 * whole frames through BotWorld; others call updateTank() or shoot() directly, so that one call is
 * one tick or one firing attempt with no physics in between. Timed effects such as recoil, glow
 * and freeze run on the global Juggler, which is emptied before each test and moved on by hand to
 * just before or just after a deadline. Checks on removal rest on the bot list, the kill count and
 * the track count that frame() changes.
 */
#include "BotWorld.h"

#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/enemybot/EnemyDemolishState.h"
#include "game/objects/enemybot/EnemyStates.h"
#include "game/objects/enemybot/EnemyWanderState.h"
#include "game/utils/ProgressBar.h"
#include "game/utils/math/MathUtils.h"

#include <QPointer>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;

// The position and the 60 by 60 area are the numbers behind the muzzle point in the shot test: the
// centre is at y 300 and half the side is 30.
std::shared_ptr<BasicEnemyBotData> turretRecord(double rateOfFire = 3, double health = 40) {
    auto r = std::make_shared<BasicEnemyBotData>();
    r->type = QStringLiteral("enemy_0");
    r->pos = QPointF(500, 300);
    r->damageRadius = 200;
    r->rateOfFire = rateOfFire;
    r->damageCapacity = 5;
    r->bulletSpeed = 300;
    r->health = health;
    r->collisionArea = QRectF(470, 270, 60, 60);
    return r;
}

// The list must hold at least one point, since the first is also the starting position. The type
// makes addBot() build a PatrollingEnemyBot, which needs this record class.
std::shared_ptr<PatrollingBotData> patrolRecord(const QList<QPointF>& points, double mass = 1) {
    auto r = std::make_shared<PatrollingBotData>();
    r->type = QStringLiteral("enemy_1");
    r->pos = points.first();
    r->checkPoints = points;
    r->mass = mass;
    r->damageRadius = 100;
    r->rateOfFire = 3;
    r->bulletSpeed = 300;
    r->health = 20;
    r->collisionArea = QRectF(0, 0, 52, 62);
    return r;
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

class TestEnemyBot : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. The Juggler outlives the worlds, so a timer
    // left by one test could otherwise run during the next.
    void init() { kf::Juggler::main().purge(); }

    void botsAreBuiltFromTheMapRecords() {
        BotWorld world;
        QCOMPARE(world.bots.size(), 3);
        QCOMPARE(world.turret()->tankStates().current, EnemyStates::STAND_AND_SEEK_STATE);
        QCOMPARE(world.patroller()->tankStates().current, EnemyStates::WANDER_STATE);
        QCOMPARE(world.patroller()->patrollBotData().checkPoints.size(), 3);
        QCOMPARE(world.patroller()->mass, 3.0);
        QCOMPARE(world.turret()->tankBody()->kind(), kf::Body::Kind::Static);
        QCOMPARE(world.patroller()->tankBody()->kind(), kf::Body::Kind::Dynamic);
        QCOMPARE(world.turret()->radarBody()->kind(), kf::Body::Kind::Kinematic);
        // The radar body has to lead back to its bot, so that a contact in the space can be
        // matched to its owner.
        QCOMPARE(BasicEnemyBot::fromBody(*world.turret()->radarBody()), world.turret());
        QCOMPARE(world.turret()->radarBody()->shape(0).radius(), 220.0);
        QVERIFY(world.turret()->radarBody()->shape(0).isSensor());
        QCOMPARE(world.turret()->tankBody()->shape(0).radius(), 30.0);
        QCOMPARE(world.turret()->tankBody()->shape(0).group(), 8);
        // Parts of each kind come from the battle store.
        QVERIFY(world.turret()->baseClip()->numFrames() > 1);
        QVERIFY(world.patroller()->baseClip()->numFrames() > 1);
        QCOMPARE(world.turret()->baseClip()->pivotX(), 31.0);
        QCOMPARE(world.patroller()->baseClip()->pivotX(), 26.0);
        QVERIFY(world.turret()->turret()->width() > 0);
        QVERIFY(!world.turret()->glow()->visible());
        QCOMPARE(world.turret()->healthBar()->y(), -55.0);
        QCOMPARE(world.turret()->healthBar()->value(), 40);
    }

    void turretSweepsWhileNoTankIsNear() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->updateTank();
        QCOMPARE(bot->getTurretAngle(), MathUtils::deg2rad(1));
        // One tick has already run, so 89 more make 90 ticks, at one degree each.
        for (int i = 1; i < 90; ++i)
            bot->updateTank();
        QCOMPARE(bot->getTurretAngle(), MathUtils::deg2rad(90));
        for (int i = 90; i < 361; ++i)
            bot->updateTank();
        // A full turn takes 360 ticks; the 361st starts again at one degree.
        QCOMPARE(bot->getTurretAngle(), MathUtils::deg2rad(1));
    }

    // While a tank is in range the tick leaves the aimed angle alone. Once it is gone the sweep
    // goes on from that angle: pi / 2 is 90 degrees, so the next tick gives 91 and not 1.
    void sweepResumesFromWhereTheAimLeftTheGun() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->setEnemyInRange(true);
        bot->shoot(world.bullets.get(), bot->x(), bot->y() + 100); // straight down: pi / 2
        bot->updateTank();
        bot->setEnemyInRange(false);
        bot->updateTank();
        QCOMPARE(bot->getTurretAngle(), MathUtils::deg2rad(91));
    }

    void aTankStraightToTheRightShowsTheGunUp() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->setEnemyInRange(true);
        bot->shoot(world.bullets.get(), bot->x() + 100, bot->y());
        // At equal heights the expected angle is -pi / 2, which points up, just as pi / 2 points
        // down in the test above.
        QCOMPARE(bot->getTurretAngle(), -Pi / 2);
    }

    // The lists fit a counter that fires when it divides by 60 / rate and starts again from 0
    // after 100 attempts. At rate 2 that gives 0, 30, 60 and 90, then 100 as the new 0, and 130
    // after it. At rate 3 the step of 20 divides 100, so the restart leaves no uneven gap.
    void firesAtItsRate_data() {
        QTest::addColumn<double>("rateOfFire");
        QTest::addColumn<QList<int>>("firingTicks");
        QTest::newRow("rate 1: gaps of 60 and 40") << 1.0 << QList<int>{0, 60, 100, 160, 200};
        QTest::newRow("rate 3: every 20") << 3.0 << QList<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200};
        QTest::newRow("rate 2: 10 after 90") << 2.0 << QList<int>{0, 30, 60, 90, 100, 130, 160, 190, 200};
    }
    void firesAtItsRate() {
        QFETCH(double, rateOfFire);
        QFETCH(QList<int>, firingTicks);
        BotWorld world(false);
        BasicEnemyBot* bot = world.addBot(turretRecord(rateOfFire));
        world.bots << bot;
        bot->setNativeState();
        bot->setEnemyInRange(true);
        QList<int> fired;
        for (int tick = 0; tick <= 200; ++tick) {
            // A shot shows as a rise in the number of live bullets during this one attempt.
            const qsizetype before = world.botBullets();
            bot->shoot(world.bullets.get(), 700, 300);
            if (world.botBullets() > before)
                fired << tick;
            // Spent bullets go back to the pool so that it never runs dry.
            for (Bullet* b : world.bullets->otherBullets())
                b->setReadyToDispose(true);
            world.bullets->updateBullets(1.0 / 60);
        }
        QCOMPARE(fired, firingTicks);
    }

    void shotStartsOutsideTheRimTowardsTheTankAndTheGunRecoils() {
        BotWorld world(false);
        BasicEnemyBot* bot = world.addBot(turretRecord());
        world.bots << bot;
        bot->setEnemyInRange(true);
        bot->shoot(world.bullets.get(), 500, 500); // straight below
        QCOMPARE(world.botBullets(), 1);
        Bullet* bullet = world.bullets->otherBullets().first();
        // No physics step has run yet, so the bullet is still at its starting point: centre 300,
        // rim 30 and a gap of 15. The aim is straight down, so x stays at 500.
        QVERIFY(distance(bullet->body()->position(), QPointF(500, 300 + 30 + 15)) < 1e-3);
        QVERIFY(distance(bullet->body()->velocity(), QPointF(0, 300)) < 1e-3);
        QCOMPARE(bullet->damageCount(), 5u);
        QCOMPARE(bot->getTurretAngle(), Pi / 2);
        // 20 points back from the shot, then home over 0.2 s.
        QCOMPARE(QPointF(bot->turret()->x(), bot->turret()->y()), QPointF(0, -20));
        QCOMPARE(QPointF(bot->skull()->x(), bot->skull()->y()), QPointF(0, -20));
        kf::Juggler::main().advanceTime(0.21);
        QCOMPARE(QPointF(bot->turret()->x(), bot->turret()->y()), bot->turretHome());
        QCOMPARE(QPointF(bot->skull()->x(), bot->skull()->y()), bot->turretHome());
    }

    void outOfRangeShotsDoNothingAndTheCadenceCarriesOn() {
        BotWorld world(false);
        BasicEnemyBot* bot = world.addBot(turretRecord(3));
        world.bots << bot;
        bot->setEnemyInRange(true);
        // At rate 3 a shot falls on each 20th count. The first of these calls fires at count 0,
        // and the ten together bring the count to 10.
        for (int i = 0; i < 10; ++i)
            bot->shoot(world.bullets.get(), 700, 300);
        QCOMPARE(world.botBullets(), 1);
        bot->setEnemyInRange(false);
        // Calls made out of range leave the count at 10; the pause neither resets it nor moves it
        // on.
        for (int i = 0; i < 30; ++i)
            bot->shoot(world.bullets.get(), 700, 300);
        QCOMPARE(bot->shootingCounter(), 10u);
        bot->setEnemyInRange(true);
        // These calls use counts 10 to 18, still short of 20.
        for (int i = 0; i < 9; ++i)
            bot->shoot(world.bullets.get(), 700, 300);
        QCOMPARE(world.botBullets(), 1);
        bot->shoot(world.bullets.get(), 700, 300); // count 19 -> no; the 20th is next
        bot->shoot(world.bullets.get(), 700, 300);
        QCOMPARE(world.botBullets(), 2);
    }

    void theRadarFollowsTheTankAndShootsOnlyAtALiveOne() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        world.frames(3);
        QVERIFY(!bot->isEnemyInRange());
        QCOMPARE(world.botBullets(), 0);

        // 150 to the right lies inside the radar radius of 220. The body is moved by hand, so
        // frames are needed for the space to report the contact and for the bot to act on it.
        world.tank->body->setPosition(QPointF(bot->x() + 150, bot->y()));
        world.frames(3);
        QVERIFY(bot->isEnemyInRange());
        QVERIFY(bot->glow()->visible());
        QVERIFY(world.botBullets() >= 1);
        // Just the clock moves here, which lets the glow reach full strength without further
        // shots.
        kf::Juggler::main().advanceTime(0.5);
        QCOMPARE(bot->glow()->alpha(), 1.0);

        // The tank stays within the radar, so its state alone has to stop the firing.
        world.tank->state = QStringLiteral("demolishState");
        const quint32 counter = bot->shootingCounter();
        const qsizetype shots = world.botBullets();
        world.frames(40);
        QCOMPARE(bot->shootingCounter(), counter);
        // Bullets already in flight may end during these frames, so their number may fall but must
        // not rise.
        QVERIFY(world.botBullets() <= shots);

        world.tank->state = QStringLiteral("idleState");
        world.tank->body->setPosition(QPointF(120, 440));
        world.frames(3);
        QVERIFY(!bot->isEnemyInRange());
        // The bot drops its target within the three frames, but the glow needs this extra time to
        // go out.
        kf::Juggler::main().advanceTime(0.31);
        QVERIFY(!bot->glow()->visible());
    }

    // Health 12 with hits of 5 goes to 7, then 2, and then to 0 instead of -3. getHit() returns
    // true once the bot is down, both for the hit that does it and for later ones.
    void hitsWearTheHealthDown() {
        BotWorld world(false);
        BasicEnemyBot* bot = world.addBot(turretRecord(3, 12));
        world.bots << bot;
        bot->setNativeState();
        QCOMPARE(bot->getHit(5), false);
        QCOMPARE(bot->health(), 7.0);
        QCOMPARE(bot->healthBar()->value(), 7);
        QCOMPARE(bot->getHit(5), false);
        QCOMPARE(bot->health(), 2.0);
        QCOMPARE(bot->getHit(5), true);
        QCOMPARE(bot->health(), 0.0);
        QCOMPARE(bot->tankStates().current, EnemyStates::DEMOLISH_STATE);
        // The cast is unchecked and relies on the state registered under this id being an
        // EnemyDemolishState.
        auto* demolish = static_cast<EnemyDemolishState*>(bot->tankStates().getState(EnemyStates::DEMOLISH_STATE));
        QVERIFY(demolish->destroyClip());
        QCOMPARE(bot->getChildIndex(demolish->destroyClip()), 0);
        QCOMPARE(demolish->destroyClip()->y(), -40.0);
        QCOMPARE(bot->turret()->alpha(), 0.0);
        QCOMPARE(bot->getHit(5), true); // during the destruction: nothing changes
        QCOMPARE(bot->health(), 0.0);
        // A bot being destroyed never fires.
        bot->setEnemyInRange(true);
        bot->shoot(world.bullets.get(), 700, 300);
        QCOMPARE(world.botBullets(), 0);
    }

    void aDestroyedBotLeavesOnceAndCountsOneKill() {
        BotWorld world;
        // The bot is deleted during the test. A QPointer turns null then, where a plain pointer
        // would dangle.
        QPointer<BasicEnemyBot> bot = world.turret();
        kf::Space* space = world.map->space();
        // Both body pointers are fetched while the bot still exists; later they serve just as keys
        // for looking in the space.
        kf::Body* body = bot->tankBody();
        kf::Body* radar = bot->radarBody();
        bot->getHit(1000);
        world.frames(30);
        QVERIFY(world.bots.contains(bot.data())); // the kill counts once the clip has ended
        QCOMPARE(GameData::myKills, 0u);
        // The limit of 120 frames, two seconds, makes a clip that never ends fail the test instead
        // of hanging it.
        for (int i = 0; i < 120 && world.bots.contains(bot.data()); ++i)
            world.frame();
        QVERIFY(!world.bots.contains(bot.data()));
        QCOMPARE(GameData::myKills, 1u);
        QCOMPARE(world.tracks, 1);
        QVERIFY(!space->contains(body));
        QVERIFY(!space->contains(radar));
        // Another second of frames shows that neither the kill nor the track is counted again.
        world.frames(60);
        QCOMPARE(GameData::myKills, 1u);
        QCOMPARE(world.tracks, 1);
        // The deletion is deferred and no event loop runs inside a test function, so the event has
        // to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bot.isNull());
    }

    void twoBotsDoneInOneFrameLeaveInTwoFramesTheLaterFirst() {
        BotWorld world;
        BasicEnemyBot* first = world.bots.at(0);
        BasicEnemyBot* second = world.bots.at(1);
        first->getHit(1000);
        second->getHit(1000);
        // Setting the flag skips the destruction clip, so both bots are due to leave in the very
        // same frame.
        first->isDemolished = true;
        second->isDemolished = true;
        world.frame();
        QCOMPARE(world.bots.size(), 2);
        QVERIFY(world.bots.contains(first));
        QVERIFY(!world.bots.contains(second));
        world.frame();
        QCOMPARE(world.bots.size(), 1);
        QCOMPARE(GameData::myKills, 2u);
    }

    // The expected result means that the update pass runs from the last bot to the first and stops
    // at a removal. Bot 2 leaves, so bot 0 is not reached until the next frame.
    void theBotsBeforeARemovedOneWaitAFrame() {
        BotWorld world;
        BasicEnemyBot* first = world.bots.at(0);
        world.bots.at(2)->getHit(1000);
        world.bots.at(2)->isDemolished = true;
        const double angle = first->getTurretAngle();
        world.frame();
        QCOMPARE(first->getTurretAngle(), angle); // not ticked in the frame of the removal
        world.frame();
        QVERIFY(first->getTurretAngle() != angle);
    }

    void aFreezeHalvesTheSpeedForFiveSeconds() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->setIsFreezed(true);
        QCOMPARE(bot->maxVelocity(), 2.0);
        QVERIFY(bot->freezeClip());
        // The freeze clip has to be the last child, so that it is drawn over the other parts.
        QCOMPARE(bot->getChildIndex(bot->freezeClip()), bot->numChildren() - 1);
        // 4.9 s is just short of the five seconds and the next step ends at 5.1 s, so the two
        // checks enclose the deadline.
        kf::Juggler::main().advanceTime(4.9);
        QVERIFY(bot->isFreezed());
        kf::Juggler::main().advanceTime(0.2);
        QVERIFY(!bot->isFreezed());
        QCOMPARE(bot->maxVelocity(), 4.0);
        QVERIFY(!bot->freezeClip());
    }

    void aSecondFreezeStartsTheFiveSecondsAgain() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->setIsFreezed(true);
        kf::Juggler::main().advanceTime(3);
        bot->setIsFreezed(true);
        // This is 7.9 s after the first freeze and 4.9 s after the second. Had the first timer
        // survived, it would have thawed the bot at 5 s; the next step reaches 8.1 s, past the
        // second one's end.
        kf::Juggler::main().advanceTime(4.9);
        QVERIFY(bot->isFreezed());
        QCOMPARE(bot->numChildren(), 6); // glow, base, turret, skull, bar and one freeze clip
        kf::Juggler::main().advanceTime(0.2);
        QVERIFY(!bot->isFreezed());
    }

    // Destruction ends the freeze without waiting for its timer: the clip goes and the speed limit
    // returns from 2 to 4, with no clock step in between.
    void aFrozenBotThatIsDestroyedLosesItsFreezeAtOnce() {
        BotWorld world;
        BasicEnemyBot* bot = world.turret();
        bot->setIsFreezed(true);
        bot->getHit(1000);
        QVERIFY(!bot->isFreezed());
        QVERIFY(!bot->freezeClip());
        QCOMPARE(bot->maxVelocity(), 4.0);
    }

    void timersNeverTouchABotThatIsGone() {
        BotWorld world;
        QPointer<BasicEnemyBot> bot = world.turret();
        bot->setIsFreezed(true);
        bot->setEnemyInRange(true);
        bot->shoot(world.bullets.get(), bot->x() + 10, bot->y() + 100); // a recoil under way
        const int before = kf::Juggler::main().count();
        // The bot leaves the list first, because the world deletes what is still in it and
        // demolish() already arranges for this one to be deleted.
        world.bots.removeOne(bot.data());
        bot->demolish();
        // The freeze and the recoil are both running, so demolish() has to take timers of this bot
        // out of the Juggler.
        QVERIFY(kf::Juggler::main().count() < before);
        // Six seconds is past the end of the freeze. The clock runs once while the bot still
        // awaits deletion and once more after it is gone.
        kf::Juggler::main().advanceTime(6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bot.isNull());
        kf::Juggler::main().advanceTime(6);
        world.frames(5); // the space holds no body of it any more
    }

    void aPatrollingBotWalksItsPointsAndTurnsBack() {
        BotWorld world(false);
        const QPointF a(300, 200), b(500, 200), c(500, 400);
        auto* bot = static_cast<PatrollingEnemyBot*>(world.addBot(patrolRecord({a, b, c})));
        world.bots << bot;
        bot->setNativeState();
        auto* wander = static_cast<EnemyWanderState*>(bot->tankStates().getState(EnemyStates::WANDER_STATE));
        QList<QPointF> arrivals;
        QPointF last(bot->x(), bot->y());
        double longestStep = 0;
        // The tick limit ends the loop if the bot never reaches a point; the arrivals check then
        // fails.
        for (int tick = 0; tick < 2000 && arrivals.size() < 9; ++tick) {
            const QPointF before(bot->x(), bot->y());
            bot->updateTank();
            const QPointF target(wander->target().m_x, wander->target().m_y);
            // The distance is taken from where the bot stood before the tick, against the target
            // it has after it. A target is replaced on the tick after it is reached, so each visit
            // adds one entry.
            if (distance(before, target) <= 50)
                arrivals << target;
            const QPointF now(bot->x(), bot->y());
            longestStep = std::max(longestStep, distance(now, last));
            last = now;
            // Sprite, tank body and radar must agree after each tick, or hits and detection would
            // happen beside the bot that is drawn.
            QCOMPARE(bot->tankBody()->position(), now);
            QCOMPARE(bot->radarBody()->position(), now);
        }
        // The end points come twice in a row because turning back picks the same point once more
        // before the bot heads the other way.
        QCOMPARE(arrivals, (QList<QPointF>{a, b, c, c, b, a, a, b, c}));
        QVERIFY(longestStep <= 4 + 1e-3);
    }

    void aFrozenPatrollerNeverMovesMoreThanTwoATick() {
        BotWorld world(false);
        auto* bot = world.addBot(patrolRecord({QPointF(300, 200), QPointF(700, 200)}));
        world.bots << bot;
        bot->setNativeState();
        // These ticks bring the bot up to speed. At no more than 4 a tick it covers at most 120 of
        // the 400 to the far point, so it is still on the straight when it freezes.
        for (int i = 0; i < 30; ++i)
            bot->updateTank();
        bot->setIsFreezed(true);
        double longest = 0;
        for (int i = 0; i < 60; ++i) {
            const QPointF before(bot->x(), bot->y());
            bot->updateTank();
            // The longest step is kept, so the first frozen tick counts too: the speed has to drop
            // at once and not ease down.
            longest = std::max(longest, distance(before, QPointF(bot->x(), bot->y())));
        }
        QVERIFY(longest <= 2 + 1e-3);
        // The lower bound shows that the bot still drives near its limit; one standing still would
        // pass the check above.
        QVERIFY(longest > 1.9);
        // Moving the clock alone ends the freeze without moving the bot, which walks in
        // updateTank().
        kf::Juggler::main().advanceTime(5.1);
        double after = 0;
        for (int i = 0; i < 60; ++i) {
            const QPointF before(bot->x(), bot->y());
            bot->updateTank();
            after = std::max(after, distance(before, QPointF(bot->x(), bot->y())));
        }
        QVERIFY(after > 3.9);
    }

    // With one point the way to the target has no length and so no direction. The bot must neither
    // drift nor get an undefined angle, so its base stays at 0 and its gun at -pi / 2.
    void aPatrollerWithOnePointStaysOnIt() {
        BotWorld world(false);
        auto* bot = world.addBot(patrolRecord({QPointF(300, 200)}));
        world.bots << bot;
        bot->setNativeState();
        for (int i = 0; i < 50; ++i)
            bot->updateTank();
        QCOMPARE(QPointF(bot->x(), bot->y()), QPointF(300, 200));
        QCOMPARE(bot->baseClip()->rotation(), 0.0);
        QCOMPARE(bot->getTurretAngle(), -Pi / 2);
    }

    void aPatrollerAimsAtTheTankInsteadOfItsWay() {
        BotWorld world(false);
        auto* bot = world.addBot(patrolRecord({QPointF(300, 200), QPointF(700, 200)}));
        world.bots << bot;
        bot->setNativeState();
        bot->setEnemyInRange(true);
        // This sets the aim straight down. The 20 ticks that follow must not turn the gun to the
        // driving direction, nor fire again by themselves, so one bullet remains.
        bot->shoot(world.bullets.get(), bot->x(), bot->y() + 80);
        for (int i = 0; i < 20; ++i)
            bot->updateTank();
        QCOMPARE(bot->getTurretAngle(), Pi / 2);
        QCOMPARE(bot->baseClip()->rotation(), 0.0); // driving along +x
        QCOMPARE(world.botBullets(), 1);
    }
};

QTEST_MAIN(TestEnemyBot)
#include "tst_enemybot.moc"
