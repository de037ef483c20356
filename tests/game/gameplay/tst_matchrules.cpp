// The rules of a networked match and what it does with the network's input: the completion check
// of each match type as a table, the trophy scores' rounds and ends, the late-position alert,
// the own messages coming back, dead reckoning, the opponent's pause and leaving, the bounded
// wait for the start, and the checks of everything the opponent sends.

#include "MatchFixture.h"

#include "engine/anim/FrameClock.h"
#include "engine/runtime/Application.h"
#include "game/managers/BulletManager.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/TimerBar.h"
#include "game/ui/uistates/gameplay/CountDownScreen.h"
#include "game/ui/uistates/gameplay/RoundOverScreen.h"

#include <QtTest>

#include <cmath>
#include <limits>

using kf::proto::DataObject;

namespace {
// Kept at file scope because a Qt message handler is a plain function pointer: a capturing lambda
// or a member function could not be installed in its place.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
// Keeps a copy of each message and hands it on to the handler that was there before, so the normal
// test log still shows it. The null check covers the time before a previous handler is known.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_lines << message;
    if (g_previous)
        g_previous(type, context, message);
}

// The winner sits in GameData as a variant, so it is turned back into a user and compared by name.
// While nobody has won, the tests expect an empty name here.
QString winnerName() {
    return MatchRoomLink::fromVariant(GameData::winner).name;
}

// The frame loop of the root running on a manual clock, so that a stop shows.
void runLoop(Root* root) {
    // With a manual clock no real time drives the frames. isUpdating() then tells whether the
    // match itself stopped the loop, which is what the tests ask after calling this.
    root->setFrameClock(new kf::FrameClock(kf::FrameClock::Mode::Manual, root));
    root->resumeUpdate();
}

// The value keeps the type it was built with. That matters here, because the checks on incoming
// messages tell a byte from an int, a bool or a text.
DataObject one(const QString& key, const kf::proto::DataValue& v) {
    DataObject d;
    d.put(key, v);
    return d;
}

// The index of the first pickup of a type on the screen's map.
qint32 pickupOf(GameScreen* screen, const QString& type) {
    // The key of the map is the index that pickup messages carry. Entries without an object are
    // skipped before their type is asked.
    for (auto it = screen->map->collectibles.cbegin(); it != screen->map->collectibles.cend(); ++it)
        if (it.value() && it.value()->collectibleType() == type)
            return it.key();
    // Check for -1 before narrowing the result to a byte: quint8(-1) is 255, which looks like an
    // ordinary index.
    return -1;
}

// Null means either that no popup is registered under this name or that it is of another class, so
// a null check is enough to say "no result shown".
gameover::GameOverScreen* result() {
    return qobject_cast<gameover::GameOverScreen*>(PopUpManager::popUp(PopUps::GAME_OVER_POPUP));
}
} // namespace

// Each test builds its own MatchFixture and plays one device's side of a match: messages and room
// variables go in, and the outcome is read from the play state, from the messages sent and from
// GameData and PopUpManager. Those last two are static, so their content is shared by the whole
// process. Qt Test pairs each slot with the "_data" slot of the same name and runs it once per
// row.
class TestMatchRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Qt Test runs this slot first and skips the tests when it fails, so missing textures show
        // as one clear failure here.
        QVERIFY(MatchFixture::store()->hasTextureAtlas(QStringLiteral("multiplaycontent_atlas")));
    }

    void completionTable_data();
    void completionTable();
    void coinsClockWaitsForTheOpponentThenDecides();
    void trophyScores_data();
    void trophyScores();
    void trophyScoresThatRaiseNothingChangeNothing();
    void lateUpdatesRaiseTheAlertFromTheTwentieth();
    void ownMessagesComingBackAreIgnored();
    void deadReckoningBetweenPositions();
    void frozenOpponentKilledComesBackWhole();
    void hostileMessagesAreDropped_data();
    void hostileMessagesAreDropped();
    void pickupMessagesTakeTheNamedPickup_data();
    void pickupMessagesTakeTheNamedPickup();
    void opponentsPause();
    void godiOnlyWithAPausePending_data();
    void godiOnlyWithAPausePending();
    void endOfAMatchIsActedOnOnce();
    void opponentGoneBeforeTheStart();
    void opponentGoneDuringTheLoad();
    void waitForTheStartIsBounded();
    void backButtonBeforeAndAfterTheStart();
    void pausedOpponentsTimeOut();
    void sleepAndWakeSendThePause();
};

