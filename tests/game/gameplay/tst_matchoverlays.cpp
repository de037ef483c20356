// The countdown and round-over overlays of a networked match: the waiting box, the 3-2-1 count and
// its "complete" 3.2 s after "C", the round-over count of five seconds and its score cards.

#include "MatchFixture.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/uistates/gameplay/CountDownScreen.h"
#include "game/ui/uistates/gameplay/PlayerScore.h"
#include "game/ui/uistates/gameplay/RoundOverScreen.h"

#include <QtTest>

// Two clocks are moved by hand here. The free advance() takes seconds and carries the fades, while
// advance() on an overlay's timer takes milliseconds and carries the count. Moving one does not
// stand for the other, so a test that needs a tick and a fade steps both.
class TestMatchOverlays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(MatchFixture::store()); }

    void waitingBoxUntilTheStart();
    void countDownOfEachMatchType_data();
    void countDownOfEachMatchType();
    void roundOverCountsFiveSeconds();
    void scoreCardsShowBothPlayers();
};

void TestMatchOverlays::waitingBoxUntilTheStart() {
    MatchFixture f(1);
    // The match is built but not started, so no "C" has come and the waiting box is what shows.
    f.build();
    CountDownScreen* c = f.state->countDownScreen();
    QCOMPARE(c->x(), 640.0);
    QCOMPARE(c->y(), 360.0);
    QVERIFY(c->waitBg()->visible());
    QCOMPARE(c->waitMsg()->text(), QStringLiteral("Waiting for the opponent.."));
    // The count's holder is hidden and also fully transparent, so its later fade starts from 0.
    QVERIFY(!c->holder()->visible());
    QCOMPARE(c->holder()->alpha(), 0.0);
    advance(1.0);
    save(f.stage, QStringLiteral("match_waiting.png"));
}

void TestMatchOverlays::countDownOfEachMatchType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("goal");
    // The rows are keyed by match type (0, 1 and 5), and icon and goal text are expected to follow
    // from that type alone.
    QTest::newRow("coins") << 0 << "Start_Mode/Coin"
                           << "Collect as many coins as you can !!";
    QTest::newRow("trophy") << 1 << "Start_Mode/Trophy"
                            << "Capture the Trophy !!";
    QTest::newRow("one on one") << 5 << "Start_Mode/OneOnOne_Icon"
                                << "Kill your opponent 3 times to win !!";
}

void TestMatchOverlays::countDownOfEachMatchType() {
    QFETCH(int, type);
    QFETCH(QString, icon);
    QFETCH(QString, goal);
    MatchFixture f(type);
    f.build();
    CountDownScreen* c = f.state->countDownScreen();
    int completes = 0;
    c->addEventListener(CountDownScreen::COMPLETE, [&completes](kf::Event&) { ++completes; });
    // The start message arrives without parameters. The waiting box goes at once, while the first
    // number needs the short fade below.
    f.state->onExtensionResponse(QStringLiteral("C"), {});
    QVERIFY(f.state->playersHaveJoined);
    QVERIFY(!c->waitBg()->visible());
    QVERIFY(!c->waitMsg()->visible());
    QCOMPARE(c->gameIconImg()->texture().name, icon);
    QCOMPARE(c->gameMsg()->text(), goal);
    QVERIFY(!c->number(3)->visible());
    advance(0.2);
    QVERIFY(c->number(3)->visible());
    QCOMPARE(c->holder()->alpha(), 1.0);
    // One tick of 1000 ms replaces a number by the next, so just one of them shows at a time.
    c->countDownTimer()->advance(1000);
    QVERIFY(!c->number(3)->visible() && c->number(2)->visible());
    // The numbers look alike in all types, so a single picture is kept, from the one-on-one row.
    if (type == 5)
        save(f.stage, QStringLiteral("match_countdown.png"));
    // 999 ms must change nothing and the next 1 ms must bring the "1", which pins the tick to
    // exactly one second.
    c->countDownTimer()->advance(999);
    QVERIFY(c->number(2)->visible());
    QCOMPARE(completes, 0);
    c->countDownTimer()->advance(1);
    QVERIFY(c->number(1)->visible());
    // The third tick ends the count: 3 * 1000 ms on the timer, after the 0.2 s lead-in.
    c->countDownTimer()->advance(1000);
    QCOMPARE(completes, 1);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(!c->number(n)->visible());
    QVERIFY(f.state->startGame);
    QVERIFY(f.state->gameHud()->touchable());
    advance(0.25);
    QVERIFY(!c->visible());
    // It counts once.
    c->startCountDown();
    // 5000 ms is longer than a whole count of 3000, so a second count would have completed by now
    // and raised the counter to 2.
    c->countDownTimer()->advance(5000);
    QCOMPARE(completes, 1);
}

