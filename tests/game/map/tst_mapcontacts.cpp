#include "MapTestKit.h"

#include "engine/anim/Juggler.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/events/GamePlayEvent.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"
#include "game/objects/map/Gate.h"

#include <QtTest>

// The contact rules played out on the map's own space with stand-in tanks and bullets.
class TestMapContacts : public QObject {
    Q_OBJECT
private:
    // The types of the events heard since the last listen(), in the order they were sent; repeats
    // are kept, so both order and number can be compared.
    QStringList m_events;
    // Clears the list first, since the test object is shared by the tests and their rows. Just the
    // listed types are recorded: a test that expects an empty list says nothing about other
    // events.
    void listen(GameMap& map) {
        m_events.clear();
        for (const QString& t : {GamePlayEvent::COIN_COLLECTION_EVENT, GamePlayEvent::SHIELD_COLLECTION_EVENT,
                                 GamePlayEvent::FREEZE_COLLECTION_EVENT, GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT,
                                 GamePlayEvent::REACHED_EXIT, GamePlayEvent::TROPHY_COLLECTION_EVENT,
                                 GamePlayEvent::TROPHY_DROP_EVENT})
            map.addEventListener(t, [this](kf::Event& e) { m_events << e.type(); });
    }

private slots:
    void init() {
        loadMapData();
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        GameData::playerProfile.reset();
        GameData::armorID = -1;
        GameData::myUserName = "me";
        GameData::oppName = "opp";
        // Reaching an exit sets this flag for the whole process, so it has to be lowered again or
        // exitNeedsTheTrophyTaken() could pass without an exit being reached.
        GameData::isExitReached = false;
        // The main juggler is shared as well. Delayed calls and tweens of an earlier test's map
        // would otherwise go on running during the frames of the next one.
        kf::Juggler::main().purge();
    }

    void tankTakesCoinShieldFreeze() {
        GameMap map(fixture("arena.tmx"));
        listen(map);
        int tracks = 0;
        // The hook counts how often the map asks for the rules to be checked. Three pickups give 3
        // calls, so a pickup that asked twice or not at all would show.
        map.hooks.trackRules = [&] { ++tracks; };
        StandInTank tank(map, QPointF(200, 300)); // on the coin
        runFrames(map, 2);
        tank.moveTo(QPointF(320, 300)); // the shield
        runFrames(map, 2);
        tank.moveTo(QPointF(440, 300)); // the freeze
        runFrames(map, 2);
        QCOMPARE(m_events, (QStringList{"coinCollectionEvent", "shieldCollectionEvent", "freezeCollectionEvent"}));
        QCOMPARE(tank.coinAnims, 1);
        QCOMPARE(tank.shieldCapacity, 50);
        // One state request for three pickups: the shield asks the tank to change state, the coin
        // and the freeze do not.
        QCOMPARE(tank.requested, QStringList{"shieldState"});
        QCOMPARE(tracks, 3);
        QVERIFY(!map.collectibles.value(0)->collisionRect().isCollidable);
    }

    void pickupTakenOnceWhenTwoTanksArriveTogether() {
        GameMap map(fixture("arena.tmx"));
        listen(map);
        // Both tanks stand 10 away from the coin at (200, 300), one above and one below, so both
        // touch it in the same step. The first contact handled has to mark the coin as taken
        // before the second is looked at.
        StandInTank a(map, QPointF(200, 290));
        StandInTank b(map, QPointF(200, 310));
        runFrames(map, 3);
        QCOMPARE(m_events.count("coinCollectionEvent"), 1);
    }