// type x clock x coins x deaths x game over -> ends, winner, loop stopped. Coins of -1 mean all
// the coins of the map.
void TestMatchRules::completionTable_data() {
    // The column names and types must match the QFETCH lines of the test exactly, as Qt Test looks
    // them up by name and checks the type at run time.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("clock");
    QTest::addColumn<bool>("oppStopped");
    QTest::addColumn<int>("myCoins");
    QTest::addColumn<int>("oppCoins");
    QTest::addColumn<int>("myDeaths");
    QTest::addColumn<int>("oppDeaths");
    QTest::addColumn<bool>("overBefore");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<bool>("loopStopped");

    QTest::newRow("coins: clock out, ahead")
        << 0 << true << true << 5 << 3 << 0 << 0 << false << true << "me" << false;
    QTest::newRow("coins: clock out, behind")
        << 0 << true << true << 3 << 5 << 0 << 0 << false << true << "opp" << false;
    // A level score has no outcome of its own: 4 to 4 still names a winner, "me".
    QTest::newRow("coins: clock out, level")
        << 0 << true << true << 4 << 4 << 0 << 0 << false << true << "me" << false;
    // The lead of 5 to 3 decides nothing yet, since the opponent may still collect. The game
    // counts as over on this device while the end stays undecided.
    QTest::newRow("coins: clock out, opponent still playing")
        << 0 << true << false << 5 << 3 << 0 << 0 << false << false << "" << false;
    QTest::newRow("coins: all coins mine")
        << 0 << false << false << -1 << 0 << 0 << 0 << false << true << "me" << false;
    QTest::newRow("coins: all coins the opponent's")
        << 0 << false << false << 0 << -1 << 0 << 0 << false << true << "opp" << false;
    QTest::newRow("coins: some coins, clock running")
        << 0 << false << false << 6 << 7 << 0 << 0 << false << false << "" << false;
    QTest::newRow("coins: deaths end nothing")
        << 0 << false << false << 1 << 1 << 3 << 3 << false << false << "" << false;
    // The opponent holds all the coins, yet "me" wins: its leaving came first, and the counts that
    // follow must not overturn that end.
    QTest::newRow("coins: over before (opponent left)")
        << 0 << true << true << 0 << -1 << 0 << 0 << true << true << "me" << false;
    // This type ends by its scores alone, so even all the coins and three deaths on each side
    // leave it running.
    QTest::newRow("trophy: coins and deaths end nothing")
        << 1 << false << false << -1 << 0 << 3 << 3 << false << false << "" << false;
    // The third death is the limit, and this end stops the frame loop, unlike the ends of a coins
    // match above.
    QTest::newRow("one on one: opponent's third death")
        << 5 << false << false << 0 << 0 << 1 << 3 << false << true << "me" << true;
    QTest::newRow("one on one: own third death")
        << 5 << false << false << 0 << 0 << 3 << 2 << false << true << "opp" << true;
    QTest::newRow("one on one: two each")
        << 5 << false << false << 0 << 0 << 2 << 2 << false << false << "" << false;
    QTest::newRow("one on one: coins end nothing")
        << 5 << false << false << -1 << -1 << 0 << 0 << false << false << "" << false;
    // Three own deaths would give the match to "opp", but the end was already decided when the
    // opponent left. The loop keeps running, since it was not a third death that ended the match.
    QTest::newRow("one on one: over before (opponent left)")
        << 5 << false << false << 0 << 0 << 3 << 0 << true << true << "me" << false;
}

void TestMatchRules::completionTable() {
    QFETCH(int, type);
    QFETCH(bool, clock);
    QFETCH(bool, oppStopped);
    QFETCH(int, myCoins);
    QFETCH(int, oppCoins);
    QFETCH(int, myDeaths);
    QFETCH(int, oppDeaths);
    QFETCH(bool, overBefore);
    QFETCH(bool, ends);
    QFETCH(QString, winner);
    QFETCH(bool, loopStopped);

    MatchFixture f(type);
    f.start();
    runLoop(f.root);
    // The coin total is read after the start, when the map is there. This is where the -1 of the
    // rows becomes a real number.
    const qint32 all = qint32(GameData::totalCoins);
    // With no coins on the map "all coins" would be 0, and the rows for a full count could not be
    // told from an empty score.
    QVERIFY(all > 0 || type != 0);
    if (overBefore)
        f.state->onUserExitRoom(MatchFixture::opponent());
    // Deaths and coins go in before the clock runs out, so the decision at time-over is taken on
    // the row's final numbers.
    f.counts(QStringLiteral("rpd"), myDeaths, oppDeaths);
    f.counts(QStringLiteral("rpc"), myCoins < 0 ? all : myCoins, oppCoins < 0 ? all : oppCoins);
    if (clock && type == 0)
        f.state->onTimeOver();
    // "rp2s" is the ready flag of player 2, here the opponent. Setting it to false in the room and
    // echoing the change is how this device learns that the other one has stopped. It comes after
    // the own time-over, so it is the last thing the decision waits for.
    if (oppStopped) {
        f.room.variables.insert(QStringLiteral("rp2s"),
                                {QStringLiteral("rp2s"), kf::proto::DataValue::fromBool(false), true});
        f.echo(QStringLiteral("rp2s"));
    }

    QCOMPARE(f.state->isEndDecided(), ends);
    // A coins match is over for this device as soon as its clock runs out, even when the winner is
    // still open. In the row "opponent still playing", ends is false but isGameOver must be true.
    QCOMPARE(GameData::isGameOver, ends || (clock && type == 0));
    QCOMPARE(winnerName(), winner);
    QCOMPARE(!f.root->isUpdating(), loopStopped);
    QCOMPARE(f.state->isResultShown(), ends);
    QCOMPARE(result() != nullptr, ends);
}

// The own clock running out is not yet a decision. The state waits for the opponent to stop as
// well, and when no such sign comes it decides by itself after stopWaitSeconds.
void TestMatchRules::coinsClockWaitsForTheOpponentThenDecides() {
    MatchFixture f(0);
    f.start();
    // The test starts with a lead of 2 to 1 so that a decision taken too early would show: it
    // would name "me", while the final 2 to 3 names "opp".
    f.counts(QStringLiteral("rpc"), 2, 1);
    f.state->onTimeOver();
    QVERIFY(GameData::isMatchTimeOver);
    QVERIFY(GameData::isGameOver);
    // This device has stopped: its ready flag is cleared after its last count.
    QCOMPARE(f.room.variable(QStringLiteral("rp1s")).value.toBool(), false);
    QVERIFY(!f.state->isEndDecided());
    // The opponent's last coins arrive before it stops: they count.
    f.counts(QStringLiteral("rpc"), 2, 3);
    QVERIFY(!f.state->isEndDecided());
    // The extra tenth of a second carries the run safely past the limit, so the check does not
    // depend on how the last frame rounds.
    f.run(GamePlayState::stopWaitSeconds + 0.1);
    QVERIFY(f.state->isEndDecided());
    QCOMPARE(winnerName(), QStringLiteral("opp"));
    // Once decided, a later count changes nothing.
    f.setPair(QStringLiteral("rpc"), 2, 0);
    QCOMPARE(winnerName(), QStringLiteral("opp"));
}

