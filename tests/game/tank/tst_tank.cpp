/*
 * Drives one battle tank at a time, with no map around it, through model values, steering, states,
 * damage, death and respawn. init() resets the shared static game data to a practice battle, and
 * most tests then take an idle tank from idleTank(). Movement goes through updateTankMechanics()
 * with sticks set on FakeControls. Clips, timers and state changes go through run(), which
 * advances the juggler and calls updateTank() but does not step the physics space.
 */
#include "BattleFixture.h"

#include "engine/display/MovieClip.h"
#include "engine/physics/Body.h"
#include "game/data/TankStates.h"
#include "game/objects/tank/TankDemolishState.h"
#include "game/objects/tank/TankShieldState.h"
#include "game/objects/tank/TankSpawnState.h"
#include "game/utils/ProgressBar.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
const kf::InteractionType TankType(QStringLiteral("tank"));

double speed(Tank& tank) {
    return std::hypot(tank.tankVelocity().m_x, tank.tankVelocity().m_y);
}

} // namespace

class TestTank : public QObject {
    Q_OBJECT

    QStringList m_events;
    // Empties the list, then appends the type of each event below as it is dispatched, so tests
    // compare order too. Tests call it once the tank is idle, so nothing from the set-up is
    // listed. The type is captured by value because the loop variable refers into a temporary
    // list.
    void listen(Tank& tank) {
        m_events.clear();
        for (const QString& type : {GamePlayEvent::TANK_HIT, GamePlayEvent::TANK_KILLED, GamePlayEvent::TROPHY_DROP_EVENT,
                                    GamePlayEvent::SHIELD_OVER, GamePlayEvent::TANK_SPAWN})
            tank.addEventListener(type, [this, type](kf::Event&) { m_events << type; });
    }

private slots:
    // QTest runs this before each test function and each data row. A test that needs another match
    // type calls enterBattle() again.
    void init() { enterBattle(); }

    // The expected numbers are those of the shipped GarageData.xml and change with it. The u
    // suffix is needed because a streamed value must have the type of its column, here quint32.
    void modelValuesFromTheGarageData_data() {
        QTest::addColumn<quint32>("model");
        QTest::addColumn<double>("maxSpeed");
        QTest::addColumn<qint32>("armor");
        QTest::addColumn<double>("rateOfFire");
        QTest::newRow("0") << 0u << 350.0 << 80 << 0.3;
        QTest::newRow("1") << 1u << 200.0 << 150 << 0.3;
        QTest::newRow("2") << 2u << 500.0 << 50 << 0.3;
        QTest::newRow("4") << 4u << 500.0 << 100 << 0.2;
        QTest::newRow("outside the table falls back to 0") << 9u << 350.0 << 80 << 0.3;
    }
    void modelValuesFromTheGarageData() {
        QFETCH(quint32, model);
        QFETCH(double, maxSpeed);
        QFETCH(qint32, armor);
        QFETCH(double, rateOfFire);
        Tank tank;
        tank.setTankType(model);
        QCOMPARE(tank.maxSpeed(), maxSpeed);
        QCOMPARE(tank.speedLimit(), maxSpeed);
        QCOMPARE(tank.tankMaxHealth(), armor);
        QCOMPARE(tank.tankHealth(), armor);
        QCOMPARE(tank.rateOfFire, rateOfFire);
        QVERIFY(tank.tankType() < 5);
        QVERIFY(tank.hull()->numFrames() > 0);
        QVERIFY(!tank.turret()->texture().isNull());
        // Play parts in a play state: nitrous, health bar, four arrows; children in their order.
        QVERIFY(tank.nitrous() && tank.healthBar() && tank.arrow(Tank::ExitArrow));
        // These indexes hold before a state is entered; later a state's clip can take index 0, as
        // the idle clip does.
        QCOMPARE(tank.getChildIndex(tank.glow()), 0);
        QCOMPARE(tank.getChildIndex(tank.hull()), 1);
        QCOMPARE(tank.getChildIndex(tank.turret()), 2);
    }

