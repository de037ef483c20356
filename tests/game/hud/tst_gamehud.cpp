/*
 * Exercises the battle HUD from outside: settings go into GameData, HudFixture builds and shows
 * the HUD, and touches or keys are injected into the stage or the shared keyboard state. Results
 * are read back from the HUD's parts, from a real tank driven by its sticks, or from events and
 * link handlers. Settings have to be written before shownHud(), because most tests look at what
 * the HUD made of them when it was built and shown. Two clocks are moved separately:
 * HudFixture::advance() runs slides, fades and power-up times, and the timer bar's ticker runs the
 * match time.
 */
#include "HudFixture.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyboardState.h"
#include "engine/physics/Space.h"
#include "game/data/DataFiles.h"
#include "game/data/UIStates.h"
#include "game/objects/tank/HudTankControls.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/PlayerBar.h"
#include "game/ui/hud/PowerUpBar.h"
#include "game/ui/hud/ScoreBar.h"
#include "game/ui/hud/TimerBar.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>

class TestGameHud : public QObject {
    Q_OBJECT
    std::unique_ptr<HudFixture> f;

    static QPointF centre(const kf::DisplayObject* o) { return {o->x(), o->y()}; }
    // The alpha limit leaves room for rounding at the end of a fade, yet a half-transparent part,
    // such as the bottom left stick at 0.5, does not count as shown.
    static bool shown(const kf::DisplayObject* o) { return o->visible() && o->alpha() > 0.99; }
    static void key(int k, bool press) {
        if (press)
            kf::KeyboardState::shared().press(k);
        else
            kf::KeyboardState::shared().release(k);
    }
    // The battle tank of model 0 with its body in `space` at `at`, idle.
    static Tank* realTank(kf::Space& space, QPointF at) {
        // The garage data is static and resetGameData() leaves it alone, so the XML is parsed for
        // the first tank only and reused by later tests.
        if (GameData::tankData.isEmpty()) {
            QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/GarageData.xml"));
            QDomDocument doc;
            if (f.open(QIODevice::ReadOnly))
                doc.setContent(&f);
            DataFiles::readGarageData(doc);
        }
        // The tank gets its type and position before its mechanics are set up in the space. It is
        // returned without a parent, and the caller adds it to a container.
        GameData::currentTankNum = 0;
        auto* tank = new Tank();
        tank->setTankType(0);
        tank->setTankPos(Vector2d(at.x(), at.y()));
        tank->initTankMechanics(space, kf::InteractionType(QStringLiteral("tank")));
        return tank;
    }

private slots:
    void init() {
        // Key state is shared by the whole process. A test that fails between a press and its
        // release returns early and would leave the key held for the next HUD.
        kf::KeyboardState::shared().releaseAll();
        f = std::make_unique<HudFixture>();
    }
    void cleanup() { f.reset(); }