// Trophy scores as "rpts" shows them, own slot first: rounds, the round-over overlay and the ends.
void TestMatchRules::trophyScores_data() {
    // One flat list holds several updates for the same match: {1, 0, 1, 1} is first 1 to 0, then 1
    // to 1.
    QTest::addColumn<QList<int>>("updates"); // pairs [player 1, player 2]
    // The values in this column are written 1u and 2u because Qt Test wants exactly the column's
    // type; a plain 1 would be an int and fail the row.
    QTest::addColumn<quint32>("slot");
    QTest::addColumn<bool>("tmoFirst");
    QTest::addColumn<quint32>("rounds");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<bool>("resultShown");
    QTest::addColumn<int>("tmoSent");

    QTest::newRow("first delivery") << QList<int>{1, 0} << 1u << false << 1u << false << "" << false << 0;
    QTest::newRow("one each") << QList<int>{1, 0, 1, 1} << 1u << false << 2u << false << "" << false << 0;
    // The second delivery wins. The winner shows its result at once and sends one "tmo" to the
    // other device.
    QTest::newRow("own second delivery")
        << QList<int>{1, 0, 2, 0} << 1u << false << 2u << true << "me" << true << 1;
    // The room's pairs are ordered by player, not by own and opponent. In slot 2 the own score is
    // the second number, so the win comes with 1 to 2, after three raised scores and therefore
    // three rounds.
    QTest::newRow("own second delivery as player 2")
        << QList<int>{0, 1, 1, 1, 1, 2} << 2u << false << 3u << true << "me" << true << 1;
    // The end is decided and the loop stops, but the losing side holds its result back until the
    // winner's "tmo" arrives. It sends none itself.
    QTest::newRow("opponent's second delivery, waiting for tmo")
        << QList<int>{0, 1, 0, 2} << 1u << false << 2u << true << "opp" << false << 0;
    // The two messages can arrive in either order. An early "tmo" ends nothing by itself, but it
    // is remembered, so the result shows as soon as the score reaches 0 to 2.
    QTest::newRow("opponent's tmo came before its score")
        << QList<int>{0, 1, 0, 2} << 1u << true << 2u << true << "opp" << true << 0;
    // The scores still raise the round, which reaches 4 after four updates, but winner, result and
    // the single "tmo" stay as they were at 2 to 0.
    QTest::newRow("after the end, a later score changes no winner")
        << QList<int>{1, 0, 2, 0, 2, 1, 2, 2} << 1u << false << 4u << true << "me" << true << 1;
}

void TestMatchRules::trophyScores() {
    QFETCH(QList<int>, updates);
    QFETCH(quint32, slot);
    QFETCH(bool, tmoFirst);
    QFETCH(quint32, rounds);
    QFETCH(bool, ends);
    QFETCH(QString, winner);
    QFETCH(bool, resultShown);
    QFETCH(int, tmoSent);

    MatchFixture f(1, slot);
    f.start();
    runLoop(f.root);
    if (tmoFirst)
        f.fromOpp(QStringLiteral("tmo"));
    // The updates are delivered one pair at a time, so each raised score makes its own round. The
    // bound i + 1 keeps the second read inside the list.
    for (qsizetype i = 0; i + 1 < updates.size(); i += 2)
        f.setPair(QStringLiteral("rpts"), updates[i], updates[i + 1]);
    QCOMPARE(GameData::currentTrophyRound, rounds);
    QCOMPARE(f.state->isEndDecided(), ends);
    QCOMPARE(winnerName(), winner);
    // In a trophy match the loop stops with the decision, not with the result, so the waiting
    // loser is already stopped too.
    QCOMPARE(f.root->isUpdating(), !ends);
    QCOMPARE(f.state->isResultShown(), resultShown);
    // Names of sent messages carry the prefix "GU.", while received ones are given without it.
    QCOMPARE(f.count(QStringLiteral("GU.tmo")), tmoSent);
    if (!ends) {
        // Every delivery that ends nothing brings both tanks back to their starts and the overlay.
        QVERIFY(f.screen()->roundOverScreen()->isCounting());
        QCOMPARE(f.screen()->tank->tankPos(), f.screen()->ownStart());
        QCOMPARE(f.screen()->remoteOppPos(), f.screen()->oppStart());
        // The return to the start is also announced to the opponent, whose device has to move its
        // picture of this tank.
        QVERIFY(f.last(QStringLiteral("GU.SPW")));
    }
    if (ends && !resultShown) {
        // The loser shows its result when the winner's "tmo" arrives, or when it waited long enough.
        f.fromOpp(QStringLiteral("tmo"));
        QVERIFY(f.state->isResultShown());
        QCOMPARE(winnerName(), QStringLiteral("opp"));
    }
}