    void displayTankHasNoPlayParts() {
        // Set before the tank is constructed, since which parts it gets depends on the UI state at
        // that moment.
        HudLinks::currentUIState = [] { return UIStates::MENU_SECTION_STATE; };
        Tank tank;
        QVERIFY(!tank.nitrous() && !tank.healthBar() && !tank.arrow(Tank::OppArrow));
        // Built hidden, without glow, until it spawns.
        QCOMPARE(tank.hull()->alpha(), 0.0);
        QVERIFY(!tank.glow()->visible());
        tank.tankStates().setState(TankStates::SPAWN_STATE);
        run(tank, 2.5);
        QCOMPARE(tank.tankStates().current, TankStates::IDLE_STATE);
        QCOMPARE(tank.hull()->alpha(), 1.0);
    }

    void zeroRuleFacesUp() {
        kf::Space space;
        auto tank = idleTank(space);
        FakeControls controls;
        // With no stick held the heading is still 0, and the update turns an angle of 0 into -Pi /
        // 2, which is up because y grows downwards.
        tank->updateTankMechanics(1.0 / 60, controls);
        QCOMPARE(tank->getBaseDirection(), -Pi / 2);
        QCOMPARE(tank->getTurretDirection(), -Pi / 2);
        // The setter keeps 0 as it is; the rule belongs to updateTankMechanics(). QCOMPARE's
        // tolerance for doubles is relative, so against 0.0 only an exact zero passes.
        tank->setTurretDirection(0);
        QCOMPARE(tank->getTurretDirection(), 0.0);
        // The aim stick turns the turret; released, it follows the heading.
        controls.aimHeld = true;
        controls.aim = QPointF(0, 0.5);
        tank->updateTankMechanics(1.0 / 60, controls);
        QCOMPARE(tank->getTurretDirection(), Pi / 2);
        controls.aimHeld = false;
        controls.moveHeld = true;
        // atan2(0, -1) is Pi, and a single update brings both hull and turret there, with no
        // gradual turn.
        controls.move = QPointF(-1, 0);
        tank->updateTankMechanics(1.0 / 60, controls);
        QCOMPARE(tank->getTurretDirection(), Pi);
        QCOMPARE(tank->getBaseDirection(), Pi);
    }

    void stickDrivesUpToTheSpeedLimit_data() {
        QTest::addColumn<quint32>("model");
        QTest::addColumn<QPointF>("stick");
        QTest::addColumn<double>("limit");
        QTest::newRow("model 0 full") << 0u << QPointF(1, 0) << 350.0;
        QTest::newRow("model 1 diagonal") << 1u << QPointF(0.6, 0.8) << 200.0;
        QTest::newRow("model 2 half stick") << 2u << QPointF(0, -0.5) << 500.0;
    }
    void stickDrivesUpToTheSpeedLimit() {
        QFETCH(quint32, model);
        QFETCH(QPointF, stick);
        QFETCH(double, limit);
        kf::Space space;
        auto tank = idleTank(space, model);
        FakeControls controls;
        controls.moveHeld = true;
        controls.move = stick;
        const double dt = 1.0 / 60;
        // One frame: velocity = stick * 5000 * dt (below the limit for the half stick on model 2).
        tank->updateTankMechanics(dt, controls);
        const double first = std::min(limit, std::hypot(stick.x(), stick.y()) * 5000 * dt);
        QVERIFY(std::abs(speed(*tank) - first) < 1e-9);
        // Gains add up while the stick is held: 83.3 per update for a full stick and 41.7 for the
        // half one, so the limits are reached after about 5, 3 and 12 updates. The space steps
        // first so that the next update can show the body's new position.
        for (int i = 0; i < 30; ++i) {
            space.step(dt);
            tank->updateTankMechanics(dt, controls);
        }
        QVERIFY(std::abs(speed(*tank) - limit) < 1e-9);
        // The body carries the tank's own velocity and the hull faces along it.
        QVERIFY(std::abs(tank->tankBody()->velocity().x() - tank->tankVelocity().m_x) < 1e-3);
        // Exactly along +x is drawn facing up, by the zero rule.
        const double heading = std::atan2(stick.y(), stick.x());
        QVERIFY(std::abs(tank->getBaseDirection() - (heading == 0 ? -Pi / 2 : heading)) < 1e-9);
        // The display follows the body, which the space moved.
        QVERIFY(tank->x() != 100 || tank->y() != 100);

        // Released: a fifth of the speed goes every update, whatever the elapsed time.
        controls.moveHeld = false;
        const double before = speed(*tank);
        // From 350 this leaves 280, the same as a step of a sixtieth of a second would.
        tank->updateTankMechanics(0.5, controls);
        QVERIFY(std::abs(speed(*tank) - before * 0.8) < 1e-9);
    }

