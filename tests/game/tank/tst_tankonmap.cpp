/*
 * Checks what happens when a tank or bullet touches something on a loaded map: pickups, a match
 * freeze, and a crate that wears and breaks. A test places the tank with setPosition() or fires
 * the bullet, then calls steps(), where the map's space finds the contacts. Results are read from
 * the map events in m_events, the tank states and the counters. init() renews the shared battle
 * data before each test.
 */
#include "BattleFixture.h"

#include "engine/physics/Body.h"
#include "game/data/DataFiles.h"
#include "game/data/TankStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/map/MapBodies.h"
#include "game/objects/map/MapTank.h"

#include <QtTest>

// The battle tank and a real bullet on a real map: the map's contact rules reach both through their
// bodies.
class TestTankOnMap : public QObject {
    Q_OBJECT
private:
    QStringList m_events;

    // The map data is static and enterBattle() leaves it alone, so one load serves all tests. A
    // failing QVERIFY returns from this function only, not from init().
    static void loadMapData() {
        if (!GameData::mapData.collectiblesData.isEmpty())
            return;
        QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/MapData.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        doc.setContent(&f);
        DataFiles::readMapData(doc);
    }
    // The coordinates in the tests are tied to this map: coin, shield and freeze lie at x 200, 320
    // and 440 on y 300.
    static QString arena() { return QStringLiteral(KF_FIXTURES_DIR "/maps/arena.tmx"); }

    void listen(GameMap& map) {
        m_events.clear();
        for (const QString& t : {GamePlayEvent::COIN_COLLECTION_EVENT, GamePlayEvent::SHIELD_COLLECTION_EVENT,
                                 GamePlayEvent::FREEZE_COLLECTION_EVENT})
            map.addEventListener(t, [this](kf::Event& e) { m_events << e.type(); });
    }

    // A tank of the map, spawned and idle at `at`.
    static std::unique_ptr<Tank> tankOn(GameMap& map, QPointF at, const QString& player = QString()) {
        auto tank = std::make_unique<Tank>();
        tank->setTankType(0);
        tank->playerName = player;
        tank->setTankPos(Vector2d(at.x(), at.y()));
        tank->initTankMechanics(&map);
        tank->tankStates().setState(TankStates::SPAWN_STATE);
        // The map's space is not stepped in these three seconds, so the tank touches nothing while
        // it spawns.
        run(*tank, 3);
        return tank;
    }

    // The space moves first so that contacts are handled before the bullet and tank update.
    // frame() advances the shared juggler itself, so without a tank it is advanced here, once per
    // frame either way. Only the tank passed in gets its state tick.
    static void steps(GameMap& map, Tank* tank, int frames, Bullet* bullet = nullptr) {
        for (int i = 0; i < frames; ++i) {
            map.updateSpace(1.0 / 60);
            if (bullet)
                bullet->update(1.0 / 60);
            if (tank)
                frame(*tank);
            else
                kf::Juggler::main().advanceTime(1.0 / 60);
        }
    }

private slots:
    void init() {
        loadMapData();
        // Comes before the user name is set, because enterBattle() clears it.
        enterBattle(4);
        GameData::currentMapNumber = 1;
        GameData::playerProfile.reset();
        GameData::myUserName = "me";
        GameData::oppName = "opp";
    }

    void bodyLeadsToTheTankAndTheBullet() {
        GameMap map(arena());
        QVERIFY(map.buildError().isEmpty());
        auto tank = tankOn(map, {100, 300});
        QVERIFY(tank->tankBody());
        QVERIFY(tank->tankBody()->interactionTypes().contains(map.tankCollisionType));
        QCOMPARE(MapBodies::tank(*tank->tankBody()), &tank->onMap());
        QCOMPARE(MapBodies::bullet(*tank->tankBody()), nullptr);

        Bullet bullet;
        bullet.attachBody(*map.space());
        QCOMPARE(MapBodies::bullet(*bullet.body()), &bullet.onMap());
        QCOMPARE(MapBodies::tank(*bullet.body()), nullptr);

        // A body outliving its tank names nothing.
        kf::Body* body = tank->tankBody();
        tank.reset();
        QCOMPARE(MapBodies::tank(*body), nullptr);
    }