void TestMatchRules::trophyScoresThatRaiseNothingChangeNothing() {
    MatchFixture f(1);
    f.start();
    f.setPair(QStringLiteral("rpts"), 1, 0);
    QCOMPARE(GameData::currentTrophyRound, 1u);
    // Compared as a difference, so the test does not depend on what the start may already have
    // counted.
    const quint32 dropped = f.state->droppedMessages();
    f.setPair(QStringLiteral("rpts"), 1, 0); // the same scores again: no new round, nothing dropped
    QCOMPARE(GameData::currentTrophyRound, 1u);
    QCOMPARE(f.state->droppedMessages(), dropped);
    // Scores can only grow within a match. Going from 1 to 0 is refused and counted, and the
    // stored 1 stays.
    f.setPair(QStringLiteral("rpts"), 0, 0); // a score going down
    QCOMPARE(GameData::myTrophyScore, 1u);
    QCOMPARE(f.state->droppedMessages(), dropped + 1);

    // The loser that never hears "tmo" shows its result all the same.
    f.setPair(QStringLiteral("rpts"), 1, 1);
    // Reached through 1 to 1, so the opponent's score rises one at a time. This second delivery
    // decides the match without any "tmo" having come.
    f.setPair(QStringLiteral("rpts"), 1, 2);
    QVERIFY(f.state->isEndDecided());
    QVERIFY(!f.state->isResultShown());
    f.run(GamePlayState::tmoWaitSeconds + 0.1);
    QVERIFY(f.state->isResultShown());

    // Scores in a coins match are no rounds at all.
    MatchFixture coins(0);
    coins.start();
    coins.setPair(QStringLiteral("rpts"), 0, 2);
    QVERIFY(!coins.state->isEndDecided());
    QCOMPARE(GameData::oppTrophyScore, 0u);
}

void TestMatchRules::lateUpdatesRaiseTheAlertFromTheTwentieth() {
    MatchFixture f(5);
    f.start();
    g_lines.clear();
    // Installed after the match has started and with an empty list, so the lines counted belong to
    // the updates below.
    g_previous = qInstallMessageHandler(capture);
    // The last two numbers are 300 apart, which counts as late. The alert begins with the 20th
    // late update in a row and repeats with each one after it, so 25 updates give six alerts, for
    // the 20th to the 25th.
    for (int i = 0; i < 25; ++i)
        f.position(500, 500, 0, 0, 0, 5000, 4700);
    const auto alerts = [] { return g_lines.filter(QStringLiteral("BAD CONNECTION ALERT")).size(); };
    QCOMPARE(alerts(), 6);
    QCOMPARE(f.state->badConnectionCounter(), 25u);
    f.position(500, 500, 0, 0, 0, 5000, 4900); // on time: the count starts again
    QCOMPARE(f.state->badConnectionCounter(), 0u);
    // A gap of 200 is still late, where 100 was on time. After the reset, 19 late updates stay
    // silent and the next one raises the seventh alert.
    for (int i = 0; i < 19; ++i)
        f.position(500, 500, 0, 0, 0, 5000, 4800);
    QCOMPARE(alerts(), 6);
    f.position(500, 500, 0, 0, 0, 5000, 4800);
    QCOMPARE(alerts(), 7);
    // The handler belongs to the whole process, so the earlier one is put back before other tests
    // write their messages.
    qInstallMessageHandler(g_previous);
}

void TestMatchRules::ownMessagesComingBackAreIgnored() {
    MatchFixture f(0);
    f.start();
    // A coin's collision flag is used as the sign of being taken: it is collidable while it lies
    // on the map and not afterwards.
    const qint32 coin = pickupOf(f.screen(), QStringLiteral("coin"));
    QVERIFY(coin >= 0);
    Collectible* c = f.screen()->map->collectibles.value(coin);
    const DataObject cc = one(QStringLiteral("cc"), kf::proto::DataValue::fromByte(quint8(coin)));
    f.fromOpp(QStringLiteral("cc"), cc, QStringLiteral("me"));
    QVERIFY(c->collisionRect().isCollidable);
    f.state->onExtensionResponse(QStringLiteral("cc"), cc); // no sender
    QVERIFY(c->collisionRect().isCollidable);
    f.fromOpp(QStringLiteral("cc"), cc, QStringLiteral("someone"));
    QVERIFY(c->collisionRect().isCollidable);
    // The message with the own name, the one without a sender and the one from a stranger add up
    // to a single dropped message; having the own messages echoed is normal traffic.
    QCOMPARE(f.state->droppedMessages(), 1u);
    // The same data from the real opponent now takes the coin, which shows that the earlier
    // messages were refused for their sender and not for their content.
    f.fromOpp(QStringLiteral("cc"), cc);
    QVERIFY(!c->collisionRect().isCollidable);
}

void TestMatchRules::deadReckoningBetweenPositions() {
    MatchFixture f(5);
    f.start();
    f.run(1.0); // both tanks have spawned
    f.position(600, 500, 300, -120, 1.25);
    Tank* opp = f.screen()->oppTank;
    QCOMPARE(opp->getTurretDirection(), 1.25);
    // A second copy of the motion, kept by the test and compared with the tank after every frame.
    double x = 600, y = 500, vx = 300, vy = -120;
    const double dt = 1.0 / 60;
    for (int frame = 0; frame < 10; ++frame) {
        f.run(dt, dt);
        // Position first, friction afterwards. The first frame moves the tank by the full speed,
        // from 600 to 605 and from 500 to 498; slowing down before the move would miss the tight
        // limit below.
        x += vx * dt;
        y += vy * dt;
        vx *= Tank::FRICTION;
        vy *= Tank::FRICTION;
        QVERIFY2(std::abs(opp->tankPos().m_x - x) < 1e-6 && std::abs(opp->tankPos().m_y - y) < 1e-6,
                 qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(opp->tankPos().toString())));
        // The slowed speed has to match as well, otherwise an error there would show only in the
        // position of the next frame.
        QVERIFY(std::abs(f.screen()->remoteOppVel().m_x - vx) < 1e-9);
    }
    QVERIFY(std::abs(opp->x() - x) < 1.0); // body and picture follow
    // A new position replaces the estimate at once, without gliding from the old one. With zero
    // speed the following frame must leave it exactly there.
    f.position(900, 700, 0, 0);
    f.run(dt, dt);
    QCOMPARE(opp->tankPos().m_x, 900.0);
    QCOMPARE(opp->tankPos().m_y, 700.0);
}