    void freezeDampsEveryUpdate() {
        kf::Space space;
        auto tank = idleTank(space);
        FakeControls controls;
        controls.moveHeld = true;
        controls.move = QPointF(1, 0);
        for (int i = 0; i < 10; ++i)
            tank->updateTankMechanics(1.0 / 60, controls);
        tank->tankStates().setState(TankStates::FREEZE_STATE);
        QCOMPARE(tank->freezeDamp(), 0.05);
        const double v = speed(*tank);
        tank->updateTankMechanics(1.0 / 60, controls);
        // The limit is applied first and the freeze factor last: min(350, 350 + 83.3) * 0.05 is
        // 17.5. With the stick released, the next update applies both factors: 17.5 * 0.8 * 0.05
        // is 0.7.
        QVERIFY(std::abs(speed(*tank) - std::min(350.0, v + 5000.0 / 60) * 0.05) < 1e-9);
        controls.moveHeld = false;
        const double held = speed(*tank);
        tank->updateTankMechanics(1.0 / 60, controls);
        QVERIFY(std::abs(speed(*tank) - held * 0.8 * 0.05) < 1e-9);
        run(*tank, 10.1);
        QCOMPARE(tank->tankStates().current, TankStates::IDLE_STATE);
        QCOMPARE(tank->freezeDamp(), 1.0);
    }

    void speedUpRaisesTheLimitForItsDuration() {
        kf::Space space;
        auto tank = idleTank(space, 2);
        tank->speedUpDuration = 5;
        tank->setIsSpeedUp(true);
        QCOMPARE(tank->speedLimit(), 650.0);
        QVERIFY(tank->nitrous()->visible());
        tank->setIsSpeedUp(true); // a second request while running changes nothing
        QCOMPARE(tank->speedLimit(), 650.0);
        // 4.9 and then 0.2 seconds put the checks on either side of the 5 second duration. The
        // limit returns by timer, without a driving update.
        run(*tank, 4.9);
        QCOMPARE(tank->speedLimit(), 650.0);
        run(*tank, 0.2);
        QCOMPARE(tank->speedLimit(), 500.0);
        QVERIFY(!tank->isSpeedUp() && !tank->nitrous()->visible());
    }

    void spawnLastsItsClipThenIdles() {
        kf::Space space;
        Tank tank;
        tank.initTankMechanics(space, TankType);
        QStringList sounds;
        // Hooked before the state is entered, because the sound is requested inside setState().
        // The expected name must match the tank's spelling letter for letter.
        TankLinks::playFx = [&sounds](const QString& s) { sounds << s; };
        tank.tankStates().setState(TankStates::SPAWN_STATE);
        QCOMPARE(sounds, QStringList{"spwaning"});
        auto* clip = static_cast<kf::MovieClip*>(tank.getChildAt(tank.numChildren() - 1));
        const double length = clip->totalTime();
        QVERIFY(length > 0.5 && length < 1.5);
        // The times are taken from the clip, so they follow the art: still spawning 0.05 seconds
        // before its end, idle 0.05 seconds after it.
        run(tank, length - 0.05);
        QCOMPARE(tank.tankStates().current, TankStates::SPAWN_STATE);
        run(tank, 0.1);
        QCOMPARE(tank.tankStates().current, TankStates::IDLE_STATE);
        // Idle clip at the bottom, turning with the hull.
        auto* idle = static_cast<kf::MovieClip*>(tank.getChildAt(0));
        QVERIFY(idle->loop());
        tank.moveTankTo(1.0);
        tank.updateTank();
        QCOMPARE(idle->rotation(), 1.0);
    }

