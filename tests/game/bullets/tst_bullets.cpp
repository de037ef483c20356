/*
 * Runs a tank's bullet manager against a real physics space and checks what it fires, when it
 * refuses, and how bullets return to their pool. Except for the pool case, each test builds a
 * Battle, sets the fake controls and then either steps the whole battle or calls the manager
 * directly. Results are read from the manager's bullet lists, from the recorded shot events and
 * from the physics bodies. Cases that trigger the missile also need a Root in place before the
 * Battle is built, and they clear it at the end.
 */
#include "../tank/BattleFixture.h"

#include "engine/display/MovieClip.h"
#include "engine/display/Sprite.h"
#include "engine/physics/Body.h"
#include "game/data/BulletData.h"
#include "game/data/TankStates.h"
#include "game/events/GameEvent.h"
#include "game/managers/BulletManager.h"
#include "game/objects/bullets/Bullet.h"
#include "game/utils/DisplayObjectPool.h"

#include <QTest>

#include <cmath>
#include <stdexcept>

namespace {
// The manager is given both types and marks its bullets' bodies with them, so collision listeners
// can tell a bot's bullets from the others.
const kf::InteractionType BulletType(QStringLiteral("bullet"));
const kf::InteractionType BotBulletType(QStringLiteral("botBullet"));

double length(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}
} // namespace

// A battle: a space, a container, the own tank idle at (400, 400) and its bullet manager reading
// the fake controls.
struct Battle {
    // Members are destroyed in reverse order, so the manager goes first, while the tank, controls,
    // container and space it was given still exist. Keep this order when adding members.
    kf::Space space;
    kf::Sprite container;
    std::unique_ptr<Tank> tank;
    FakeControls controls;
    std::unique_ptr<BulletManager> bullets;
    // Holds copies of the events, so a case can examine them after the dispatch has ended.
    QList<GamePlayEvent> shots;

    explicit Battle(quint32 model = 0, qint32 weapon = 0) {
        GameData::currentTankNum = model;
        tank = idleTank(space, model, Vector2d(400, 400));
        tank->primaryWeaponID = weapon;
        // The missile takes its type from here; the missile case expects 4 in its shot event.
        tank->secondaryWeaponID = 4;
        bullets = std::make_unique<BulletManager>(space, BulletType, BotBulletType, &container, nullptr, tank.get());
        bullets->setControls(&controls);
        bullets->addEventListener(GamePlayEvent::BULLET_SHOT,
                                  [this](kf::Event& e) { shots.append(static_cast<GamePlayEvent&>(e)); });
    }
    // The bullets come last, after the physics, so a bullet fired in this step has not moved yet
    // and still has its launch velocity when the case reads it.
    void step(double seconds = 1.0 / 60) {
        kf::Juggler::main().advanceTime(seconds);
        space.step(seconds);
        tank->updateTank();
        bullets->updateBullets(seconds);
    }
    // The aim stays held until a case clears aimHeld, so each later update may fire again once the
    // cooldown allows it.
    void aim(QPointF at) {
        controls.aimHeld = true;
        controls.aim = at;
    }
};

class TestBullets : public QObject {
    Q_OBJECT
private slots:
    void init() { enterBattle(); }