void TestMatchRules::frozenOpponentKilledComesBackWhole() {
    MatchFixture f(5);
    f.start();
    f.run(1.0);
    Tank* opp = f.screen()->oppTank;
    // The state is set directly, so the test needs no freeze pickup and no message to get there.
    opp->tankStates().setState(QStringLiteral("freezeState"));
    f.fromOpp(QStringLiteral("tk"));
    // The kill must still take the health to 0, although the tank stays in its freeze state and
    // does not go through the explosion.
    QCOMPARE(opp->tankHealth(), 0); // no explosion from a frozen tank
    QCOMPARE(opp->tankStates().current, QStringLiteral("freezeState"));
    DataObject spw;
    spw.putDouble(QStringLiteral("spx"), 700);
    spw.putDouble(QStringLiteral("spy"), 500);
    f.fromOpp(QStringLiteral("SPW"), spw);
    // The respawn alone has to bring back full health and the new place, since no explosion ran to
    // clean up after the death.
    QCOMPARE(opp->tankHealth(), opp->healthLimit());
    QCOMPARE(opp->tankPos(), Vector2d(700, 500));
}

// Each row: a message of the opponent that must be dropped, with what stays unchanged.
void TestMatchRules::hostileMessagesAreDropped_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<DataObject>("data");
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    using V = kf::proto::DataValue;
    // Builds the message from key and typed value pairs, so a row can give a field the wrong type
    // on purpose.
    auto obj = [](std::initializer_list<std::pair<const char*, V>> values) {
        DataObject d;
        for (const auto& [k, v] : values)
            d.put(QString::fromLatin1(k), v);
        return d;
    };
    // The rows for "B" start from x 300, speed 1200, weapon 0 and factor 1 and change one thing
    // each, so a refusal points to that one field.
    auto bullet = [&](double x, double xv, double bt, double df, bool withBdu = true) {
        DataObject d = obj({{"x", V::fromDouble(x)},
                            {"y", V::fromDouble(300)},
                            {"xv", V::fromDouble(xv)},
                            {"yv", V::fromDouble(0)},
                            {"bt", V::fromDouble(bt)},
                            {"df", V::fromDouble(df)}});
        if (withBdu)
            d.putBool(QStringLiteral("bdu"), false);
        return d;
    };
    // The index itself is harmless, but elsewhere it travels as a byte. A value of the wrong type
    // is refused and not converted.
    QTest::newRow("cc as an int") << 0 << "cc" << obj({{"cc", V::fromInt(3)}});
    QTest::newRow("cc naming a shield") << 0 << "cc" << obj({{"cc", V::fromByte(255)}}); // replaced below
    // The index 254 is replaced in the test by that of the real shield pickup, so the capacity of
    // 5000 is what must be refused.
    QTest::newRow("sc capacity above its pickup's")
        << 0 << "sc" << obj({{"sc", V::fromByte(254)}, {"cc", V::fromInt(5000)}});
    // A comparison with NaN is false, so a check that merely asks whether the health is above the
    // limit would let it through.
    QTest::newRow("H with a NaN health")
        << 5 << "H" << obj({{"h", V::fromDouble(nan)}, {"shh", V::fromInt(0)}});
    QTest::newRow("H above the tank's health")
        << 5 << "H" << obj({{"h", V::fromInt(99999)}, {"shh", V::fromInt(0)}});
    QTest::newRow("H with a negative shield")
        << 5 << "H" << obj({{"h", V::fromInt(10)}, {"shh", V::fromInt(-1)}});
    QTest::newRow("SPW not a number")
        << 5 << "SPW" << obj({{"spx", V::fromDouble(nan)}, {"spy", V::fromDouble(10)}});
    QTest::newRow("SPW infinite") << 5 << "SPW"
                                  << obj({{"spx", V::fromDouble(10)}, {"spy", V::fromDouble(-inf)}});
    QTest::newRow("SPW off the field")
        << 5 << "SPW" << obj({{"spx", V::fromDouble(1e7)}, {"spy", V::fromDouble(10)}});
    // The text "10" would convert to a valid coordinate, but a text is no number here.
    QTest::newRow("SPW as utf") << 5 << "SPW" << obj({{"spx", V::fromUtf("10")}, {"spy", V::fromDouble(10)}});
    QTest::newRow("B infinite") << 5 << "B" << bullet(inf, 1200, 0, 1);
    QTest::newRow("B weapon outside the table") << 5 << "B" << bullet(300, 1200, 7, 1);
    // Cutting 0.5 down to an integer would give 0, the weapon the other rows use, so the check has
    // to come before any conversion.
    QTest::newRow("B fractional weapon") << 5 << "B" << bullet(300, 1200, 0.5, 1);
    QTest::newRow("B damage factor 3") << 5 << "B" << bullet(300, 1200, 0, 3);
    QTest::newRow("B ten times its speed") << 5 << "B" << bullet(300, 12000, 0, 1);
    QTest::newRow("B without its flag") << 5 << "B" << bullet(300, 1200, 0, 1, false);
    QTest::newRow("td not a number") << 1 << "td"
                                     << obj({{"dtx", V::fromDouble(nan)}, {"dty", V::fromDouble(10)}});
    QTest::newRow("td off the field")
        << 1 << "td" << obj({{"dtx", V::fromDouble(-5000)}, {"dty", V::fromDouble(10)}});
    // 86400 seconds are 24 hours. The index 253 is replaced below by the map's speed pickup, which
    // leaves the time as the reason to refuse.
    QTest::newRow("tsc for a day") << 0 << "tsc"
                                   << obj({{"tsc", V::fromByte(253)}, {"rtime", V::fromInt(86400)}});
    // The pause message knows the bytes 1 for pause and 0 for going on.
    QTest::newRow("gpp 5") << 0 << "gpp" << obj({{"gpp", V::fromByte(5)}});
    QTest::newRow("gpp as a bool") << 0 << "gpp" << obj({{"gpp", V::fromBool(true)}});
    QTest::newRow("tcids as utf") << 0 << "tcids" << obj({{"ids", V::fromUtf("1,2")}});
    QTest::newRow("tmo in a coins match") << 0 << "tmo" << DataObject();
    // The message counts as dropped here, as the opponent has no winning score, and nothing may
    // end because of it.
    QTest::newRow("tmo before the opponent's score") << 1 << "tmo" << DataObject();
    QTest::newRow("godi without a pause") << 0 << "godi" << DataObject();
}