void TestMatchOverlays::roundOverCountsFiveSeconds() {
    MatchFixture f(1);
    f.start();
    RoundOverScreen* over = f.screen()->roundOverScreen();
    QVERIFY(!over->visible());
    // The score pair from the room opens the overlay. One trophy in all is round 1; at 1 to 1
    // further down it is round 2.
    f.setPair(QStringLiteral("rpts"), 1, 0);
    QVERIFY(over->visible());
    QCOMPARE(over->roundNumText()->text(), QStringLiteral("1"));
    QCOMPARE(over->timerText()->text(), QStringLiteral("5 sec"));
    advance(0.3);
    save(f.stage, QStringLiteral("match_round_over.png"));
    QStringList shown;
    // The text starts at "5 sec" before any tick, so four ticks lead to "1 sec" and the fifth is
    // left for the closing step.
    for (int i = 0; i < 4; ++i) {
        over->timer()->advance(1000);
        shown << over->timerText()->text();
    }
    QCOMPARE(shown, (QStringList{"4 sec", "3 sec", "2 sec", "1 sec"}));
    // Set by hand, since no own delivery happened here to raise it. The next tick can then be seen
    // to clear it.
    f.screen()->isRoundOverUp = true;
    over->timer()->advance(1000);
    QCOMPARE(over->timerText()->text(), QStringLiteral("STARTING..."));
    QVERIFY(!f.screen()->isRoundOverUp);
    // The world is released on the tick itself; the overlay is still fading and is gone after
    // this.
    advance(0.3);
    QVERIFY(!over->visible());
    // The second round: both scores at 1, round 2, the count from 5 again.
    f.setPair(QStringLiteral("rpts"), 1, 1);
    QCOMPARE(over->roundNumText()->text(), QStringLiteral("2"));
    QCOMPARE(over->timerText()->text(), QStringLiteral("5 sec"));
    QCOMPARE(over->leftPlayerScore()->scoreText()->text(), QStringLiteral("1"));
    QCOMPARE(over->rightPlayerScore()->scoreText()->text(), QStringLiteral("1"));
    // The reused overlay must count from the start again, with its timer running.
    over->timer()->advance(1000);
    QCOMPARE(over->timerText()->text(), QStringLiteral("4 sec"));
}

void TestMatchOverlays::scoreCardsShowBothPlayers() {
    MatchFixture f(1);
    // The opponent's data is replaced before start(), so the match is built with this player from
    // the beginning.
    GameData::oppUser = MatchRoomLink::toVariant(MatchFixture::opponent(2, 1, QStringLiteral("Brick")));
    GameData::currentTankNum = 0;
    f.start();
    f.setPair(QStringLiteral("rpts"), 0, 1);
    RoundOverScreen* over = f.screen()->roundOverScreen();
    PlayerScore* mine = over->leftPlayerScore();
    PlayerScore* theirs = over->rightPlayerScore();
    // Tank models count from 0 and pictures from 1: model 0 is vehicle_01, and the opponent's
    // model 2 is vehicle_03.
    QCOMPARE(mine->tankImg()->texture().name, QStringLiteral("vehicle_01"));
    QCOMPARE(theirs->tankImg()->texture().name, QStringLiteral("vehicle_03"));
    QCOMPARE(mine->tankName()->text(), QStringLiteral("Me"));
    QCOMPARE(theirs->tankName()->text(), QStringLiteral("Brick"));
    QCOMPARE(mine->scoreText()->text(), QStringLiteral("0"));
    QCOMPARE(theirs->scoreText()->text(), QStringLiteral("1"));
    // A tank model the table does not hold shows the first model.
    GameData::oppUser = MatchRoomLink::toVariant(MatchFixture::opponent(200));
    // The model is looked up from the opponent's data at the call, so changing that data is enough
    // and no new overlay is needed. 200 lies outside the table and falls back to 0.
    QCOMPARE(PlayerScore::opponentTankModel(), 0u);
}

QTEST_MAIN(TestMatchOverlays)
#include "tst_matchoverlays.moc"
