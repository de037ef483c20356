/*
 * Checks the single player rules, GameRulesManager under the short name R, on levels built by
 * SpFixture with bots that do nothing by themselves. build() writes the level, shows the screen,
 * attaches a HUD and then calls R::init. A test next changes the game state through GameData, the
 * pickups or the HUD's ticker and runs a step, either directly with R::track() or as part of
 * screen->updateScreen(). A step works out one true or false tracker per objective id, and the
 * rule strings of the level are evaluated over these to decide the end and the stars. The outcome
 * is read from the trackers, GameData and fx->results.
 */
#include "SpFixture.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Body.h"
#include "game/managers/BulletManager.h"
#include "game/managers/GameRulesManager.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/MatchTicker.h"
#include "game/ui/hud/TimerBar.h"
#include "game/ui/objectives/ObjectiveIcon.h"
#include "game/ui/objectives/ObjectiveLayer.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"

using R = GameRulesManager;

// A bot that only answers what the rules ask of it.
class StandInBot : public ScreenBot {
public:
    explicit StandInBot(const QString& type) : type(type), display(new kf::Sprite) {}
    kf::DisplayObject* botDisplay() override { return display; }
    QString botType() const override { return type; }
    // hasCurrentState() answers false until this has been called, like a bot that has not been
    // started yet.
    void setNativeState() override { started = true; }
    bool hasCurrentState() const override { return started; }
    // Counts the frames that reached this bot, which is how the tests see whether the world still
    // moves.
    void updateTank() override { ++ticks; }
    // A test sets demolished by hand in place of a destroy animation that has run to its end.
    bool demolitionDone() const override { return demolished; }
    void demolish() override { display->removeFromParent(true); }
    void setIsFreezed(bool f) override { frozen = f; }
    QString type;
    kf::Sprite* display;
    bool started = false, demolished = false, frozen = false;
    int ticks = 0;
};

class TestGameRules : public QObject {
    Q_OBJECT

    std::unique_ptr<SpFixture> fx;
    // Not owned here. It is null when there is nothing left to hide, which cleanup checks.
    SinglePlayerScreen* screen = nullptr;
    // In the order in which the level's bots were made; objects without a bot record leave no
    // entry.
    QList<StandInBot*> bots;

    // A built level with the rule box and objects, the rules set up, bots from the map's records.
    void build(const QVariantMap& rules, const QStringList& objects = {}) {
        bots.clear();
        // Set before the screen exists, because the bots are made while the level is being built.
        // It captures this, so cleanup takes it out again.
        SinglePlayerScreen::botMaker = [this](const std::shared_ptr<BasicEnemyBotData>& record, GameMap&) {
            auto* bot = new StandInBot(record->type);
            bots.append(bot);
            return bot;
        };
        screen = new SinglePlayerScreen(fx->level(rules, objects));
        fx->root->addChild(screen);
        screen->showScreen();
        auto* hud = new GameHud();
        fx->root->addChild(hud);
        screen->setHud(hud);
        // Comes last, when the map, the bots, the tank and the HUD are there: the rules react to
        // the HUD's COMPLETE and to the tank's spawn event.
        R::init(screen);
    }
    // Returns the first pickup of the type, or null. Callers use the result at once, so the level
    // has to contain one.
    Collectible* pickupOf(const QString& type) {
        for (Collectible* c : screen->map->collectibles)
            if (c->collectibleType() == type)
                return c;
        return nullptr;
    }
    // Uses the "ID" placeholder that SpFixture::level() fills with a number.
    static QString bot(const QString& type, int x) {
        return QStringLiteral("<object id=\"ID\" type=\"%1\" x=\"%2\" y=\"200\" width=\"40\" height=\"40\"><properties>"
                              "<property name=\"health\" value=\"10\"/></properties></object>")
            .arg(type)
            .arg(x);
    }

private slots:
    void init() { fx = std::make_unique<SpFixture>(); }
    // The screen is hidden while its root and stage still exist; destroying the fixture first
    // would leave it without them.
    void cleanup() {
        if (screen)
            screen->hideScreen();
        screen = nullptr;
        SinglePlayerScreen::botMaker = {};
        fx.reset();
    }