void TestMatchRules::hostileMessagesAreDropped() {
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(DataObject, data);
    MatchFixture f(type);
    f.start();
    f.run(1.0);
    // The pickup rows name the pickup kinds of this map: a shield where a coin is asked, the
    // shield pickup for its capacity, the speed pickup for its time.
    const char* row = QTest::currentDataTag();
    if (QByteArray(row) == "cc naming a shield")
        data.putByte(QStringLiteral("cc"), quint8(pickupOf(f.screen(), QStringLiteral("shield"))));
    if (code == QLatin1String("sc"))
        data.putByte(QStringLiteral("sc"), quint8(pickupOf(f.screen(), QStringLiteral("shield"))));
    if (code == QLatin1String("tsc"))
        data.putByte(QStringLiteral("tsc"), quint8(pickupOf(f.screen(), QStringLiteral("tankspeed"))));
    Tank* opp = f.screen()->oppTank;
    Tank* own = f.screen()->tank;
    // Taken after one second of play, when the tanks have spawned, so the comparison below shows
    // just the effect of the one message.
    const Vector2d oppAt = opp->tankPos();
    const qint32 oppHealth = opp->tankHealth();
    const quint32 pickups = GameData::numOfCollectibles;
    const auto others = f.screen()->bulletManager->otherBullets().size();
    const QString ownState = own->tankStates().current;

    f.fromOpp(code, data);

    // Exactly one: the message is neither passed over silently nor counted twice.
    QCOMPARE(f.state->droppedMessages(), 1u);
    QVERIFY(!f.state->isEndDecided());
    QVERIFY(!GameData::isGameOver);
    QCOMPARE(opp->tankPos(), oppAt);
    QCOMPARE(opp->tankHealth(), oppHealth);
    QCOMPARE(GameData::numOfCollectibles, pickups);
    QCOMPARE(f.screen()->bulletManager->otherBullets().size(), others);
    QCOMPARE(own->tankStates().current, ownState);
    QVERIFY(!f.paused);
    for (Collectible* c : std::as_const(f.screen()->map->collectibles))
        QVERIFY(c->collisionRect().isCollidable);
    // Some damage would show only in later frames, when a bad value is used in the motion or the
    // rules, so the match runs on for half a second.
    f.run(0.5); // the world goes on
    QVERIFY(!f.state->isEndDecided());
}

// A pickup message takes the pickup it names only when that pickup is of its kind and is there.
void TestMatchRules::pickupMessagesTakeTheNamedPickup_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::newRow("coin") << "cc"
                          << "coin";
    QTest::newRow("freeze") << "fc"
                            << "freeze";
    QTest::newRow("bullet damage") << "bdc"
                                   << "bulletdamage";
    QTest::newRow("health") << "thc"
                            << "health";
}

void TestMatchRules::pickupMessagesTakeTheNamedPickup() {
    QFETCH(QString, code);
    QFETCH(QString, kind);
    MatchFixture f(0);
    f.start();
    f.run(1.0);
    const qint32 index = pickupOf(f.screen(), kind);
    QVERIFY(index >= 0);
    // For these messages the name is also the key under which the index is stored, so one text
    // serves for both.
    const DataObject data = one(code, kf::proto::DataValue::fromByte(quint8(index)));
    f.fromOpp(code, data);
    QVERIFY(!f.screen()->map->collectibles.value(index)->collisionRect().isCollidable);
    QCOMPARE(f.state->droppedMessages(), 0u);
    // A freeze pickup taken by the opponent acts on the other side: it is the own tank that
    // freezes.
    if (code == QLatin1String("fc"))
        QCOMPARE(f.screen()->tank->tankStates().current, QStringLiteral("freezeState"));
    // The same pickup again while it is gone: dropped, so a message cannot be repeated.
    f.fromOpp(code, data);
    QCOMPARE(f.state->droppedMessages(), 1u);
    // An index the battlefield does not hold changes nothing.
    f.fromOpp(code, one(code, kf::proto::DataValue::fromByte(250)));
    // An unknown index is ignored without being counted, unlike a pickup that is already gone, so
    // the total stays at 1.
    QCOMPARE(f.state->droppedMessages(), 1u);
}