    void shieldAndFreezeOnlyFromIdle() {
        kf::Space space;
        Tank tank;
        tank.initTankMechanics(space, TankType);
        tank.tankStates().setState(TankStates::SPAWN_STATE);
        for (const QString& s : {TankStates::SHIELD_STATE, TankStates::FREEZE_STATE}) {
            tank.tankStates().setState(s);
            QCOMPARE(tank.tankStates().current, TankStates::SPAWN_STATE);
        }
        run(tank, 2);
        tank.tankStates().setState(TankStates::SHIELD_STATE);
        tank.tankStates().setState(TankStates::FREEZE_STATE);
        QCOMPARE(tank.tankStates().current, TankStates::SHIELD_STATE);
    }

    void shieldWearsThenEnds() {
        kf::Space space;
        auto tank = idleTank(space);
        listen(*tank);
        tank->setShieldCapacity(50);
        tank->tankStates().setState(TankStates::SHIELD_STATE);
        auto* clip = static_cast<kf::MovieClip*>(tank->getChildAt(tank->numChildren() - 1));
        const qint32 health = tank->tankHealth();
        // 50 - 20 leaves 30, and 30 / 50 is the alpha of 0.6, which is checked after updateTank()
        // has refreshed the clip. The tank's own health is untouched, yet tankHit is still sent.
        tank->hitBullet(20);
        tank->updateTank();
        QCOMPARE(clip->alpha(), 0.6);
        QCOMPARE(tank->tankHealth(), health);
        QCOMPARE(m_events, QStringList{"tankHit"});
        // 40 is more than the 30 left: the shield ends inside this call, before the second tankHit
        // goes out, and the extra 10 are not taken from the tank.
        tank->hitBullet(40);
        QCOMPARE(m_events, (QStringList{"tankHit", "shieldOver", "tankHit"}));
        QCOMPARE(tank->tankStates().current, TankStates::IDLE_STATE);
        QCOMPARE(tank->tankHealth(), health);
    }

    void shieldEndsAfterTenSecondsKeepingWhatIsLeft() {
        kf::Space space;
        auto tank = idleTank(space);
        tank->setShieldCapacity(50);
        tank->tankStates().setState(TankStates::SHIELD_STATE);
        tank->hitBullet(10);
        run(*tank, 9.9);
        QCOMPARE(tank->tankStates().current, TankStates::SHIELD_STATE);
        run(*tank, 0.2);
        QCOMPARE(tank->tankStates().current, TankStates::IDLE_STATE);
        QCOMPARE(tank->shieldHealth(), 40);
    }

    void shieldOfNoCapacityIsTransparent() {
        kf::Space space;
        auto tank = idleTank(space);
        // No capacity has been set, so a plain health / capacity would be 0 / 0; the clip must get
        // alpha 0, not NaN.
        tank->tankStates().setState(TankStates::SHIELD_STATE);
        auto* clip = static_cast<kf::MovieClip*>(tank->getChildAt(tank->numChildren() - 1));
        tank->updateTank();
        QCOMPARE(clip->alpha(), 0.0);
        QCOMPARE(TankShieldState::clipPrefixFor(7), TankShieldState::ARMOUR_CLIP_PREFIX);
        QCOMPARE(TankShieldState::clipPrefixFor(3), TankShieldState::CLIP_PREFIX);
    }

    void shieldHealthZeroOutsideTheShieldChangesNothing() {
        kf::Space space;
        auto tank = idleTank(space);
        listen(*tank);
        // With the shield up, running out sends shieldOver and returns the tank to idle; on an
        // idle tank the same value must send nothing.
        tank->setShieldHealth(0);
        QVERIFY(m_events.isEmpty());
        QCOMPARE(tank->tankStates().current, TankStates::IDLE_STATE);
    }