    // Rules are in postfix order with one character per token: an id pushes its tracker's value,
    // and * (and) and + (or) combine the top two. The value at the bottom of the stack is the
    // answer.
    void evaluator_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("expected");
        // Trackers: 1 true, 2 false, 3 true.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("single true") << "1" << true;
        QTest::newRow("single false") << "2" << false;
        QTest::newRow("and") << "13*" << true;
        QTest::newRow("and false") << "12*" << false;
        QTest::newRow("or") << "12+" << true;
        QTest::newRow("or false") << "22+" << false;
        // 1 and 2 give true or false, which is true; that and 3 is true as well.
        QTest::newRow("grouped") << "12+3*" << true;
        // An id without a tracker counts as false, so a rule can never hold through an objective
        // that the level does not have.
        QTest::newRow("unknown id") << "9" << false;
        QTest::newRow("unknown in and") << "19*" << false;
        QTest::newRow("missing operand of and") << "1*" << false;
        // The absent operand counts as false: true or false is true here, while true and false
        // made the row above false.
        QTest::newRow("missing operand of or") << "1+" << true;
        QTest::newRow("operator alone") << "+" << false;
        // Without an operator both values stay on the stack: 2 pushed false first, 1 pushed true
        // on top, and the bottom one decides.
        QTest::newRow("bottom of stack, not top") << "21" << false;
        QTest::newRow("bottom true, top false") << "12" << true;
        // The comma is looked up like an id and pushes false. The stack is true, false, false, and
        // the bottom is still the true of 1.
        QTest::newRow("commas are tokens") << "1,2" << true;
    }
    void evaluator() {
        QFETCH(QString, rule);
        QFETCH(bool, expected);
        const QHash<QString, bool> trackers{{"1", true}, {"2", false}, {"3", true}};
        QCOMPARE(R::evaluate(rule, trackers), expected);
    }

    void setUpMakesOneFalseTrackerPerId() {
        // Four entries but two ids: obj_3 repeats "2", and the completion rule adds no tracker of
        // its own.
        build({{"obj_1", "2"}, {"obj_2", "7"}, {"obj_3", "2"}, {"levelcompletion", "7"}});
        QCOMPARE(R::trackers().size(), 2);
        QCOMPARE(R::trackers().value("2"), false);
        QCOMPARE(R::trackers().value("7"), false);
        // The order of first appearance is also the order of evaluation within a step, which
        // primaryInTimeLatches depends on.
        QCOMPARE(R::trackerOrder(), QStringList({"2", "7"}));
    }

    void botTests() {
        // enemy_7 has no record, so bots[0] is the enemy_0 and bots[1] the enemy_1.
        build({{"obj_1", "1"}, {"obj_2", "5"}, {"obj_3", "a"}},
              {bot("enemy_0", 300), bot("enemy_1", 400), bot("enemy_7", 500)});
        QCOMPARE(screen->enemyBots().size(), 2); // unknown record types make nothing
        QVERIFY(!R::getAllEnemiesStatus());
        QVERIFY(!R::getAllTurretsStatus());
        QVERIFY(!R::getAllBotsStatus());
        bots[1]->demolished = true; // the patrol bot's destroy animation has ended
        GameData::myKills = 0;
        // One frame takes the ended bot off, counts the kill and runs the rules. Tracker "a" is
        // satisfied by the enemy_1 being gone, while "5" and "1" are still held back by the
        // enemy_0.
        screen->updateScreen(1.0 / 60);
        QCOMPARE(GameData::myKills, 1u);
        QVERIFY(R::trackers().value("a"));
        QVERIFY(!R::trackers().value("5"));
        QVERIFY(!R::trackers().value("1"));
    }

    void twoBotsEndingTogetherLeaveOnePerFrame() {
        build({{"obj_1", "1"}}, {bot("enemy_0", 300), bot("enemy_0", 400)});
        bots[0]->demolished = bots[1]->demolished = true;
        // Taking a bot off ends the pass over the bots for this frame. The list therefore goes
        // from 2 to 1 to 0 over two frames, and both kills are still counted.
        screen->updateScreen(1.0 / 60);
        QCOMPARE(screen->enemyBots().size(), 1);
        QCOMPARE(bots[0]->ticks, 0); // the earlier bot got no tick in that frame
        screen->updateScreen(1.0 / 60);
        QCOMPARE(screen->enemyBots().size(), 0);
        QCOMPARE(GameData::myKills, 2u);
        QVERIFY(R::trackers().value("1"));
    }

    // A level that ends inside the physics step (here its one coin is taken) still finishes that
    // frame: the tank follows its body, the bots get their tick, the bullets move and the camera
    // follows; from the next frame on the world stands still.
    void aLevelEndingInTheStepFinishesItsFrame() {
        // One id does everything: "2" holds once the coin is gone, ends the level and earns the
        // first star.
        build({{"obj_1", "2"}, {"levelcompletion", "2"}, {"1starstring", "2"}},
              {SpFixture::pickup("coin", 600), bot("enemy_0", 300)});
        kf::Camera camera(screen->camContainer, screen->tank);
        screen->setCamera(&camera);
        screen->updateScreen(1.0 / 60); // a first frame, away from the coin
        QVERIFY(!GameData::isGameOver);
        QCOMPARE(bots[0]->ticks, 1);

        // Moves only the physics body; the picture has to follow within the frame, which is
        // checked below. The coin covers 600 to 640 by 400 to 440, so this is its centre.
        screen->tank->tankBody()->setPosition(QPointF(620, 420)); // onto the coin
        // The negative speed sends the bullet to the left, so a smaller x afterwards proves that
        // it was moved.
        screen->map->bulletManager()->addBotBullet(700, 150, -300, 0, 1);
        Bullet* bullet = screen->bulletManager()->otherBullets().last();
        const double bulletX = bullet->x();
        const QPointF view(screen->camContainer->x(), screen->camContainer->y());
        screen->updateScreen(1.0 / 60);
        // The end is reached early in the frame, yet the tank, bot, bullet and camera checks that
        // follow demand that the rest still ran. Leaving the frame at the end of the level would
        // break them.
        QVERIFY(GameData::isGameOver); // ended inside the step
        QCOMPARE(fx->results, QList<int>{1});
        QCOMPARE(screen->tank->x(), screen->tank->tankBody()->position().x());
        QCOMPARE(bots[0]->ticks, 2);
        QVERIFY(bullet->x() < bulletX);
        QVERIFY(QPointF(screen->camContainer->x(), screen->camContainer->y()) != view);

        const QPointF stood(screen->camContainer->x(), screen->camContainer->y());
        const double stoodBullet = bullet->x();
        // The level is over before this frame begins, so nothing may move: the tick count stays at
        // 2 and bullet and view keep their places.
        screen->updateScreen(1.0 / 60);
        QCOMPARE(bots[0]->ticks, 2);
        QCOMPARE(bullet->x(), stoodBullet);
        QCOMPARE(QPointF(screen->camContainer->x(), screen->camContainer->y()), stood);
    }

    void counterTests() {
        // Completion hangs on the exit, which is not reached here, so it does not hold while the
        // counters are tried.
        build({{"obj_1", "2"}, {"obj_2", "8"}, {"obj_3", "7"}, {"obj_4", "3"}, {"obj_5", "4"}, {"levelcompletion", "7"}});
        // No coins and no checkpoints in the level: both hold at the first step.
        R::track();
        QVERIFY(R::trackers().value("2"));
        QVERIFY(R::trackers().value("8"));
        QVERIFY(!R::trackers().value("7"));
        QVERIFY(R::trackers().value("3")); // no bots: the completion-or-no-bots half holds
        GameData::myDeaths = 2;
        R::track();
        // There are still no bots, but that is not enough: with two deaths the other half of this
        // objective fails.
        QVERIFY(!R::trackers().value("3"));
        QVERIFY(R::trackers().value("4")); // 2 deaths of 3 lives
        GameData::myDeaths = 3;
        R::track();
        // The limit itself fails: 2 deaths of 3 lives hold, 3 of 3 do not. The tracker is worked
        // out anew at each step and can turn false again.
        QVERIFY(!R::trackers().value("4"));
    }

    void pickupTests() {
        build({{"obj_1", "9"}, {"obj_2", "0"}, {"obj_3", "6"}},
              {SpFixture::pickup("health", 200), SpFixture::pickup("freeze", 300), SpFixture::pickup("trophy", 400),
               SpFixture::pickup("aichip", 500)});
        R::track();
        QVERIFY(!R::trackers().value("9"));
        QVERIFY(!R::trackers().value("0"));
        QVERIFY(!R::trackers().value("6"));
        QVERIFY(!R::getAIChipsStatus());
        // The rules look at whether a pickup can still be collided with, so clearing the flag
        // counts as taking it without moving the tank.
        pickupOf("health")->collisionRect().isCollidable = false;
        pickupOf("freeze")->collisionRect().isCollidable = false;
        pickupOf("aichip")->collisionRect().isCollidable = false;
        R::track();
        QVERIFY(R::trackers().value("9"));
        QVERIFY(R::trackers().value("0"));
        // The chips are no tracker of this level; the end of a level asks for them through this
        // separate answer.
        QVERIFY(R::getAIChipsStatus());
        // A respawned capsule turns its tracker false again.
        pickupOf("health")->collisionRect().isCollidable = true;
        // Unlike "b" in the next test, pickup trackers do not latch: one capsule back in the level
        // is enough to undo them.
        R::track();
        QVERIFY(!R::trackers().value("9"));
    }

    void primaryInTimeLatches() {
        // "7" comes first in the table, so "b" reads the exit tracker of the same step.
        build({{"obj_1", "7"}, {"obj_2", "b"}, {"1starstring", "7"}, {"primaryObjTime", "5"}, {"gametime", "60"}});
        GameHud* hud = screen->gameHud();
        hud->setTimerAndStart(60);
        R::track();
        QVERIFY(!R::trackers().value("b"));
        // 3000 ms puts the clock at 3 seconds, inside the 5 that primaryObjTime allows.
        hud->timerBar()->ticker()->advance(3000);
        GameData::isExitReached = true;
        // Within this one step "7" turns true, the one-star rule "7" then holds, and "b" finds it
        // satisfied at 3 of 5 seconds.
        R::track();
        QVERIFY(R::trackers().value("b"));
        GameData::isExitReached = false; // the one-star rule stops holding: "b" stays won
        // Now 13 seconds have passed and the rule is false as well, so both conditions of "b" fail
        // and only the latch keeps it true.
        hud->timerBar()->ticker()->advance(10000);
        R::track();
        QVERIFY(R::trackers().value("b"));
    }

    void primaryInTimeTooLate() {
        build({{"obj_1", "7"}, {"obj_2", "b"}, {"1starstring", "7"}});
        GameHud* hud = screen->gameHud();
        hud->setTimerAndStart(60);
        hud->timerBar()->ticker()->advance(1000); // no time given: only the first second counts
        // The exit is reached with exactly 1000 ms gone, and that is already outside the first
        // second.
        GameData::isExitReached = true;
        R::track();
        QVERIFY(!R::trackers().value("b"));
    }

    void endAndStars_data() {
        QTest::addColumn<QString>("three");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<bool>("exitObjective");
        QTest::addColumn<bool>("exitReached");
        QTest::addColumn<bool>("timeOver");
        QTest::addColumn<int>("stars");   // -1: the level goes on
        QTest::addColumn<int>("gateAsks");
        // Objectives "2" (no coins: holds), "8" (no checkpoints: holds), "9" (false); completion "9".
        QTest::newRow("three stars") << "28*" << false << false << false << false << 3 << 0;
        // "28*" holds, but a chip is still lying there with time left. The level asks for its
        // gates to open instead of ending.
        QTest::newRow("chip left, time left: gates open, goes on") << "28*" << true << false << false << false << -1 << 1;
        // Time over ends the level in any case. The chip left behind costs the third star, and the
        // two-star rule "2" holds, so the result is 2 with no request for the gates.
        QTest::newRow("chip left at time over: two") << "28*" << true << false << false << true << 2 << 0;
        // With "7" among the objectives the three-star rule is not enough until the exit is used.
        // No chip is left, so the gates are not asked for.
        QTest::newRow("exit not used: goes on") << "28*" << false << true << false << false << -1 << 0;
        QTest::newRow("exit used") << "28*" << false << true << true << false << 3 << 0;
        QTest::newRow("time over, two-star rule") << "9" << false << false << false << true << 2 << 0;
        // The two-star rule "2" holds in this row as well, but it only grades a level that has
        // ended and does not end one.
        QTest::newRow("nothing holds, no end") << "9" << false << false << false << false << -1 << 0;
    }
    void endAndStars() {
        QFETCH(QString, three);
        QFETCH(bool, chip);
        QFETCH(bool, exitObjective);
        QFETCH(bool, exitReached);
        QFETCH(bool, timeOver);
        QFETCH(int, stars);
        QFETCH(int, gateAsks);
        QVariantMap rules{{"obj_1", "2"}, {"obj_2", "8"}, {"obj_3", "9"}, {"levelcompletion", "9"},
                          {"1starstring", "9"}, {"2starstring", "2"}, {"3starstring", three}};
        // The mere presence of "7" changes how the level ends, so it is added before build()
        // writes the file.
        if (exitObjective)
            rules.insert("obj_4", "7");
        build(rules, chip ? QStringList{SpFixture::pickup("aichip", 500)} : QStringList{});
        GameData::isExitReached = exitReached;
        GameData::isMatchTimeOver = timeOver;
        R::track();
        // Counted by the listener on the root, so a request has to be dispatched to the root to
        // show up here.
        QCOMPARE(fx->gateRequests, gateAsks);
        if (stars < 0) {
            QVERIFY(fx->results.isEmpty());
            QVERIFY(!GameData::isGameOver);
        } else {
            QCOMPARE(fx->results, QList<int>{stars});
            QVERIFY(GameData::isGameOver);
        }
    }

    void completionWithoutStarRulesGivesZero() {
        // Completion holds at once as there are no coins, but "9" is false. The pop-up still has
        // to open, with no stars.
        build({{"obj_1", "2"}, {"levelcompletion", "2"}, {"1starstring", "9"}});
        R::track();
        QCOMPARE(fx->results, QList<int>{0});
    }

    void levelEndsOnce() {
        build({{"obj_1", "2"}, {"levelcompletion", "2"}, {"1starstring", "2"}});
        R::track();
        // Completion still holds in this second step; without a guard the pop-up would open again
        // and results would be 1, 1.
        R::track();
        QCOMPARE(fx->results, QList<int>{1});
    }

    void noObjectivesEndOnlyAtTimeOver() {
        // There are no obj_ entries, so there are no trackers and the "1" in both rules is an
        // unknown id, which is false. The level has no bots, so a tracked "1" would have ended it.
        build({{"levelcompletion", "1"}, {"3starstring", "1"}});
        R::track();
        QVERIFY(fx->results.isEmpty());
        // Plays the HUD's report that the match time has run out. Its handler sets the flag and
        // runs the end, with 0 stars as no star rule holds.
        screen->gameHud()->dispatchEventWith(GameHud::COMPLETE);
        QVERIFY(GameData::isMatchTimeOver);
        QCOMPARE(fx->results, QList<int>{0});
        // A later time-over after the end changes nothing.
        GameData::isMatchTimeOver = false;
        screen->gameHud()->dispatchEventWith(GameHud::COMPLETE);
        // The flag was cleared by hand above; it stays false because the handler ignores the event
        // once the level has ended.
        QVERIFY(!GameData::isMatchTimeOver);
    }

    void multiplayerTypesAndRemovedScreensDoNothing_data() {
        QTest::addColumn<int>("matchType");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("coins") << 0 << false;
        QTest::newRow("trophy") << 1 << false;
        QTest::newRow("one on one") << 5 << false;
        QTest::newRow("screen removed") << 4 << true;
    }
    void multiplayerTypesAndRemovedScreensDoNothing() {
        QFETCH(int, matchType);
        QFETCH(bool, hidden);
        // With type 4 and a shown screen this level would end at its first step, so a result here
        // can only mean that the guard failed.
        build({{"obj_1", "2"}, {"levelcompletion", "2"}});
        // Changed after build(), so it is the step itself that has to look at the type, not just
        // the set-up.
        GameData::CURRENT_MATCH_TYPE = matchType;
        if (hidden) {
            screen->hideScreen();
            // Hidden already; the null keeps cleanup from hiding it a second time.
            screen = nullptr;
        }
        R::track();
        QVERIFY(!R::trackers().value("2"));
        QVERIFY(fx->results.isEmpty());
        QVERIFY(!GameData::isGameOver);
    }

    void livesCheck_data() {
        QTest::addColumn<QString>("lives");
        QTest::addColumn<int>("deaths");
        QTest::addColumn<bool>("ends");
        QTest::newRow("default 3, 2 deaths") << "" << 2 << false;
        QTest::newRow("default 3, 3 deaths") << "" << 3 << true;
        // The check is for at least as many deaths as lives, not for an exact match, so a skipped
        // count still ends the level.
        QTest::newRow("above the lives") << "" << 4 << true;
        QTest::newRow("rule box 1, 1 death") << "1" << 1 << true;
        // 0 falls back to the default of 3, so one death goes on. Taken literally it would end the
        // level at once.
        QTest::newRow("rule box 0 counts as absent") << "0" << 1 << false;
    }
    void livesCheck() {
        QFETCH(QString, lives);
        QFETCH(int, deaths);
        QFETCH(bool, ends);
        // "7" is never reached here, so only the lives can end this level.
        QVariantMap rules{{"obj_1", "7"}};
        if (!lives.isEmpty())
            rules.insert("playerLives", lives);
        build(rules);
        GameData::myDeaths = quint32(deaths);
        GamePlayEvent spawn(GamePlayEvent::TANK_SPAWN);
        // The lives are checked when the tank spawns again. The second event shows that the level
        // ends once: results holds a single 0, not two.
        screen->tank->dispatchEvent(spawn);
        screen->tank->dispatchEvent(spawn);
        QCOMPARE(fx->results, ends ? QList<int>{0} : QList<int>{});
        QCOMPARE(GameData::isGameOver, ends);
    }

    // The icons follow the order of the objectives: the first belongs to "2", which holds without
    // coins, the last to "7", whose exit has not been reached.
    void trueTrackersMarkTheirIcons() {
        build({{"obj_1", "2"}, {"obj_2", "7"}});
        QCOMPARE(screen->objectiveLayer()->icons().size(), 2);
        R::track();
        QVERIFY(screen->objectiveLayer()->icons().first()->isDone());
        QVERIFY(!screen->objectiveLayer()->icons().last()->isDone());
    }
};

QTEST_MAIN(TestGameRules)
#include "tst_gamerules.moc"