void TestMatchRules::opponentsPause() {
    MatchFixture f(0);
    f.start();
    GameHud* hud = f.state->gameHud();
    const auto pause = [&](int v) {
        f.fromOpp(QStringLiteral("gpp"),
                  one(QStringLiteral("gpp"), kf::proto::DataValue::fromByte(quint8(v))));
    };
    pause(1);
    QVERIFY(f.paused);
    QCOMPARE(f.paused->shown, 1);
    // The popup is told how long the pause may last, and the clock of the match stands still
    // meanwhile.
    QCOMPARE(f.pausedData.value(QStringLiteral("pausedDuration")).toInt(), 10);
    QVERIFY(!hud->timerBar()->ticker()->isRunning());
    pause(1); // already paused: nothing more
    QCOMPARE(f.paused->shown, 1);
    pause(0);
    QCOMPARE(f.paused->hidden, 1);
    QVERIFY(hud->timerBar()->ticker()->isRunning());
    // A device cannot sleep again and again within moments: such pauses hold nothing.
    PopUpManager::destroyPopUp(PopUps::PAUSED_SCREEN);
    f.paused = nullptr;
    // A second pause is still accepted. The third follows with the test's clock not moved on, and
    // that one opens nothing and counts as dropped.
    pause(1);
    QVERIFY(f.paused);
    PopUpManager::destroyPopUp(PopUps::PAUSED_SCREEN);
    f.paused = nullptr;
    pause(1);
    QVERIFY(!f.paused);
    QVERIFY(f.state->droppedMessages() >= 1u);
    // After the end no pause shows.
    f.ms += 60000;
    f.state->onUserExitRoom(MatchFixture::opponent());
    pause(1);
    QVERIFY(!f.paused);
}

void TestMatchRules::godiOnlyWithAPausePending_data() {
    QTest::addColumn<int>("sleepMs");
    QTest::addColumn<int>("awakeMs"); // -1: still asleep
    QTest::addColumn<bool>("taken");
    // "godi" is believed when this device is asleep or woke a moment ago from a long sleep. Two
    // seconds of sleep are too short, and nine seconds awake are too long ago.
    QTest::newRow("asleep") << 4000 << -1 << true;
    QTest::newRow("woken after a long sleep") << 11000 << 500 << true;
    QTest::newRow("woken after a short sleep") << 2000 << 500 << false;
    QTest::newRow("long awake again") << 11000 << 9000 << false;
    QTest::newRow("never slept") << 0 << 0 << false;
}

void TestMatchRules::godiOnlyWithAPausePending() {
    QFETCH(int, sleepMs);
    QFETCH(int, awakeMs);
    QFETCH(bool, taken);
    MatchFixture f(1);
    f.start();
    runLoop(f.root);
    if (sleepMs > 0) {
        f.state->onDeactivate();
        f.ms += sleepMs;
        // With -1 the device stays asleep, so the message arrives without any waking before it.
        if (awakeMs >= 0) {
            f.state->onActivate();
            f.ms += awakeMs;
        }
    }
    f.fromOpp(QStringLiteral("godi"));
    QCOMPARE(f.state->isEndDecided(), taken);
    // A "godi" that is taken means the opponent gave up waiting, so the win goes to the opponent
    // and the loop stops.
    QCOMPARE(winnerName(), taken ? QStringLiteral("opp") : QString());
    QCOMPARE(f.root->isUpdating(), !taken);
}

void TestMatchRules::endOfAMatchIsActedOnOnce() {
    MatchFixture f(0);
    f.start();
    // Read as a plain number before the end, because the profile's own count changes when the
    // result is booked.
    const int played = [] {
        const auto& d = GameData::playerProfile->matchesData();
        return int(d.at(GameData::playerProfile->getMatchDataIndex(0)).matchesPlayed());
    }();
    // Having every coin ends the match at once, without clock or opponent.
    f.setPair(QStringLiteral("rpc"), qint32(GameData::totalCoins), 0);
    QVERIFY(f.state->isResultShown());
    gameover::GameOverScreen* first = result();
    QVERIFY(first && first->isBooked() && first->won());
    // The clock running out later, another count, another "gameOver": nothing more.
    f.state->onTimeOver();
    f.setPair(QStringLiteral("rpc"), 0, qint32(GameData::totalCoins));
    f.root->dispatchEventWith(GamePlayEvent::GAME_OVER);
    f.state->onGameOver();
    // The same pointer means that no second screen replaced the first, and so the later count in
    // the opponent's favour had no screen to appear on.
    QCOMPARE(result(), first);
    QCOMPARE(winnerName(), QStringLiteral("me"));
    const auto& d = GameData::playerProfile->matchesData();
    // Exactly one more: each of the repeated ends above could have booked the match again.
    QCOMPARE(int(d.at(GameData::playerProfile->getMatchDataIndex(0)).matchesPlayed()), played + 1);
}

void TestMatchRules::opponentGoneBeforeTheStart() {
    MatchFixture f(1);
    // Only built, not started: the waiting overlay is still up and no countdown has run.
    f.build();
    QVERIFY(f.state->countDownScreen()->waitBg()->visible());
    f.state->onUserExitRoom(MatchFixture::opponent());
    QVERIFY(f.state->isResultShown());
    QVERIFY(GameData::oppLeftTheGame);
    QVERIFY(result()->won());
    // The result lies over the waiting overlay.
    QVERIFY(f.stage.getChildIndex(result()) > f.stage.getChildIndex(f.state->countDownScreen()));
    // The opponent leaving again on its way to the lobby changes nothing.
    f.state->onUserExitRoom(MatchFixture::opponent());
    QCOMPARE(winnerName(), QStringLiteral("me"));
}