    void sticksFollowTheSettings_data() {
        QTest::addColumn<bool>("leftMovement");
        QTest::addColumn<bool>("tap");
        QTest::newRow("two sticks, right-handed") << false << false;
        QTest::newRow("two sticks, left-handed") << true << false;
        QTest::newRow("tap, right-handed") << false << true;
        QTest::newRow("tap, left-handed") << true << true;
    }
    // Two pairs of accessors are compared here. The bottom sticks are named by their place on
    // screen, while rightStick() is the movement stick and leftStick() the aim stick, wherever
    // they stand. With left-handed movement rightStick() therefore returns the bottom left one.
    void sticksFollowTheSettings() {
        QFETCH(bool, leftMovement);
        QFETCH(bool, tap);
        GameData::isLeftMovement = leftMovement;
        GameData::isTapShooting = tap;
        GameHud* hud = f->shownHud();
        kf::Joystick* bl = hud->bottomLeftStick();
        kf::Joystick* br = hud->bottomRightStick();
        QVERIFY(br->isRightHand());
        QVERIFY(!bl->isRightHand());
        QCOMPARE(hud->rightStick(), leftMovement ? bl : br);
        QCOMPARE(hud->leftStick(), leftMovement ? br : bl);
        QCOMPARE(hud->rightStick()->baseTexture().isNull(), false);
        QVERIFY(hud->rightStick()->handleTexture().size() == f->store->getTexture("Hud/Steer_left").size());
        // Tap shooting needs no aim stick, so only the movement stick stays. With tap on and
        // leftMovement false, blShown is false and brShown is true; without tap both are true.
        const bool blShown = !tap || leftMovement, brShown = !tap || !leftMovement;
        if (blShown)
            QCOMPARE(centre(bl), QPointF(bl->minOffsetX() + 5, 720 + 5 - bl->minOffsetY()));
        if (brShown)
            QCOMPARE(centre(br), QPointF(1280 - br->minOffsetX(), 720 + 5 - br->minOffsetY()));
        QCOMPARE(bl->visible(), blShown);
        QCOMPARE(br->visible(), brShown);
        // The two alphas belong to the screen side and not to the role: the left stick is dimmed
        // to 0.5 even when it is the movement stick.
        if (blShown)
            QCOMPARE(bl->alpha(), 0.5);
        if (brShown)
            QCOMPARE(br->alpha(), 1.0);
        // The pad is checked through its alpha, while its bounds are the same in both modes.
        QCOMPARE(hud->shootPad()->alpha(), tap ? 1.0 : 0.0);
        QCOMPARE(hud->backButton()->x(), 1218.0);
        QCOMPARE(hud->backButton()->alpha(), 0.8);
        // The pad leaves a margin of 25 on each side of the 1280 by 720 stage: 25 + 1230 = 1255
        // and 25 + 670 = 695.
        QCOMPARE(hud->shootPad()->bounds(nullptr), QRectF(25, 25, 1230, 670));
    }

    // After 0.75 s the back button still waits at 1300, beyond the right edge of the stage, and by
    // 1.45 s it has reached 1218. This is why shownHud() advances 1.5 s before handing the HUD
    // over.
    void controlsSlideInAfterADelay() {
        auto* hud = new GameHud();
        f->root->addChild(hud);
        QCOMPARE(hud->backButton()->alpha(), 0.0);
        hud->showHud();
        HudFixture::advance(0.75);
        QCOMPARE(hud->backButton()->x(), 1300.0);
        HudFixture::advance(0.7);
        QCOMPARE(hud->backButton()->x(), 1218.0);
    }

    void sticksDriveAndAimATankOnASpace_data() {
        QTest::addColumn<bool>("leftMovement");
        QTest::newRow("movement on the right") << false;
        QTest::newRow("movement on the left") << true;
    }
    void sticksDriveAndAimATankOnASpace() {
        QFETCH(bool, leftMovement);
        GameData::isLeftMovement = leftMovement;
        GameHud* hud = f->shownHud();
        kf::Space space;
        auto* world = new kf::Sprite();
        // Index 0 puts the world behind the HUD, so the sticks stay on top of the tank.
        f->root->addChildAt(world, 0);
        Tank* tank = realTank(space, {600, 300});
        world->addChild(tank);
        HudTankControls controls(hud);
        // One frame of play: the tank first turns the stick state into motion for its body, then
        // the space moves the body. Without the step the tank would have a velocity but stay where
        // it is.
        auto frame = [&] {
            tank->updateTankMechanics(1.0 / 60, hud);
            space.step(1.0 / 60);
        };
        // Drag the movement stick fully to the right.
        const QPointF move = centre(hud->rightStick());
        f->touch(1, kf::TouchPhase::Began, move);
        f->touch(1, kf::TouchPhase::Moved, move + QPointF(200, 0));
        QVERIFY(hud->rightStick()->isTouched());
        // The drag of 200 goes past the reach of the stick, and the deflection is held at a length
        // of 1.
        QCOMPARE(hud->rightStick()->deflection(), QPointF(1, 0));
        // The aim stick, pulled straight up, turns the turret and fires.
        const QPointF aim = centre(hud->leftStick());
        f->touch(2, kf::TouchPhase::Began, aim);
        f->touch(2, kf::TouchPhase::Moved, aim + QPointF(0, -30));
        // Half a second of play. The tank starts at 600 and has to pass 700, while y stays within
        // 1 of 300, so the upward pull on the aim stick must not leak into the movement.
        for (int i = 0; i < 30; ++i)
            frame();
        QVERIFY2(tank->x() > 700, qPrintable(QString::number(tank->x())));
        QVERIFY(std::abs(tank->y() - 300) < 1);
        QVERIFY(controls.isAimTouched());
        // Stage y grows downwards, so straight up is (0, -1), and atan2(-1, 0) gives -π/2.
        QCOMPARE(tank->getTurretDirection(), -M_PI / 2);
        // Two fingers are down, but both belong to sticks, and the pad must not claim either.
        QVERIFY(!hud->isShootPadTouched());
        // Releasing both: the tank slows to a stop, the aim lets go.
        f->touch(1, kf::TouchPhase::Ended, move + QPointF(200, 0));
        f->touch(2, kf::TouchPhase::Ended, aim);
        // The deflection returns to zero at once on release; the tank itself needs further frames
        // to lose its speed, which the next loop gives it.
        QCOMPARE(hud->rightStick()->deflection(), QPointF());
        for (int i = 0; i < 60; ++i)
            frame();
        QVERIFY(std::hypot(tank->tankVelocity().m_x, tank->tankVelocity().m_y) < 0.01);
        QVERIFY(!controls.isAimTouched());
    }