    void refusals_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("health");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("events");
        // Each refusal places the tank on a pickup it could take in another condition. The last
        // two rows differ just in health, 100 against 60, and so pin the refusal on the full
        // health and not on the place.
        QTest::newRow("shield while shielded") << "shieldState" << 50.0 << QPointF(320, 300) << 0;
        QTest::newRow("anything while demolished") << "demolishState" << 50.0 << QPointF(200, 300) << 0;
        QTest::newRow("health at full health") << "idleState" << 100.0 << QPointF(200, 460) << 0;
        QTest::newRow("health when hurt") << "idleState" << 60.0 << QPointF(200, 460) << 1;
    }
    void refusals() {
        QFETCH(QString, state);
        QFETCH(double, health);
        QFETCH(QPointF, at);
        QFETCH(int, events);
        GameMap map(fixture("arena.tmx"));
        listen(map);
        StandInTank tank(map, at);
        // Set before the first frame, because the contact is judged when it begins, in the frames
        // that follow.
        tank.state = state;
        tank.health = health;
        runFrames(map, 3);
        QCOMPARE(int(m_events.size()), events);
        // A refused pickup is not taken while the tank stays on it, even once the reason ends.
        tank.state = "idleState";
        tank.health = 10;
        runFrames(map, 3);
        QCOMPARE(int(m_events.size()), events);
    }

    void opponentTakesNothingInAMatch() {
        GameData::CURRENT_MATCH_TYPE = 0;
        GameMap map(fixture("arena.tmx"));
        listen(map);
        StandInTank other(map, QPointF(200, 300), "opp");
        runFrames(map, 3);
        // Silence is not enough, since the coin could vanish without an event; the next check
        // makes sure that it can still be taken.
        QVERIFY(m_events.isEmpty());
        QVERIFY(map.collectibles.value(0)->collisionRect().isCollidable);
    }

    void pickupReturnsUnderAWaitingTank() {
        GameMap map(fixture("arena.tmx"));
        listen(map);
        StandInTank tank(map, QPointF(320, 300)); // shield: back after 30 s
        runFrames(map, 2);
        QCOMPARE(m_events.count("shieldCollectionEvent"), 1);
        // At 60 frames a second the shield is due after 1800 frames. Together with the first two
        // this makes 1742, still too early; the 63 after it lead to 1805, just past the return.
        // The tank does not move in between, so the return itself has to count as a new contact.
        runFrames(map, 29 * 60);
        QCOMPARE(m_events.count("shieldCollectionEvent"), 1);
        runFrames(map, 60 + 3);
        QCOMPARE(m_events.count("shieldCollectionEvent"), 2);
    }

    void exitNeedsTheTrophyTaken() {
        GameMap map(fixture("arena.tmx"));
        listen(map);
        StandInTank tank(map, QPointF(700, 300)); // exit1, trophy still there
        runFrames(map, 2);
        QVERIFY(m_events.isEmpty());
        tank.moveTo(QPointF(560, 300)); // the trophy
        runFrames(map, 2);
        // Four frames, about 0.07 s, have passed when the exit is checked, well inside the 0.5 s
        // for which the taken trophy still exists. The exit looks for the trophy itself, so it
        // stays shut until the trophy is gone.
        tank.moveTo(QPointF(700, 300));
        runFrames(map, 2);
        QVERIFY(!m_events.contains("reachedExit")); // deleted only 0.5 s after it was taken
        // The tank has to step off the exit, because staying on it would start no new contact. The
        // 40 frames bring the time since the pickup to about 0.73 s, so the trophy is gone on the
        // next visit.
        tank.moveTo(QPointF(560, 200));
        runFrames(map, 40);
        tank.moveTo(QPointF(700, 300));
        runFrames(map, 2);
        QCOMPARE(m_events.count("reachedExit"), 1);
        QVERIFY(GameData::isExitReached);
        // A second visit reports the exit again: it is not used up the way a pickup is.
        tank.moveTo(QPointF(560, 200));
        runFrames(map, 2);
        tank.moveTo(QPointF(700, 300));
        runFrames(map, 2);
        QCOMPARE(m_events.count("reachedExit"), 2);
    }

    void trophyDelivery_data() {
        QTest::addColumn<int>("player");
        QTest::addColumn<QPointF>("exitAt");
        QTest::addColumn<quint32>("scoreBefore");
        QTest::addColumn<quint32>("scoreAfter");
        QTest::addColumn<int>("drops");
        // Player 1 delivers at exit1, (700, 300), and player 2 at exit2, (700, 400). A delivery
        // adds one to the score and drops a new trophy, except when the score becomes 3: from 1 to
        // 2 there is a drop, from 2 to 3 there is none.
        QTest::newRow("player 2 at exit1 scores nothing") << 2 << QPointF(700, 300) << 0u << 0u << 0;
        QTest::newRow("player 2 at exit2 scores") << 2 << QPointF(700, 400) << 0u << 1u << 1;
        QTest::newRow("score 2 still drops") << 1 << QPointF(700, 300) << 1u << 2u << 1;
        QTest::newRow("score 3 ends") << 1 << QPointF(700, 300) << 2u << 3u << 0;
    }
    void trophyDelivery() {
        QFETCH(int, player);
        QFETCH(QPointF, exitAt);
        QFETCH(quint32, scoreBefore);
        QFETCH(quint32, scoreAfter);
        QFETCH(int, drops);
        GameData::CURRENT_MATCH_TYPE = 1;
        GameData::I_AM_PLAYER = quint32(player);
        // The player holds the trophy from the start, so the tank can be placed straight on the
        // exit without fetching it.
        GameData::iHaveTrophy = true;
        GameData::myClientTrophyScore = scoreBefore;
        GameMap map(fixture("arena.tmx"));
        listen(map);
        QVariantList written;
        map.hooks.setGameRoomVariable = [&](const QString& n, const QVariant& v) { written << n << v; };
        StandInTank tank(map, exitAt);
        runFrames(map, 3);
        QCOMPARE(GameData::myClientTrophyScore, scoreAfter);
        QCOMPARE(int(m_events.count("trophyDropEvent")), drops);
        // The room variable is written exactly when the score changed; a visit to the wrong exit
        // must not send anything to the room.
        QCOMPARE(written.isEmpty(), scoreAfter == scoreBefore);
    }

    void bulletReflectsThenEnds_data() {
        // The number counts the hits a bullet is good for, the last one included: 1 ends it at the
        // first wall, 2 lets it bounce once and ends it at the second hit.
        QTest::addColumn<int>("reflections");
        QTest::addColumn<int>("hitsToEnd");
        QTest::newRow("normal") << 1 << 1;
        QTest::newRow("one shot") << 2 << 2;
    }
    void bulletReflectsThenEnds() {
        QFETCH(int, reflections);
        QFETCH(int, hitsToEnd);
        GameMap map(fixture("arena.tmx"));
        StandInBullet bullet(map, QPointF(400, 200), QPointF(0, -900), false, reflections);
        int frames = 0;
        // Capped at 240 frames, 4 seconds, so a bullet that does not end fails the check below
        // instead of hanging the test.
        while (!bullet.ready && frames++ < 240)
            runFrames(map, 1);
        QVERIFY(bullet.ready);
        QCOMPARE(bullet.hits, hitsToEnd);
    }

    // Two bullets of damage 5 against a crate of health 10. The first leaves 5 and is used up; the
    // second brings the crate to 0 and is not used up, but keeps its direction and counts no hit.
    void bulletWearsAndBreaksACrateAndFliesOn() {
        GameMap map(fixture("arena.tmx"));
        CrateBlock* crate = map.crates.at(0); // health 10 at (600, 100)
        StandInBullet first(map, QPointF(620, 250), QPointF(0, -600));
        first.damage = 5;
        for (int i = 0; i < 60 && !first.ready; ++i)
            runFrames(map, 1);
        QVERIFY(first.ready);
        QCOMPARE(crate->health(), 5.0);
        QVERIFY(!crate->isDestroyed());

        StandInBullet second(map, QPointF(620, 250), QPointF(0, -600));
        second.damage = 5;
        // At 600 a second the bullet covers 10 a frame, so 20 frames are enough for the way from y
        // = 250 to the crate. Stopping in the frame in which the crate breaks lets the next checks
        // see the bullet before it gets to the wall.
        for (int i = 0; i < 20 && !crate->isDestroyed(); ++i)
            runFrames(map, 1);
        QVERIFY(crate->isDestroyed());
        QCOMPARE(second.hits, 0);
        QVERIFY(!second.ready);
        QVERIFY(second.body->velocity().y() < 0); // flies on through where the crate was
        for (int i = 0; i < 60 && !second.ready; ++i)
            runFrames(map, 1);
        QVERIFY(second.ready); // the wall behind ends it
        QCOMPARE(crate->health(), 0.0);
    }

    void botBulletLeavesCrateWhole() {
        GameMap map(fixture("arena.tmx"));
        CrateBlock* crate = map.crates.at(0);
        // The same shot as in the crate test above except for the last argument, which makes it a
        // bot's bullet. It ends at the crate all the same, but the crate keeps its full 10.
        StandInBullet bullet(map, QPointF(620, 250), QPointF(0, -600), true);
        for (int i = 0; i < 60 && !bullet.ready; ++i)
            runFrames(map, 1);
        QVERIFY(bullet.ready);
        QCOMPARE(crate->health(), 10.0);
    }

    void armourSevenIgnoresBotBullets_data() {
        QTest::addColumn<int>("armour");
        QTest::addColumn<int>("hits");
        QTest::newRow("armour 7") << 7 << 0;
        QTest::newRow("other armour") << 1 << 1;
    }
    void armourSevenIgnoresBotBullets() {
        QFETCH(int, armour);
        QFETCH(int, hits);
        GameData::armorID = armour;
        GameMap map(fixture("arena.tmx"));
        StandInTank tank(map, QPointF(400, 200));
        StandInBullet bullet(map, QPointF(400, 100), QPointF(0, 600), true);
        // Until just after it meets the tank, before it could reach anything else.
        for (int i = 0; i < 30 && bullet.body->velocity().y() > 0; ++i)
            runFrames(map, 1);
        // One frame more, so that a contact made in the last step of the loop has been dealt with
        // on both sides before the hits and the bullet are compared.
        runFrames(map, 1);
        QCOMPARE(int(tank.hits.size()), hits);
        QCOMPARE(bullet.ready, hits == 1);
    }

    void bulletsPassEachOther() {
        GameMap map(fixture("arena.tmx"));
        StandInBullet a(map, QPointF(300, 200), QPointF(300, 0));
        StandInBullet b(map, QPointF(500, 200), QPointF(-300, 0));
        // At 300 a second a bullet covers 5 a frame, so the two meet at x = 400 after 20 frames.
        // After 30 they stand at about 450 and 350, having swapped sides; bouncing off each other
        // would have left both on the side they came from.
        runFrames(map, 30);
        QVERIFY(a.body->position().x() > 400);
        QVERIFY(b.body->position().x() < 400);
    }

    void gatesOpenOnTheRootEvent() {
        Root root;
        Root::setRoot(&root);
        {
            // The inner block ends the map while the root is still set. The gates hear the event
            // through the root, so the map has to go first and the root after it.
            GameMap map(fixture("arena.tmx"));
            Gate* horizontal = map.gates.at(0);
            Gate* vertical = map.gates.at(1);
            QCOMPARE(horizontal->orientation(), Gate::HORIZONTAL);
            QCOMPARE(vertical->orientation(), Gate::VERTICAL);
            StandInBullet bullet(map, QPointF(400, 380), QPointF(0, 600));
            GamePlayEvent open(GamePlayEvent::OPEN_AI_GATES);
            root.dispatchEvent(open);
            QVERIFY(horizontal->isOpen() && vertical->isOpen());
            runFrames(map, 1); // passable from the first frame of the slide
            // The event is sent again while the gates are sliding; a repeat must neither close
            // them nor put the barrier back in the bullet's way.
            root.dispatchEvent(open);
            runFrames(map, 40);
            // Starting at y = 380 with 10 a frame, 41 frames are enough to get far past 480. The
            // bullet may by then have met something further on and ended, which is why the
            // expected number of hits depends on ready.
            QVERIFY(bullet.body->position().y() > 480 || bullet.ready);
            QCOMPARE(bullet.hits, bullet.ready ? 1 : 0);
        }
        Root::setRoot(nullptr);
    }
};

QTEST_MAIN(TestMapContacts)
#include "tst_mapcontacts.moc"