    void hitsOnHealth_data() {
        QTest::addColumn<qint32>("health");
        QTest::addColumn<qint32>("damage");
        QTest::addColumn<qint32>("left");
        QTest::addColumn<QString>("event");
        // A hit equal to the health already kills, and a lethal hit leaves the stored health as it
        // was: 6 - 5 gives 1, but 5 - 5 keeps 5 and 3 - 20 keeps 3.
        QTest::newRow("5 of 6 survives") << 6 << 5 << 1 << "tankHit";
        QTest::newRow("5 of 5 is lethal") << 5 << 5 << 5 << "tankKilled";
        QTest::newRow("overkill") << 3 << 20 << 3 << "tankKilled";
    }
    void hitsOnHealth() {
        QFETCH(qint32, health);
        QFETCH(qint32, damage);
        QFETCH(qint32, left);
        QFETCH(QString, event);
        kf::Space space;
        auto tank = idleTank(space);
        // Set once the tank is idle, because reaching idle can change the health, as when 150
        // becomes 75 in deathAndRespawnInPractice().
        tank->setTankHealth(health);
        listen(*tank);
        tank->hitBullet(damage);
        QCOMPARE(tank->tankHealth(), left);
        QCOMPARE(m_events, QStringList{event});
        QCOMPARE(tank->tankStates().current == TankStates::DEMOLISH_STATE, event == "tankKilled");
    }

    void deathAndRespawnInPractice() {
        kf::Space space;
        auto tank = idleTank(space, 1, Vector2d(150, 150));
        listen(*tank);
        QPointF spawnedAt;
        // Keeps the chosen point for the checks below, since either of player 1's two points will
        // do. A failing QCOMPARE in here returns from the lambda only; the test runs on but is
        // recorded as failed.
        tank->addEventListener(GamePlayEvent::TANK_SPAWN, [&](kf::Event& e) {
            spawnedAt = static_cast<GamePlayEvent&>(e).spawnPoint;
            // Listeners run before the tank moves.
            QCOMPARE(tank->tankStates().current, TankStates::DEMOLISH_STATE);
        });
        int tracked = 0;
        TankLinks::trackRules = [&tracked] { ++tracked; };
        tank->setTankHealth(10);
        tank->hitBullet(10);
        // The tank is already being demolished, so this hit must not send a second tankKilled.
        tank->hitBullet(10);
        QCOMPARE(m_events, QStringList{"tankKilled"});
        QCOMPARE(tank->hull()->alpha(), 0.0);
        QCOMPARE(tank->healthBar()->alpha(), 0.0);
        auto* destroy = static_cast<kf::MovieClip*>(tank->getChildAt(0));
        QCOMPARE(destroy->y(), -40.0);
        const double clip = destroy->totalTime();
        QVERIFY(clip > 0.5 && clip < 2);
        // The respawn follows about half a second after the clip: not yet at clip + 0.45, done by
        // clip + 0.55.
        run(*tank, clip + 0.45);
        QCOMPARE(m_events, QStringList{"tankKilled"});
        run(*tank, 0.1);
        QCOMPARE(m_events, (QStringList{"tankKilled", "tankSpawn"}));
        QVERIFY(GameData::player1SpawnPoints.contains(spawnedAt));
        QCOMPARE(tank->tankStates().current, TankStates::SPAWN_STATE);
        QCOMPARE(tracked, 1);
        QCOMPARE(QPointF(tank->tankPos().m_x, tank->tankPos().m_y), spawnedAt);
        QVERIFY(std::abs(tank->x() - spawnedAt.x()) < 1e-6);
        // Full health while spawning, then half the armour in practice.
        QCOMPARE(tank->tankHealth(), 150);
        // Two seconds outlast the spawn clip; reaching idle then halves the health while the limit
        // stays at 150.
        run(*tank, 2);
        QCOMPARE(tank->tankStates().current, TankStates::IDLE_STATE);
        QCOMPARE(tank->tankHealth(), 75);
        QCOMPARE(tank->healthLimit(), 150);
        QCOMPARE(GameData::myDeaths, 0u);
    }