    void keyboardDrivesTheSticks_data() {
        QTest::addColumn<bool>("leftMovement");
        QTest::newRow("right-handed") << false;
        QTest::newRow("left-handed") << true;
    }
    void keyboardDrivesTheSticks() {
        QFETCH(bool, leftMovement);
        GameData::isLeftMovement = leftMovement;
        GameHud* hud = f->shownHud();
        // The movement keys are those on the movement stick's side: W A S D on the left, the
        // arrows on the right.
        const int up = leftMovement ? Qt::Key_W : Qt::Key_Up;
        const int right = leftMovement ? Qt::Key_D : Qt::Key_Right;
        // The aim keys are the set on the other side from the movement keys, so both hands swap
        // together.
        const int aimLeft = leftMovement ? Qt::Key_Left : Qt::Key_A;
        key(up, true);
        key(right, true);
        key(aimLeft, true);
        // Two keys held at once give a diagonal of length 1, not 1.41: right and up become about
        // (0.707, -0.707). Diagonal driving is thus no faster than driving straight.
        const double d = 1 / std::sqrt(2.0);
        QVERIFY(hud->rightStick()->isHeld());
        QCOMPARE(hud->rightStick()->deflection(), QPointF(d, -d));
        QCOMPARE(hud->leftStick()->deflection(), QPointF(-1, 0));
        key(up, false);
        key(right, false);
        key(aimLeft, false);
        QVERIFY(!hud->rightStick()->isHeld());
        QVERIFY(!hud->leftStick()->isHeld());
        // An untouchable HUD (the countdown of a match) takes no keys.
        hud->setTouchable(false);
        key(up, true);
        QVERIFY(!hud->rightStick()->isHeld());
        // Released by hand because the shared keyboard state lives on after this HUD.
        key(up, false);
    }