void TestMatchRules::opponentGoneDuringTheLoad() {
    MatchFixture f(5);
    // Must be set before build(), which finds the opponent missing from the room. No exit message
    // comes in this case, so the list of users is the only sign.
    f.room.userIds = {MatchFixture::ME};
    f.build();
    QVERIFY(f.state->isEndDecided());
    QVERIFY(GameData::oppLeftTheGame);
    QCOMPARE(winnerName(), QStringLiteral("me"));
}

void TestMatchRules::waitForTheStartIsBounded() {
    MatchFixture f(0);
    f.build();
    // Stops one second short of the limit; the next 1.5 seconds cross it by half a second.
    f.run(GamePlayState::startWaitSeconds - 1);
    QVERIFY(!f.state->isLeavingBeforeStart());
    f.run(1.5);
    QVERIFY(f.state->isLeavingBeforeStart());
    // No match took place, so the player goes back without a winner, a result screen or a lost
    // game.
    QVERIFY(!f.state->isResultShown());
    QVERIFY(!result());
    // "C" that comes after the wait was given up starts nothing.
    f.state->onExtensionResponse(QStringLiteral("C"), {});
    QVERIFY(!f.state->playersHaveJoined);
}

// Leaving before the start is a quiet way out, leaving afterwards is a defeat. Each case has its
// own block, so the first fixture is gone before the second one is built.
void TestMatchRules::backButtonBeforeAndAfterTheStart() {
    {
        MatchFixture f(1);
        f.build();
        // The HUD takes touches while the start is awaited, so its back button works.
        QVERIFY(f.state->gameHud()->touchable());
        f.root->dispatchEventWith(GamePlayEvent::I_LEFT_THE_GAME);
        QVERIFY(f.state->isLeavingBeforeStart());
        QVERIFY(!result());
        // The opponent is told nothing, as there is no running match to give up.
        QCOMPARE(f.count(QStringLiteral("GU.ildg")), 0);
    }
    {
        MatchFixture f(1);
        f.build();
        f.state->onExtensionResponse(QStringLiteral("C"), {});
        QVERIFY(!f.state->gameHud()->touchable()); // the countdown runs
        f.state->onCountDownComplete();
        QVERIFY(f.state->gameHud()->touchable());
        runLoop(f.root);
        // Set before the event goes out, so the handlers already find the flag when they run.
        GameData::iLeftTheGame = true;
        f.root->dispatchEventWith(GamePlayEvent::I_LEFT_THE_GAME);
        QCOMPARE(f.count(QStringLiteral("GU.ildg")), 1);
        // The fallback 9 differs from the expected 0, so a message without the key fails here
        // instead of passing by accident.
        QCOMPARE(f.last(QStringLiteral("GU.ildg"))->data.getByte(QStringLiteral("ildg"), 9), quint8(0));
        QVERIFY(!f.root->isUpdating());
        QCOMPARE(winnerName(), QStringLiteral("opp"));
        QVERIFY(result() && !result()->won());
    }
}

// The other side of the "godi" test: this device is the one that waited, so it sends "godi" and
// takes the win.
void TestMatchRules::pausedOpponentsTimeOut() {
    MatchFixture f(5);
    f.start();
    runLoop(f.root);
    f.fromOpp(QStringLiteral("gpp"), one(QStringLiteral("gpp"), kf::proto::DataValue::fromByte(1)));
    f.root->dispatchEventWith(GamePlayEvent::OPPONENT_LEFT);
    QCOMPARE(f.count(QStringLiteral("GU.godi")), 1);
    QVERIFY(f.last(QStringLiteral("GU.godi"))->data.isEmpty());
    QVERIFY(!f.root->isUpdating());
    QCOMPARE(winnerName(), QStringLiteral("me"));
    QVERIFY(result() && result()->won());
    // The pause popup has to go with the match, or it would stay over the result.
    QVERIFY(!PopUpManager::popUp(PopUps::PAUSED_SCREEN));
}

void TestMatchRules::sleepAndWakeSendThePause() {
    MatchFixture f(0);
    // The start has not come yet, and the pause is sent all the same, so the opponent knows about
    // the sleep even while both are waiting.
    f.build();
    f.state->onDeactivate();
    f.state->onActivate();
    QCOMPARE(f.sentNames().filter(QStringLiteral("GU.gpp")).size(), 2);
    // The order counts: 1 for falling asleep must go out before 0 for waking, or the opponent
    // would be left paused.
    QCOMPARE(f.sent.at(f.sent.size() - 2).data.getByte(QStringLiteral("gpp")), quint8(1));
    QCOMPARE(f.sent.last().data.getByte(QStringLiteral("gpp")), quint8(0));
    // During the match the clock pauses with the device.
    f.state->onExtensionResponse(QStringLiteral("C"), {});
    f.state->onCountDownComplete();
    f.state->onDeactivate();
    QVERIFY(!f.state->gameHud()->timerBar()->ticker()->isRunning());
    f.state->onActivate();
    QVERIFY(f.state->gameHud()->timerBar()->ticker()->isRunning());
}

// Supplies main() with the Qt application object the tests need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMatchRules)
#include "tst_matchrules.moc"