    void multiplayerRespawnsOnItsOwnSideOnly_data() {
        QTest::addColumn<quint32>("player");
        QTest::addColumn<bool>("own");
        QTest::newRow("player 2's own tank") << 2u << true;
        QTest::newRow("the opponent's tank") << 1u << false;
    }
    void multiplayerRespawnsOnItsOwnSideOnly() {
        QFETCH(quint32, player);
        QFETCH(bool, own);
        // Must come before the next two lines, as enterBattle() sets the player back to 1 and
        // clears the user name.
        enterBattle(5, UIStates::GAME_STATE);
        GameData::I_AM_PLAYER = player;
        GameData::myUserName = QStringLiteral("me");
        kf::Space space;
        auto tank = idleTank(space);
        tank->playerName = own ? QStringLiteral("me") : QStringLiteral("them");
        listen(*tank);
        tank->hitBullet(100);
        // Long enough for the destruction clip, the pause and a respawn. Player 2 has one spawn
        // point, (900, 900), so the new x is known; the opponent's tank stays in its demolish
        // state and sends no tankSpawn.
        run(*tank, 5);
        if (own) {
            QCOMPARE(m_events, (QStringList{"tankKilled", "tankSpawn"}));
            QCOMPARE(tank->x(), 900.0);
        } else {
            QCOMPARE(m_events, QStringList{"tankKilled"});
            QCOMPARE(tank->tankStates().current, TankStates::DEMOLISH_STATE);
        }
    }

    void infiltrationCountsDeaths() {
        enterBattle(4);
        kf::Space space;
        auto tank = idleTank(space);
        tank->hitBullet(100);
        QCOMPARE(GameData::myDeaths, 1u);
    }

    void lethalHitWhileFrozenKillsOnceAfterTheFreeze() {
        kf::Space space;
        auto tank = idleTank(space);
        listen(*tank);
        tank->tankStates().setState(TankStates::FREEZE_STATE);
        // This hit kills: tankKilled goes out at once, but the freeze is not cut short. The two
        // hits after it find a dead tank and send neither tankKilled nor tankHit.
        tank->hitBullet(100);
        tank->hitBullet(100);
        tank->hitBullet(1);
        QCOMPARE(m_events, QStringList{"tankKilled"});
        QCOMPARE(tank->tankStates().current, TankStates::FREEZE_STATE);
        // Once the freeze runs out the tank goes to the demolish state instead of idle, and the
        // usual respawn follows.
        run(*tank, 10.2);
        QCOMPARE(tank->tankStates().current, TankStates::DEMOLISH_STATE);
        run(*tank, 3);
        QCOMPARE(m_events, (QStringList{"tankKilled", "tankSpawn"}));
    }

    void trophyDropFollowsTheKill() {
        kf::Space space;
        auto tank = idleTank(space, 0, Vector2d(500, 400));
        GameData::iHaveTrophy = true;
        listen(*tank);
        QPointF drop;
        tank->addEventListener(GamePlayEvent::TROPHY_DROP_EVENT,
                               [&drop](kf::Event& e) { drop = static_cast<GamePlayEvent&>(e).dropPoint; });
        // Both events are sent within this call, the kill first. The drop point is 40 less than
        // the tank's position on both axes.
        tank->hitBullet(100);
        QCOMPARE(m_events, (QStringList{"tankKilled", "trophyDropEvent"}));
        QCOMPARE(drop, QPointF(460, 360));
    }

    void recoilAndArrows() {
        enterBattle(1, UIStates::GAME_STATE);
        kf::Space space;
        auto tank = idleTank(space, 0, Vector2d(0, 0));
        // The turret jumps 20 back against the shot at once and is in place again within 0.3
        // seconds.
        tank->shoot(Vector2d(0, 2));
        QCOMPARE(tank->turret()->y(), -20.0);
        run(*tank, 0.3);
        QCOMPARE(tank->turret()->y(), 0.0);

        tank->updateArrows(QPointF(100, 0), QPointF(0, 100), QPointF(-100, 0));
        QVERIFY(tank->arrow(Tank::OppArrow)->visible() && tank->arrow(Tank::TrophyArrow)->visible());
        QVERIFY(!tank->arrow(Tank::ExitArrow)->visible());
        QCOMPARE(tank->arrow(Tank::OppArrow)->rotation(), Pi / 2);
        GameData::iHaveTrophy = true;
        tank->updateArrows(QPointF(100, 0), QPointF(0, 100), QPointF(-100, 0));
        QVERIFY(tank->arrow(Tank::ExitArrow)->visible() && !tank->arrow(Tank::TrophyArrow)->visible());
    }
};

// This creates the application object needed by the event loop in which playStore() waits for the
// art. The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTank)
#include "tst_tank.moc"