    void tapPadFiresTowardsTheTouch_data() {
        QTest::addColumn<QPointF>("touch");
        QTest::addColumn<QPointF>("direction");
        // A touch exactly on the tank has no direction of its own, as the difference is (0, 0),
        // and the expected result is the fallback (1, 0).
        QTest::newRow("on the tank") << QPointF(500, 300) << QPointF(1, 0);
        QTest::newRow("100 above") << QPointF(500, 200) << QPointF(0, -1);
        QTest::newRow("to the right") << QPointF(700, 300) << QPointF(1, 0);
        // From the tank's screen place (500, 300) the difference is (-100, 100), which scaled to
        // length 1 is (-0.707, 0.707).
        QTest::newRow("below left") << QPointF(400, 400) << QPointF(-1 / std::sqrt(2.0), 1 / std::sqrt(2.0));
    }
    void tapPadFiresTowardsTheTouch() {
        QFETCH(QPointF, touch);
        QFETCH(QPointF, direction);
        GameData::isTapShooting = true;
        GameHud* hud = f->shownHud();
        kf::Space space;
        // The tank sits in a camera container moved by (-100, 50): its screen place is (500, 300).
        auto* cam = new kf::Sprite();
        cam->setPosition(-100, 50);
        f->root->addChildAt(cam, 0);
        // Position inside the container. Adding its offset gives 600 - 100 = 500 and 250 + 50 =
        // 300, so a direction worked out from the tank's local position would fail these rows.
        Tank* tank = realTank(space, {600, 250});
        cam->addChild(tank);
        f->touch(3, kf::TouchPhase::Began, touch);
        QVERIFY(hud->isShootPadTouched());
        // The turret changes only in the tank's update, so one has to run between the touch and
        // the reading of the turret direction.
        tank->updateTankMechanics(1.0 / 60, hud);
        QVERIFY(HudTankControls(hud).isShootPadTouched());
        // The turret turns along the pad's direction.
        const double turret = tank->getTurretDirection();
        // Cosine and sine are compared instead of the angle, so that equal directions written as
        // angles a full turn apart still match.
        QVERIFY2(std::abs(std::cos(turret) - direction.x()) < 1e-9 &&
                     std::abs(std::sin(turret) - direction.y()) < 1e-9,
                 qPrintable(QString::number(turret)));
        const QPointF& d = hud->getShootingDirection(tank);
        QVERIFY2(std::abs(d.x() - direction.x()) < 1e-9 && std::abs(d.y() - direction.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
        // Compares addresses: a repeated call has to return a reference to the same stored point,
        // not to a new one.
        QCOMPARE(&hud->getShootingDirection(tank), &d);
        f->touch(3, kf::TouchPhase::Ended, touch);
        QVERIFY(!hud->isShootPadTouched());
    }

    // Two fingers rest on the pad and the first one is lifted. Firing stops although the second is
    // still down, so the pad does not fall back to the remaining finger.
    void liftingAnyPadFingerStopsFiring() {
        GameData::isTapShooting = true;
        GameHud* hud = f->shownHud();
        f->touch(1, kf::TouchPhase::Began, {400, 300});
        f->touch(2, kf::TouchPhase::Began, {600, 300});
        f->touch(2, kf::TouchPhase::Moved, {650, 320});
        // With no tank to measure from, the direction is the same fallback (1, 0) as for a touch
        // on the tank itself.
        QCOMPARE(hud->getShootingDirection(nullptr), QPointF(1, 0));
        f->touch(1, kf::TouchPhase::Ended, {400, 300});
        QVERIFY(!hud->isShootPadTouched());
    }

    void touchesOnSticksAndBackButtonMissThePad_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("movement stick") << 0;
        QTest::newRow("back button") << 1;
    }
    void touchesOnSticksAndBackButtonMissThePad() {
        QFETCH(int, which);
        GameData::isTapShooting = true;
        // Selects the in-match behaviour of the back button, in which the HUD stays in place after
        // the press.
        f->uiState = UIStates::GAME_STATE;
        GameHud* hud = f->shownHud();
        const QPointF at = which == 0 ? centre(hud->rightStick()) : QPointF(1240, 25);
        f->touch(1, kf::TouchPhase::Began, at);
        // The finger is dragged well away from where it started. The object under the start of a
        // touch keeps it, so the pad stays untouched even when the finger moves off the stick or
        // button.
        f->touch(1, kf::TouchPhase::Moved, at + QPointF(-300, -200));
        QVERIFY(!hud->isShootPadTouched());
        f->touch(1, kf::TouchPhase::Ended, at + QPointF(-300, -200));
    }

    void eachMatchTypeShowsItsParts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("parts");
        // Each row lists the parts that must be visible. A part left out of the list must be
        // hidden, so the rows check both directions.
        QTest::newRow("coins") << 0 << "viewGameCoinsSection" << QStringList{"left", "right", "clock"};
        QTest::newRow("trophy") << 1 << "viewGameTrophySection"
                                << QStringList{"left", "right", "stands", "marks"};
        QTest::newRow("practice") << 2 << "viewSinglePlayerSection" << QStringList{"left"};
        QTest::newRow("infiltration") << 4 << "viewSinglePlayerSection" << QStringList{"left", "clock"};
        QTest::newRow("one on one") << 5 << "viewGameOneOnOneSection" << QStringList{"left", "right", "score"};
    }
    void eachMatchTypeShowsItsParts() {
        QFETCH(int, type);
        QFETCH(QString, view);
        QFETCH(QStringList, parts);
        GameData::CURRENT_MATCH_TYPE = type;
        QStringList views;
        // Installed before the HUD is shown because the page view is reported during that step.
        // Comparing with a list of one also catches a second report.
        HudLinks::trackPageView = [&](const QString& v) { views << v; };
        GameHud* hud = f->shownHud();
        QCOMPARE(views, QStringList{view});
        const QSet<QString> want(parts.begin(), parts.end());
        QCOMPARE(shown(hud->leftBar()), want.contains("left"));
        QCOMPARE(shown(hud->rightBar()), want.contains("right"));
        QCOMPARE(shown(hud->timerBar()), want.contains("clock"));
        QCOMPARE(shown(hud->scoreBar()), want.contains("score"));
        QCOMPARE(shown(hud->leftStand()) && shown(hud->rightStand()), want.contains("stands"));
        QCOMPARE(shown(hud->leftMark()) && shown(hud->rightMark()), want.contains("marks"));
        // Nobody holds the trophy in a fresh game state, so it stays hidden even in the trophy
        // match.
        QVERIFY(!shown(hud->trophy()));
        QVERIFY(shown(hud->blueOverlay()));
        // The right bar is placed by its right end, so its x depends on its width, and that end
        // must not run under the back button.
        QCOMPARE(hud->rightBar()->x() + hud->rightBar()->width(), GameHud::RightBarEnd);
        QVERIFY(hud->rightBar()->bounds(nullptr).right() <= hud->backButton()->x());
    }