    void realTankTakesCoinShieldFreeze() {
        GameMap map(arena());
        listen(map);
        int tracks = 0;
        map.hooks.trackRules = [&] { ++tracks; };
        auto tank = tankOn(map, {100, 300});
        QVERIFY(tank->isInState(TankStates::IDLE_STATE));

        tank->setPosition(200, 300); // the coin
        steps(map, tank.get(), 2);
        QVERIFY(tank->coinClip() && tank->coinClip()->visible());
        tank->setPosition(320, 300); // the shield
        steps(map, tank.get(), 2);
        QVERIFY(tank->isInState(TankStates::SHIELD_STATE));
        QCOMPARE(tank->shieldCapacity(), 50);
        tank->setPosition(440, 300); // the freeze: in single player it freezes the bots, not the tank
        steps(map, tank.get(), 2);
        QCOMPARE(m_events,
                 (QStringList{"coinCollectionEvent", "shieldCollectionEvent", "freezeCollectionEvent"}));
        QCOMPARE(tracks, 3);
        QVERIFY(tank->isInState(TankStates::SHIELD_STATE));
        // All three pickups are used up, the freeze included, though it left this tank's state
        // alone.
        for (qint32 i : {0, 1, 2})
            QVERIFY(!map.collectibles.value(i)->collisionRect().isCollidable);
    }

    void matchFreezeStopsTheOpponentAndCoinsAreListed() {
        enterBattle(0, UIStates::GAME_STATE);
        GameData::myUserName = "me";
        GameData::oppName = "opp";
        GameMap map(arena());
        listen(map);
        auto me = tankOn(map, {100, 300}, "me");
        auto opp = tankOn(map, {600, 500}, "opp");
        // The map asks for the opponent by name through this hook; an unknown name gives null.
        map.hooks.findTank = [&](const QString& name) -> MapTank* {
            return name == "opp" ? &opp->onMap() : nullptr;
        };
        me->setPosition(200, 300);
        steps(map, me.get(), 2);
        // Jumps straight from the coin to the freeze, past the shield at 320, so this tank stays
        // idle. The opponent is idle too, which a freeze requires.
        me->setPosition(440, 300);
        steps(map, me.get(), 2);
        QCOMPARE(m_events, (QStringList{"coinCollectionEvent", "freezeCollectionEvent"}));
        QCOMPARE(me->matchCoinIDsCollected, QList<qint32>{0});
        QVERIFY(opp->isInState(TankStates::FREEZE_STATE));
        QVERIFY(me->isInState(TankStates::IDLE_STATE));
    }

    void realBulletReflectsWearsAndBreaksACrateAndFliesOn() {
        GameMap map(arena());
        QCOMPARE(map.crates.size(), 1);
        CrateBlock* crate = map.crates.first();
        const double full = crate->health();
        Bullet bullet;
        bullet.attachBody(*map.space());
        bullet.addCollisionType(map.bulletCollisionType);
        bullet.addToSpace(*map.space());
        // Three counted hits use the bullet up: the crate's first, the bottom wall and the top
        // wall.
        bullet.bulletReflectionsCount = 3;
        bullet.setDamageCount(5);
        bullet.setStartPos(620, 300);
        bullet.setStartVel(0, -1200);

        // Up into the crate: worn, counted, sent back down.
        steps(map, nullptr, 15, &bullet);
        QCOMPARE(crate->health(), full - 5);
        QCOMPARE(bullet.hitCount, 1u);
        QVERIFY(bullet.body()->velocity().y() > 0);
        // Down off the bottom wall and up again through the crate, which breaks without counting.
        for (int i = 0; i < 120 && !crate->isDestroyed(); ++i)
            steps(map, nullptr, 1, &bullet);
        // The second hit of 5 breaks the crate. The count of 2 comes from the bottom wall, and the
        // velocity still points up because a breaking crate does not reflect the bullet.
        QVERIFY(crate->isDestroyed());
        QCOMPARE(bullet.hitCount, 2u);
        QVERIFY(!bullet.readyToDispose());
        QVERIFY(bullet.body()->velocity().y() < 0);
        // On past where the crate stood to the top wall, which spends it.
        for (int i = 0; i < 60 && !bullet.readyToDispose(); ++i)
            steps(map, nullptr, 1, &bullet);
        QVERIFY(bullet.readyToDispose());
        QCOMPARE(bullet.hitCount, 3u);
        QVERIFY(bullet.y() < 100);
    }
};

QTEST_MAIN(TestTankOnMap)
#include "tst_tankonmap.moc"