    void poolHandsOutLastReturnedFirst() {
        int made = 0;
        // The pool makes its three objects up front; counter() tells how many are free.
        DisplayObjectPool pool([&made] { ++made; return new kf::Sprite(); }, 3);
        QCOMPARE(made, 3);
        QCOMPARE(pool.counter(), 3);
        kf::DisplayObject* a = pool.getObject();
        kf::DisplayObject* b = pool.getObject();
        // Objects are taken from the end of the list: index 2 first, then index 1.
        QVERIFY(a == pool.all().at(2) && b == pool.all().at(1));
        pool.returnObject(a);
        // The object returned last is the next one out. The reuse case further down relies on
        // this.
        QCOMPARE(pool.getObject(), a);
        pool.getObject();
        QCOMPARE(pool.counter(), 0);
        try {
            // An empty pool throws and does not grow, so `made` is still 3 afterwards.
            pool.getObject();
            QFAIL("an empty pool handed out an object");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("You exhausted the pool!"));
        }
        QCOMPARE(made, 3);
    }

    void weaponCadenceSpeedAndDamage_data() {
        QTest::addColumn<quint32>("model");
        QTest::addColumn<qint32>("weapon");
        QTest::addColumn<quint32>("damage");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("cooldown");
        QTest::addColumn<quint32>("reflections");
        QTest::newRow("model 0 normal") << 0u << 0 << 5u << 1200.0 << 0.3 << 1u;
        // Against the normal weapon, one shot has twice the damage and cooldown, 1.5 times the
        // speed (1800 to 1200) and a second reflection.
        QTest::newRow("model 0 one shot") << 0u << 1 << 10u << 1800.0 << 0.6 << 2u;
        QTest::newRow("model 0 three shot") << 0u << 2 << 5u << 900.0 << 0.36 << 1u;
        QTest::newRow("model 0 shot gun") << 0u << 3 << 20u << 1200.0 << 0.75 << 1u;
        // Model 4 has the same damage and speed as model 0 but two thirds of its cooldown: 0.2 to
        // 0.3 and 0.5 to 0.75.
        QTest::newRow("model 4 normal") << 4u << 0 << 5u << 1200.0 << 0.2 << 1u;
        QTest::newRow("model 4 shot gun") << 4u << 3 << 20u << 1200.0 << 0.5 << 1u;
    }
    void weaponCadenceSpeedAndDamage() {
        QFETCH(quint32, model);
        QFETCH(qint32, weapon);
        QFETCH(quint32, damage);
        QFETCH(double, speed);
        QFETCH(double, cooldown);
        QFETCH(quint32, reflections);
        Battle battle(model, weapon);
        battle.aim(QPointF(1, 0));
        battle.step();
        // The three-shot weapon adds three bullets for one shot. The row's damage is that of a
        // single bullet.
        const int perShot = weapon == 2 ? 3 : 1;
        QCOMPARE(battle.bullets->myBullets().size(), perShot);
        Bullet* bullet = battle.bullets->myBullets().first();
        QCOMPARE(bullet->damageCount(), damage);
        QCOMPARE(bullet->bulletReflectionsCount, reflections);
        QVERIFY(std::abs(length(bullet->body()->velocity()) - speed) < 0.5);
        QVERIFY(!battle.tank->isAbleToShoot());
        // Hold the aim: the next shot leaves once the cooldown has passed.
        const double dt = 0.01;
        double waited = 0;
        // The loop ends when the next shot adds to the list. The bound of 2 s stops it for a
        // weapon that does not fire again, and the check below then fails.
        while (battle.bullets->myBullets().size() == perShot && waited < 2) {
            battle.step(dt);
            waited += dt;
        }
        // Time is counted in steps of 0.01 s, so the tolerance allows for two and a half steps.
        QVERIFY2(std::abs(waited - cooldown) < 0.025, qPrintable(QString::number(waited)));
    }

    void threeWaySpreadsFiveDegreesEachSide() {
        Battle battle(0, 2);
        battle.bullets->bulletDamageRetentionTime = 5;
        battle.bullets->setIsDamageUp(true);
        battle.aim(QPointF(0, -1));
        battle.step();
        QCOMPARE(battle.shots.size(), 3);
        // The order of firing: the middle bullet first, then the one at -5 and the one at +5
        // degrees.
        const double expected[] = {0, -5, 5};
        for (int i = 0; i < 3; ++i) {
            const Vector2d& v = battle.shots[i].bulletVelocity;
            // Aiming up is (0, -1), which atan2 gives as -90 degrees. Adding a quarter turn makes
            // the aim zero, so the result is the spread alone.
            const double degrees = (std::atan2(v.m_y, v.m_x) + M_PI / 2) * 180 / M_PI;
            QVERIFY(std::abs(degrees - expected[i]) < 1e-6);
            // The damage boost doubles the normal 5, and the event carries the factor, so that a
            // receiver can work out the same damage.
            QCOMPARE(battle.bullets->myBullets()[i]->damageCount(), 10u);
            QCOMPARE(battle.shots[i].damageFactor, 2.0);
            // All three drawn turned to the aim itself.
            QVERIFY(std::abs(battle.bullets->myBullets()[i]->rotation() - (-M_PI)) < 1e-9 ||
                    std::abs(battle.bullets->myBullets()[i]->rotation() - M_PI) < 1e-9);
        }
    }

    void ownBulletLimit_data() {
        QTest::addColumn<qint32>("weapon");
        QTest::addColumn<int>("flying");
        QTest::addColumn<int>("after");
        QTest::newRow("10 flying, one more") << 0 << 10 << 11;
        // The limit is checked before the shot and not per bullet. With 10 flying a shot may still
        // leave, and a three-way shot adds all of its bullets, which makes 13; from 11 on nothing
        // is fired.
        QTest::newRow("10 flying, three-way adds three") << 2 << 10 << 13;
        QTest::newRow("11 flying, none") << 0 << 11 << 11;
    }
    void ownBulletLimit() {
        QFETCH(qint32, weapon);
        QFETCH(int, flying);
        QFETCH(int, after);
        Battle battle(0, 0);
        battle.aim(QPointF(1, 0));
        // Adding bullets directly passes over both the cooldown and the limit, so the list can be
        // filled to any size.
        for (int i = 0; i < flying; ++i)
            battle.bullets->addMyBullet(0);
        battle.tank->primaryWeaponID = weapon;
        // Clears the cooldown, so that only the limit can hold back the shot below.
        battle.tank->setIsAbleToShoot(true);
        battle.bullets->updateBullets(1.0 / 60);
        QCOMPARE(battle.bullets->myBullets().size(), after);
    }

    void shotLeavesFromTheMuzzle_data() {
        QTest::addColumn<QPointF>("stick");
        QTest::addColumn<QPointF>("start");
        QTest::newRow("full deflection") << QPointF(1, 0) << QPointF(455, 400);
        // Only the stick's direction counts: at half deflection the bullet still starts 55 px from
        // the tank's centre and flies at the full 1200.
        QTest::newRow("half deflection") << QPointF(0, 0.5) << QPointF(400, 455);
        QTest::newRow("held without deflection: along the turret, up") << QPointF(0, 0) << QPointF(400, 345);
    }
    void shotLeavesFromTheMuzzle() {
        QFETCH(QPointF, stick);
        QFETCH(QPointF, start);
        Battle battle;
        battle.aim(stick);
        // Turns the turret by the controls before the manager fires. Battle::step() does not do
        // this, since it never hands the controls to the tank.
        battle.tank->updateTankMechanics(1.0 / 60, battle.controls);
        battle.bullets->updateBullets(1.0 / 60);
        QCOMPARE(battle.shots.size(), 1);
        const Vector2d& at = battle.shots[0].bulletStartPos;
        QVERIFY(std::abs(at.m_x - start.x()) < 1e-6 && std::abs(at.m_y - start.y()) < 1e-6);
        QVERIFY(std::abs(length(battle.bullets->myBullets()[0]->body()->velocity()) - 1200) < 0.5);
        // The turret recoils against the shot.
        QVERIFY(battle.tank->turret()->x() != 0 || battle.tank->turret()->y() != 0);
    }

    void tapShootingFiresAlongThePadDirection() {
        GameData::isTapShooting = true;
        Battle battle;
        // With tap shooting on, the held pad and its direction fire the shot; aimHeld stays unset.
        battle.controls.padHeld = true;
        battle.controls.tapDirection = QPointF(0, 1);
        battle.step();
        QCOMPARE(battle.shots.size(), 1);
        QVERIFY(std::abs(battle.shots[0].bulletVelocity.m_y - 1200) < 1e-6);
    }

    void noShotWhileDestroyed() {
        Battle battle;
        battle.aim(QPointF(1, 0));
        battle.tank->hitBullet(1000);
        battle.step();
        QVERIFY(battle.shots.isEmpty());
        Root root;
        Root::setRoot(&root);
        // A second battle, built once the Root is set, since the missile is triggered by an event
        // sent through the Root. The first battle covers the primary weapon.
        Battle missileBattle;
        missileBattle.tank->hitBullet(1000);
        root.dispatchEvent(*new GameEvent(GameEvent::UPGRADE_TRIGGERED, false, QVariantMap{{"id", "1"}}));
        QVERIFY(missileBattle.shots.isEmpty());
        // The Root is a local object, so the static pointer to it must be cleared before it goes
        // out of scope.
        Root::setRoot(nullptr);
    }

    void missileFliesOnAConstantForce() {
        Root root;
        Root::setRoot(&root);
        Battle battle;
        GameEvent other(GameEvent::UPGRADE_TRIGGERED, false, QVariantMap{{"id", "2"}});
        // Upgrade id "2" launches nothing; the missile answers to id "1".
        root.dispatchEvent(other);
        QVERIFY(battle.shots.isEmpty());
        // During the primary cooldown, beyond the limit, along the heading with the aim released.
        battle.aim(QPointF(1, 0));
        for (int i = 0; i < 12; ++i)
            battle.bullets->addMyBullet(0);
        battle.controls.aimHeld = false;
        // With the aim released the missile follows the tank's heading. A quarter turn points down
        // the screen, so its speed and force show up in y.
        battle.tank->tankBody()->setRotation(M_PI / 2);
        GameEvent missile(GameEvent::UPGRADE_TRIGGERED, false, QVariantMap{{"id", "1"}});
        root.dispatchEvent(missile);
        // Twelve direct bullets plus the missile. Twelve is already past the limit of 11, so the
        // missile is not held back by it.
        QCOMPARE(battle.shots.size(), 13);
        QCOMPARE(battle.shots.last().bulletType, 4);
        Bullet* bullet = battle.bullets->myBullets().last();
        QVERIFY(bullet->isMissile() && bullet->missileImage()->visible() && !bullet->bulletImage()->visible());
        QCOMPARE(bullet->damageCount(), 20u);
        QVERIFY(std::abs(bullet->body()->velocity().y() - 200) < 0.01);
        QVERIFY(std::abs(bullet->body()->constantForce().y() - 100) < 1e-9);
        // Steps the space alone for one second, so that the manager has no part in the change of
        // speed.
        for (int i = 0; i < 60; ++i)
            battle.space.step(1.0 / 60);
        // Mass 1: the force of half the launch velocity adds 100 px/s in a second.
        QVERIFY2(std::abs(bullet->body()->velocity().y() - 300) < 2, qPrintable(QString::number(bullet->body()->velocity().y())));
        Root::setRoot(nullptr);
    }

    void opponentRecordKeepsItsVelocity() {
        Battle battle;
        battle.bullets->addOppBullet(
            {{"x", 10.0}, {"y", 20.0}, {"xv", 30.0}, {"yv", -40.0}, {"bdu", true}, {"bt", 1.0}, {"df", 2.0}});
        QCOMPARE(battle.bullets->otherBullets().size(), 1);
        Bullet* bullet = battle.bullets->otherBullets()[0];
        // Weapon type 1 does 10 damage, and the record's factor of 2 makes it 20. The two
        // reflections also come from the weapon type.
        QCOMPARE(bullet->damageCount(), 20u);
        QCOMPARE(bullet->bulletReflectionsCount, 2u);
        QVERIFY(bullet->enemyBullet() && bullet->redClip()->visible() && !bullet->blueClip()->visible());
        // The velocity is the record's own, 50 px/s here, and is not scaled to the weapon's 1800.
        QVERIFY(std::abs(bullet->body()->velocity().x() - 30) < 1e-3 && std::abs(bullet->body()->velocity().y() + 40) < 1e-3);
        // Bullets from records send no BULLET_SHOT; that event announces the player's own shots.
        QVERIFY(battle.shots.isEmpty());
    }

    void badOpponentRecordsAreDropped_data() {
        QTest::addColumn<QVariantMap>("record");
        // A complete record from which each row starts afresh, so that exactly one field is wrong
        // at a time.
        const QVariantMap good{{"x", 1.0}, {"y", 1.0}, {"xv", 1.0}, {"yv", 1.0}, {"bdu", false}, {"bt", 0.0}, {"df", 1.0}};
        QVariantMap r = good;
        r["xv"] = qQNaN();
        QTest::newRow("NaN velocity") << r;
        r = good;
        r["bt"] = 7.0;
        QTest::newRow("weapon type out of range") << r;
        r = good;
        r["df"] = 1e9;
        QTest::newRow("damage factor out of range") << r;
        r = good;
        r.remove("y");
        QTest::newRow("missing start") << r;
    }
    void badOpponentRecordsAreDropped() {
        QFETCH(QVariantMap, record);
        Battle battle;
        battle.bullets->addOppBullet(record);
        QVERIFY(battle.bullets->otherBullets().isEmpty());
        // The pool must still be full: a dropped record may not cost it a bullet.
        QCOMPARE(battle.bullets->pool()->counter(), BulletData::POOL_SIZE);
    }

    void botDamageIsTruncated() {
        Battle battle;
        battle.bullets->addBotBullet(0, 0, 100, 0, 7.9);
        Bullet* bullet = battle.bullets->otherBullets()[0];
        // The fraction is cut off, not rounded: 7.9 becomes 7.
        QCOMPARE(bullet->damageCount(), 7u);
        QVERIFY(bullet->body()->hasInteractionType(BotBulletType) && !bullet->body()->hasInteractionType(BulletType));
        QVERIFY(!bullet->redClip()->visible() && !bullet->blueClip()->visible());
    }

    void spentBulletsLeaveOnePerFrameAndTouchNothing() {
        Battle battle;
        battle.aim(QPointF(1, 0));
        battle.bullets->addMyBullet(0);
        battle.bullets->addMyBullet(0);
        battle.bullets->addMyBullet(0);
        // Releases the aim, so the updates below only clear away spent bullets and fire none.
        battle.controls.aimHeld = false;
        const int bodies = battle.space.bodyCount();
        Bullet* first = battle.bullets->myBullets()[0];
        battle.bullets->myBullets()[0]->setReadyToDispose(true);
        battle.bullets->myBullets()[1]->setReadyToDispose(true);
        // Two bullets are marked, but one update removes just one: the list goes from 3 to 2, and
        // to 1 with the next call.
        battle.bullets->updateBullets(1.0 / 60);
        QCOMPARE(battle.bullets->myBullets().size(), 2);
        // A bullet back in the pool keeps its body, switched off, and is taken off the display.
        // This is why the body count below stays the same.
        QVERIFY(!first->body()->isEnabled() && !first->parent());
        battle.bullets->updateBullets(1.0 / 60);
        QCOMPARE(battle.bullets->myBullets().size(), 1);
        QCOMPARE(battle.bullets->pool()->counter(), BulletData::POOL_SIZE - 1);
        // Nothing is made or freed while firing.
        QCOMPARE(battle.space.bodyCount(), bodies);
    }

    void damageUpEndsButFlyingBulletsKeepTheirDamage() {
        Battle battle;
        battle.bullets->bulletDamageRetentionTime = 5;
        battle.bullets->setIsDamageUp(true);
        battle.aim(QPointF(1, 0));
        battle.bullets->addMyBullet(0);
        Bullet* doubled = battle.bullets->myBullets()[0];
        QCOMPARE(doubled->damageCount(), 10u);
        QVERIFY(doubled->blueClip()->visible());
        // Passing 5 s on the juggler alone ends the boost, without any bullet update. The damage
        // was fixed at launch, so the flying bullet keeps its 10 and only the next one has 5.
        kf::Juggler::main().advanceTime(5.01);
        QVERIFY(!battle.bullets->isDamageUp());
        QCOMPARE(doubled->damageCount(), 10u);
        battle.bullets->addMyBullet(0);
        QCOMPARE(battle.bullets->myBullets()[1]->damageCount(), 5u);
    }

    void reusedBulletShowsNoEarlierClip() {
        Battle battle;
        battle.bullets->addOppBullet(
            {{"x", 0.0}, {"y", 0.0}, {"xv", 1.0}, {"yv", 0.0}, {"bdu", true}, {"bt", 0.0}, {"df", 2.0}});
        Bullet* bullet = battle.bullets->otherBullets()[0];
        bullet->setReadyToDispose(true);
        battle.bullets->updateBullets(1.0 / 60);
        battle.aim(QPointF(1, 0));
        battle.bullets->addMyBullet(0);
        // Proves that this is the same object as the opponent's bullet. With a different one, the
        // checks on leftover clips would say nothing about reuse.
        QCOMPARE(battle.bullets->myBullets()[0], bullet);
        QVERIFY(!bullet->redClip()->visible() && !bullet->blueClip()->visible() && !bullet->enemyBullet());
    }

    void bulletsStrikeWallsButPassEachOther() {
        Battle battle;
        kf::Body* wall = battle.space.createBody(kf::Body::Kind::Static, QPointF(700, 400));
        wall->addShape(kf::Shape::box(20, 400).setFilter(1, -3));
        int wallHits = 0, crossings = 0;
        const kf::InteractionType wallType(QStringLiteral("wall"));
        wall->addInteractionType(wallType);
        battle.space.addListener(kf::ListenerKind::Begin, kf::Interaction::Collision, wallType, BulletType,
                                 [&wallHits](kf::Body&, kf::Body& b, kf::Arbiter&) {
                                     ++wallHits;
                                     // Only marks the bullet, as this runs during the physics
                                     // step. The manager takes it out in the update that follows.
                                     Bullet::fromBody(b)->setReadyToDispose(true);
                                 });
        battle.space.addListener(kf::ListenerKind::Begin, kf::Interaction::Collision, BulletType, BulletType,
                                 [&crossings](kf::Body&, kf::Body&, kf::Arbiter&) { ++crossings; });
        battle.aim(QPointF(1, 0));
        battle.bullets->addMyBullet(0);
        // Flies towards the own bullet on the same line, y = 400, so the two must meet. They close
        // at 40 px per step.
        battle.bullets->addOppBullet(
            {{"x", 650.0}, {"y", 400.0}, {"xv", -1200.0}, {"yv", 0.0}, {"bdu", false}, {"bt", 0.0}, {"df", 1.0}});
        battle.controls.aimHeld = false;
        // Thirty steps are ample: at 1200 px/s a bullet covers 20 px per step, and the wall's
        // centre is 245 px from the muzzle at x = 455.
        for (int i = 0; i < 30; ++i)
            battle.step();
        QCOMPARE(wallHits, 1);
        QCOMPARE(crossings, 0);
        QVERIFY(battle.bullets->myBullets().isEmpty());
    }
};

QTEST_MAIN(TestBullets)
#include "tst_bullets.moc"