    void coinMatchBarsAndClock() {
        GameData::CURRENT_MATCH_TYPE = 0;
        GameData::playerProfile->setDisplayName(QStringLiteral("Kestrel"));
        GameData::oppDisplayName = QStringLiteral("Opponent With A Long Name");
        GameData::myCoins = 3;
        GameData::oppCoins = 5;
        GameData::totalCoins = 20;
        GameHud* hud = f->shownHud();
        QCOMPARE(hud->leftBar()->nameText(), QStringLiteral("Kestrel"));
        QCOMPARE(hud->leftBar()->scoreText(), QStringLiteral("3/20"));
        // Long names are cut to 12 characters, the space included: 8 for the first word, 1 for the
        // space and 3 of the next word.
        QCOMPARE(hud->rightBar()->nameText(), QStringLiteral("Opponent Wit"));
        QCOMPARE(hud->rightBar()->scoreText(), QStringLiteral("5/20"));
        // The fill is the share of all coins in the match: 5 / 20 = 0.25.
        QCOMPARE(hud->rightBar()->fillRatio(), 0.25);
        // Called without an argument, the timer runs for 180 seconds, shown as 03:00.
        hud->setTimerAndStart();
        QCOMPARE(hud->timerBar()->text(), QStringLiteral("03:00"));
    }

    void trophyStandsAndExits() {
        GameData::CURRENT_MATCH_TYPE = 1;
        GameData::I_AM_PLAYER = 2;
        GameData::indexOfExit1 = 4;
        GameData::indexOfExit2 = 9;
        // This table plays the part of the map's pickups: the two handlers below read and write
        // it, so each change of an exit's visibility can be compared as a whole. Both exits start
        // visible, and showing the HUD has to hide them.
        QHash<quint32, bool> exits{{4, true}, {9, true}};
        HudLinks::hasPickup = [&](quint32 i) { return exits.contains(i); };
        HudLinks::setPickupVisible = [&](quint32 i, bool v) { exits[i] = v; };
        GameHud* hud = f->shownHud();
        QVERIFY(shown(hud->leftMark()) && shown(hud->rightMark()));
        QVERIFY(!shown(hud->trophy()));
        QCOMPARE(exits, (QHash<quint32, bool>{{4, false}, {9, false}}));

        GameData::iHaveTrophy = true;
        // The HUD does not watch GameData by itself here; a change of trophy holder takes effect
        // with updateHud(). The 0.4 s that follow let the trophy and the marks finish moving and
        // fading.
        hud->updateHud();
        HudFixture::advance(0.4);
        QVERIFY(shown(hud->trophy()));
        QCOMPARE(centre(hud->trophy()), GameHud::LeftTrophySpot);
        QCOMPARE(hud->leftMark()->alpha(), 0.0);
        QVERIFY(shown(hud->rightMark()));
        QCOMPARE(exits, (QHash<quint32, bool>{{4, false}, {9, true}})); // slot 2 owns exit 2

        GameData::iHaveTrophy = false;
        GameData::oppHaveTrophy = true;
        hud->updateHud();
        HudFixture::advance(0.4);
        QCOMPARE(centre(hud->trophy()), GameHud::RightTrophySpot);
        QVERIFY(shown(hud->leftMark()));
        QCOMPARE(hud->rightMark()->alpha(), 0.0);
        // Now the opponent, in slot 1, carries the trophy, so exit 4 opens and exit 9 closes.
        QCOMPARE(exits, (QHash<quint32, bool>{{4, true}, {9, false}}));

        // With one exit missing from the map no visibility changes.
        exits.remove(9);
        // With both exits present, nobody holding the trophy would hide them both, as at the
        // start. Here exit 4 keeps its true, and 9 must not come back, which a write through the
        // handler would cause.
        GameData::oppHaveTrophy = false;
        hud->updateHud();
        QCOMPARE(exits, (QHash<quint32, bool>{{4, true}}));
    }

    void oneOnOneScore() {
        GameData::CURRENT_MATCH_TYPE = 5;
        GameData::oppDeaths = 2;
        GameData::myDeaths = 1;
        GameHud* hud = f->shownHud();
        // The player's score comes first and is the opponent's deaths, so 2 deaths there against 1
        // here read "2 / 1".
        QCOMPARE(hud->scoreBar()->text(), QStringLiteral("2 / 1"));
    }

    void timeOverByMatchType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("completes");
        QTest::newRow("infiltration completes the level") << 4 << 1;
        QTest::newRow("coins leave it to the match") << 0 << 0;
    }
    void timeOverByMatchType() {
        QFETCH(int, type);
        QFETCH(int, completes);
        GameData::CURRENT_MATCH_TYPE = type;
        GameHud* hud = f->shownHud();
        int complete = 0, overs = 0;
        hud->addEventListener(GameHud::COMPLETE, [&](kf::Event&) { ++complete; });
        hud->addEventListener(GamePlayEvent::TIME_OVER, [&](kf::Event&) { ++overs; });
        hud->setTimerAndStart(3);
        hud->timerBar()->ticker()->advance(2000);
        // The game time counts up: after 2000 ms of a 3 second match it is 2, where the time left
        // would be 1.
        QCOMPARE(hud->getGameTime(), 2u);
        hud->pauseTimer();
        // A paused clock ignores the ticker, so the time stays at 2 however far it is pushed.
        hud->timerBar()->ticker()->advance(5000);
        QCOMPARE(hud->getGameTime(), 2u);
        hud->resumeTimer();
        // Only 1 second was left, and the push of 5 runs far past the end. It must still report
        // the end once, and only infiltration also completes the level.
        hud->timerBar()->ticker()->advance(5000);
        QCOMPARE(overs, 1);
        QCOMPARE(complete, completes);
        // Resuming a clock that has run out must not start it again or repeat the events.
        hud->resumeTimer();
        hud->timerBar()->ticker()->advance(5000);
        QCOMPARE(overs, 1);
        QCOMPARE(complete, completes);
    }

    void powerUpsStackNewestAtTheBottom() {
        GameHud* hud = f->shownHud();
        hud->showPowerup(GameHud::SHIELD_BUBBLE, 4);
        HudFixture::advance(1);
        hud->showPowerup(GameHud::TANK_SPEED_BUBBLE, 10);
        HudFixture::advance(1);
        hud->showPowerup(GameHud::BULLET_DAMAGE_BUBBLE, 10);
        HudFixture::advance(0.3);
        // A reference to the HUD's own list, so the size checks further down see bars come and go
        // without asking again.
        const auto& bars = hud->powerUps();
        QCOMPARE(bars.size(), 3);
        const double h = bars.at(0)->height();
        QSet<quint32> ids;
        for (int i = 0; i < 3; ++i) {
            // Index 0 is the newest bar and sits lowest. With height h the centres are at 720 -
            // h/2, 720 - 3h/2 and 720 - 5h/2, the shield being the topmost at index 2.
            QCOMPARE(bars.at(i)->y(), 720 - (h * i + h / 2));
            QCOMPARE(bars.at(i)->x(), 640.0);
            ids.insert(bars.at(i)->id());
        }
        QCOMPARE(ids.size(), 3);
        QCOMPARE(bars.at(2)->powerUpType(), GameHud::SHIELD_BUBBLE);
        // The oldest runs out first and leaves a gap.
        HudFixture::advance(2);
        // 4.3 s have passed since the shield started with 4 s, so it is gone; the other two have
        // 10 s each and started later.
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(0)->y(), 720 - h / 2);
        QCOMPARE(bars.at(1)->y(), 720 - (h + h / 2));
        // Hiding a bar that has already run out, or one that was never shown, changes nothing, and
        // the trophy type adds no bar even when asked for.
        hud->hidePowerUp(GameHud::SHIELD_BUBBLE);
        hud->hidePowerUp(GameHud::TROPHY_BUBBLE);
        hud->showPowerup(GameHud::TROPHY_BUBBLE, 5);
        QCOMPARE(bars.size(), 2);
        // The guarded pointer becomes null if the bar is deleted, so the check below accepts
        // either a deleted bar or one that is only disposed.
        QPointer<PowerUpBar> speed = bars.at(1);
        hud->hidePowerUp(GameHud::TANK_SPEED_BUBBLE);
        QCOMPARE(bars.size(), 1);
        QVERIFY(!speed || speed->isDisposed());
        HudFixture::advance(20);
        QVERIFY(bars.isEmpty());
    }

    void backButtonInAMatchLeavesOnce() {
        f->uiState = UIStates::GAME_STATE;
        GameHud* hud = f->shownHud();
        int left = 0;
        // Listening on the root shows that the event gets beyond the HUD.
        f->root->addEventListener(GamePlayEvent::I_LEFT_THE_GAME, [&](kf::Event&) { ++left; });
        for (int i = 0; i < 3; ++i) {
            f->touch(1, kf::TouchPhase::Began, {1245, 30});
            f->touch(1, kf::TouchPhase::Ended, {1245, 30});
        }
        QCOMPARE(left, 1);
        QVERIFY(GameData::iLeftTheGame);
        // Gives a slide-away time to happen if one had started. In a match the HUD stays up and no
        // other state is entered.
        HudFixture::advance(1);
        QVERIFY(hud->backButton() && shown(hud->leftBar()));
        QVERIFY(f->entered.isEmpty());
    }

    void backButtonInSinglePlayerSlidesAwayToTheMenu_data() {
        QTest::addColumn<bool>("tap");
        QTest::newRow("two sticks") << false;
        QTest::newRow("tap shooting") << true;
    }
    void backButtonInSinglePlayerSlidesAwayToTheMenu() {
        QFETCH(bool, tap);
        GameData::isTapShooting = tap;
        GameHud* hud = f->shownHud();
        // The button is pressed three times before any time passes, and the checks below still
        // expect a single change to the menu.
        for (int i = 0; i < 3; ++i) {
            f->touch(1, kf::TouchPhase::Began, {1245, 30});
            f->touch(1, kf::TouchPhase::Ended, {1245, 30});
        }
        // The change of state waits for the slide: nothing has happened at 0.25 s, and at 0.35 s
        // both the menu state and iLeftTheGame are set.
        HudFixture::advance(0.25);
        QVERIFY(f->entered.isEmpty());
        QVERIFY(!GameData::iLeftTheGame);
        HudFixture::advance(0.1);
        QCOMPARE(f->entered, QStringList{UIStates::MENU_SECTION_STATE});
        QVERIFY(GameData::iLeftTheGame);
        // By now the HUD has let go of its controls and the accessors return null, so code that
        // uses them after leaving has to check first.
        QVERIFY(!hud->backButton() && !hud->rightStick() && !hud->leftStick());
        QCOMPARE(hud->leftBar()->alpha(), 0.0);
        HudFixture::advance(1);
        QCOMPARE(f->entered.size(), 1);
    }

    // The blue tint gives way as soon as an alert starts and comes back when it ends. Red is full
    // after 0.25 s and gone by 1.05 s; the freeze is full after 0.25 s, weaker at 1.25 s and gone
    // by 4.25 s for a length of 4.
    void tints() {
        GameHud* hud = f->shownHud();
        hud->redAlert();
        QCOMPARE(hud->blueOverlay()->alpha(), 0.0);
        HudFixture::advance(0.25);
        QCOMPARE(hud->redOverlay()->alpha(), 1.0);
        HudFixture::advance(0.8);
        QCOMPARE(hud->redOverlay()->alpha(), 0.0);
        QCOMPARE(hud->blueOverlay()->alpha(), 1.0);

        hud->freezeAlert(4);
        QCOMPARE(hud->blueOverlay()->alpha(), 0.0);
        HudFixture::advance(0.25);
        QCOMPARE(hud->freezeOverlay()->alpha(), 1.0);
        HudFixture::advance(1.0);
        QVERIFY(hud->freezeOverlay()->alpha() < 1.0);
        HudFixture::advance(3.0);
        QCOMPARE(hud->freezeOverlay()->alpha(), 0.0);
        QCOMPARE(hud->blueOverlay()->alpha(), 1.0);
        // A second freeze ends at its own time, not at the first one's.
        hud->freezeAlert(10);
        HudFixture::advance(1);
        // One second into a freeze of 10, a new one of 3 takes over. After 3.3 s more the tint
        // must be gone, although the first would have lasted several seconds longer.
        hud->freezeAlert(3);
        HudFixture::advance(3.3);
        QCOMPARE(hud->freezeOverlay()->alpha(), 0.0);
    }

    void disposingTheHudStopsItsClock() {
        GameHud* hud = f->shownHud();
        hud->setTimerAndStart(5);
        // Fetched before the HUD is disposed, since the HUD is not to be asked for its parts
        // afterwards.
        MatchTicker* ticker = hud->timerBar()->ticker();
        hud->removeFromParent(true);
        QVERIFY(!ticker->isRunning());
    }

    void renders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("practice") << 2 << "hud_practice.png";
        QTest::newRow("infiltration") << 4 << "hud_infiltration.png";
        QTest::newRow("coins") << 0 << "hud_coins.png";
        QTest::newRow("trophy") << 1 << "hud_trophy.png";
        QTest::newRow("one on one") << 5 << "hud_oneonone.png";
    }
    // Draws each match type with sample data and saves a picture for viewing by eye. The pixels
    // are not compared; the test fails only on a missing stick, a wrong image size or a file that
    // cannot be saved.
    void renders() {
        QFETCH(int, type);
        QFETCH(QString, file);
        GameData::CURRENT_MATCH_TYPE = type;
        // Only the trophy picture uses tap shooting, so the set covers both control layouts.
        GameData::isTapShooting = type == 1;
        GameData::playerProfile->setDisplayName(QStringLiteral("Kestrel"));
        GameData::oppDisplayName = QStringLiteral("Marten");
        GameData::myCoins = 5;
        GameData::oppCoins = 12;
        GameData::totalCoins = 20;
        GameData::myDeaths = 1;
        GameData::oppDeaths = 2;
        GameData::currentMapNumber = 7;
        GameData::iHaveTrophy = type == 1;
        f->stage.setColor(QColor(0xE2C98F));
        GameHud* hud = f->shownHud();
        // Coins and infiltration are the two types that show a clock, so only they start one, with
        // 180 and 95 seconds.
        if (type == 0 || type == 4)
            hud->setTimerAndStart(type == 0 ? 180 : 95);
        hud->showPowerup(GameHud::SHIELD_BUBBLE, 10);
        hud->showPowerup(GameHud::TANK_SPEED_BUBBLE, 10);
        // Long enough for the bars to settle, and well short of the 10 s after which they would
        // vanish from the picture.
        HudFixture::advance(2);
        QVERIFY(hud->bottomRightStick() != nullptr);
        f->touch(1, kf::TouchPhase::Began, centre(hud->rightStick()));
        // Holds the stick up and to the right, so the picture shows its handle away from the
        // centre. The finger stays down while the stage is drawn.
        f->touch(1, kf::TouchPhase::Moved, centre(hud->rightStick()) + QPointF(30, -40));
        const QImage image = f->stage.renderToImage();
        QCOMPARE(image.size(), QSize(1280, 720));
        const QString dir = QStringLiteral(KF_BINARY_DIR "/hud-renders");
        // Saving does not create folders, so the target folder has to exist first.
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QLatin1Char('/') + file));
    }
};

QTEST_MAIN(TestGameHud)
#include "tst_gamehud.moc"
