// The UI manager and the menu map on the real start-up: the UI states' from-lists, the camera's
// step and clamp, the heading rule, hiding, destroying and rebuilding the map with its textures,
// the grey-out, the connection board, the overlays and the rate offer's counter.

#include "tests/game/MenuMapFixture.h"

#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/camera/Camera.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/data/UIData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/menumap/MenuMap.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include <QtTest>

#include <cmath>
#include <numbers>

namespace {
// Neighbouring channels may differ by 3, which allows for rounding in the filter and in blending.
// Red and blue are not compared with each other and so may be 6 apart: (100, 103, 106) still
// counts as grey.
bool isGrey(const QColor& c) {
    return qAbs(c.red() - c.green()) <= 3 && qAbs(c.green() - c.blue()) <= 3;
}
} // namespace

// Runs the real start-up once and then shares it, through the fixture, between the tests. Most of
// them begin with freshMenu(), move the player tank or call the UI manager, let frames pass with
// run() or frame(), and read where the map's sections ended up. State therefore carries over from
// test to test: one that replaces a static hook, holds the camera or destroys the map has to put
// things back before it returns.
class TestUIManager : public QObject {
    Q_OBJECT
    MenuMapFixture f;

    // Reaches `state` from the menu through states that load nothing.
    void reach(const QString& state) {
        // Goes back to the menu first, which garage, lobby and match all allow, so the way on
        // always starts from the same state.
        StateMachine& m = f.ui()->uiMachine();
        if (m.current != UIStates::MENU_SECTION_STATE)
            m.setState(UIStates::MENU_SECTION_STATE);
        // The match cannot be entered from the menu, so the way there is menu, lobby, match.
        if (state == UIStates::GAME_STATE)
            m.setState(UIStates::LOBBY_SECTION_STATE);
        if (state != UIStates::MENU_SECTION_STATE)
            m.setState(state);
    }

private slots:
    void initTestCase() { f.start(this); }

    void theMapIsLaidOutFromItsTiles() {
        f.freshMenu();
        MenuMap* map = f.map()->menuMap;
        QVERIFY(map->isFlattened());
        QCOMPARE(map->pictureRect(), QRectF(0, 0, 2560, 2200));
        QCOMPARE(f.ui()->uiCamera()->boundary(), QRectF(0, 0, 2560, 2200));
        // A missing tile answers (-1, -1), which is none of the expected places, so the comparison
        // fails instead of reading a null piece.
        const auto tile = [map](const QString& name) -> QPointF {
            for (kf::DisplayObject* piece : map->pieces())
                if (piece->name() == name)
                    return {piece->x(), piece->y()};
            return {-1, -1};
        };
        QCOMPARE(tile(MenuMap::MULTIPLAYER), QPointF(0, 0));
        QCOMPARE(tile(MenuMap::USER_DETAILS), QPointF(0, 700));
        QCOMPARE(tile(MenuMap::MENU), QPointF(0, 1480));
        QCOMPARE(tile(MenuMap::GARAGE), QPointF(1280, 1480));
        QCOMPARE(tile(MenuMap::EXTRA_1), QPointF(1280, 700));
        // The start pad lies under the tank and the roads under every drive (sand, not paper).
        const QImage picture = map->picture().toImage();
        // The colour the picture has where nothing is drawn on it.
        const QColor paper(0xF5, 0xEC, 0xD8);
        for (const UIData::Path& path :
             {UIData::toLoginSectionGate, UIData::firstGateToSecond, UIData::loginToLobbyByA,
              UIData::loginToLobbyByB, UIData::startToSinglePlayer, UIData::startToGarage}) {
            // The points that define the drives are tested, not the curve between them.
            for (const QPointF& p : path) {
                const QColor c = picture.pixelColor(p.toPoint());
                // The three channel differences are added up and must exceed 20. A pixel of (240,
                // 230, 208) differs by 5 + 6 + 8 = 19 and would still count as bare paper.
                QVERIFY2(qAbs(c.red() - paper.red()) + qAbs(c.green() - paper.green()) +
                                 qAbs(c.blue() - paper.blue()) >
                             20,
                         qPrintable(QStringLiteral("(%1, %2) is bare paper").arg(p.x()).arg(p.y())));
            }
        }
    }

    // Which state may follow which. The match opens only from the lobby, and single player from
    // none of the three other sections listed here; its one entrance, the menu, has a test of its
    // own because it destroys the map.
    void uiStatesFromLists_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        const QString menu = UIStates::MENU_SECTION_STATE, garage = UIStates::GARAGE_SECTION_STATE,
                      lobby = UIStates::LOBBY_SECTION_STATE, game = UIStates::GAME_STATE,
                      single = UIStates::SINGLEPLAYER_SECTION_STATE;
        QTest::newRow("menu to garage") << menu << garage << true;
        QTest::newRow("menu to lobby") << menu << lobby << true;
        QTest::newRow("menu to match") << menu << game << false;
        QTest::newRow("garage to lobby") << garage << lobby << true;
        QTest::newRow("garage to menu") << garage << menu << true;
        QTest::newRow("garage to match") << garage << game << false;
        QTest::newRow("garage to single player") << garage << single << false;
        QTest::newRow("lobby to garage") << lobby << garage << true;
        QTest::newRow("lobby to match") << lobby << game << true;
        QTest::newRow("lobby to menu") << lobby << menu << true;
        QTest::newRow("lobby to single player") << lobby << single << false;
        QTest::newRow("match to lobby") << game << lobby << true;
        QTest::newRow("match to menu") << game << menu << true;
        QTest::newRow("match to garage") << game << garage << false;
        QTest::newRow("match to single player") << game << single << false;
    }
    // A forbidden change is ignored, not reported: setState() returns and the old state stays.
    void uiStatesFromLists() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        reach(from);
        QCOMPARE(f.state(), from);
        f.ui()->uiMachine().setState(to);
        QCOMPARE(f.state(), allowed ? to : from);
        // Leaves the machine in the menu for the next row, whichever way the change went.
        reach(UIStates::MENU_SECTION_STATE);
    }

    void singlePlayerOnlyFromTheMenuAndBackWithANewMap() {
        f.freshMenu();
        // Watches the old map across the change; it becomes null only when the deferred deletion
        // has run further down.
        QPointer<GameUI> before = f.map();
        f.ui()->uiMachine().setState(UIStates::SINGLEPLAYER_SECTION_STATE);
        QCOMPARE(f.state(), UIStates::SINGLEPLAYER_SECTION_STATE);
        QVERIFY(!f.map()); // destroyed for the run
        f.ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        // The map comes back by an asynchronous load, so the event loop has to turn until a map
        // exists and loading is over. Testing one of the two alone could stop too early.
        QTRY_VERIFY_WITH_TIMEOUT(f.map() && !f.menu()->isLoadingMap(), 20000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)); // the loader closed at 1
        // The tank spawns 0.8 s after the rebuilt map is shown.
        f.run(0.7);
        QVERIFY(f.map()->playerTank->tankStates().current.isEmpty());
        f.run(0.2);
        QCOMPARE(f.map()->playerTank->tankStates().current, QStringLiteral("spawnState"));
    }

    // The sections are shifted by the middle of the view minus the tank, (640, 360) - place, and
    // kept within -1280 to 0 across and -1480 to 0 down, the map's 2560 by 2200 less the 1280 by
    // 720 view. "middle" gives (-560, -740) without a limit; "garage" gives -1296 across, which
    // stops at -1280; "lobby" would be positive both ways and stops at 0.
    void cameraFollowsInsideTheMap_data() {
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<QPointF>("sections");
        // The view centres the tank where it can and stops at the map's edges.
        QTest::newRow("start") << UIData::playerStartPos << QPointF(-5, -1480);
        QTest::newRow("lobby") << QPointF(452.85, 313.2) << QPointF(0, 0);
        QTest::newRow("garage") << QPointF(1936, 1769) << QPointF(-1280, -1409);
        QTest::newRow("second gate") << QPointF(492.7, 1313) << QPointF(0, -953);
        QTest::newRow("single-player gate") << QPointF(716, 1471) << QPointF(-76, -1111);
        QTest::newRow("middle") << QPointF(1200, 1100) << QPointF(-560, -740);
    }
    void cameraFollowsInsideTheMap() {
        QFETCH(QPointF, place);
        QFETCH(QPointF, sections);
        f.freshMenu();
        GameUI* map = f.map();
        map->playerTank->setPosition(place.x(), place.y());
        // The camera closes in by a share of the remaining way per frame and never quite lands,
        // hence the four seconds and the tolerance of half a pixel.
        f.run(4);
        QVERIFY(QLineF(QPointF(map->sections->x(), map->sections->y()), sections).length() < 0.5);
        // The buttons layer stands where the sections stand, so its places are map places.
        QCOMPARE(QPointF(map->buttonsLayer()->x(), map->buttonsLayer()->y()),
                 QPointF(map->sections->x(), map->sections->y()));
    }

    // Starts from a camera settled on (1200, 1100), with the sections at (-560, -740). A jump of
    // 100 both ways may move them by only 10 in the first frame, to (-570, -750).
    void cameraStepCoversATenthOfTheWay() {
        f.freshMenu();
        GameUI* map = f.map();
        map->playerTank->setPosition(1200, 1100);
        f.run(4);
        map->playerTank->setPosition(1300, 1200);
        f.frame();
        QVERIFY(QLineF(QPointF(map->sections->x(), map->sections->y()), QPointF(-570, -750)).length() < 1e-6);
        // A new focus target is glided to, not jumped to.
        map->dummyCamera->setPosition(1500, 1000);
        f.ui()->uiCamera()->setFocusTarget(map->dummyCamera);
        f.frame();
        // The point followed stood at (1210, 1110) after the last frame. A tenth of the way to
        // (1500, 1000) adds 29 and takes off 11, which makes (1239, 1099).
        const QPointF tracking = f.ui()->uiCamera()->trackingPoint();
        QVERIFY(QLineF(tracking, QPointF(1210 + 0.1 * (1500 - 1210), 1110 + 0.1 * (1000 - 1110))).length() <
                1e-6);
        // Gives the camera back to the tank, since the same map may serve later tests.
        f.ui()->uiCamera()->setFocusTarget(map->playerTank);
    }

    // Angles grow clockwise on a screen whose y runs down, so "down" is pi / 2 and "up" is 3 pi /
    // 2. Standing still and driving along +x share the angle 0 and cannot be told apart, so both
    // end up at -pi / 2.
    void headingFollowsTheMotion_data() {
        QTest::addColumn<QPointF>("step");
        QTest::addColumn<double>("shown");
        const double pi = std::numbers::pi;
        // The angle of the motion in [0, 2 pi); exactly 0 (standing still, or straight along +x) is
        // shown facing up.
        QTest::newRow("standing still") << QPointF(0, 0) << -pi / 2;
        QTest::newRow("along +x") << QPointF(5, 0) << -pi / 2;
        QTest::newRow("down") << QPointF(0, 5) << pi / 2;
        QTest::newRow("left") << QPointF(-5, 0) << pi;
        QTest::newRow("up") << QPointF(0, -5) << 3 * pi / 2;
        QTest::newRow("down and right") << QPointF(4, 4) << pi / 4;
        QTest::newRow("up and left") << QPointF(-4, -4) << 5 * pi / 4;
    }
    void headingFollowsTheMotion() {
        QFETCH(QPointF, step);
        QFETCH(double, shown);
        f.freshMenu();
        Tank* tank = f.map()->playerTank;
        // Lets the manager take note of where the tank stands now, so that the next frame measures
        // this step and nothing before it.
        f.frame();
        tank->setPosition(tank->x() + step.x(), tank->y() + step.y());
        f.frame();
        QVERIFY2(angleBetween(tank->hull()->rotation(), shown) < 1e-6,
                 qPrintable(QString::number(tank->hull()->rotation())));
        // The turret is turned along with the hull.
        QVERIFY(angleBetween(tank->turret()->rotation(), shown) < 1e-6);
    }

    void heldCameraAndDisplayTankHeading() {
        f.freshMenu();
        GameUI* map = f.map();
        Tank* tank = map->playerTank;
        tank->setPosition(700, 1500);
        f.run(0.2);
        const QPointF sections(map->sections->x(), map->sections->y());
        const double heading = tank->hull()->rotation();
        // Held: the tank moves, but neither the view, the buttons layer nor the heading follows.
        f.ui()->setStopUIUpdate(true);
        tank->setPosition(900, 1700);
        f.run(0.5);
        QCOMPARE(QPointF(map->sections->x(), map->sections->y()), sections);
        QCOMPARE(QPointF(map->buttonsLayer()->x(), map->buttonsLayer()->y()), sections);
        QCOMPARE(tank->hull()->rotation(), heading);
        f.ui()->setStopUIUpdate(false);
        // A single frame after the release is enough to set the view moving again towards the
        // tank's new place.
        f.frame();
        QVERIFY(map->sections->y() != sections.y());

        // The display tank turns only while asked to; a hide stops it and a show does not start it.
        Tank* dummy = map->dummyTank;
        // A new map starts with the display tank's turning switched off.
        QVERIFY(f.ui()->stopDummyUpdate());
        const double still = dummy->hull()->rotation();
        dummy->setPosition(dummy->x(), dummy->y() + 10);
        f.frame();
        QCOMPARE(dummy->hull()->rotation(), still);
        f.ui()->setStopDummyUpdate(false);
        dummy->setPosition(dummy->x(), dummy->y() + 10);
        f.frame();
        QVERIFY(angleBetween(dummy->hull()->rotation(), std::numbers::pi / 2) < 1e-6);
        // Hiding switches the turning off on its own. showUIMap() leaves it off, so code that
        // wants the display tank to turn must ask for it again after each hide.
        f.ui()->hideUIMap(false);
        QVERIFY(f.ui()->stopDummyUpdate());
        f.ui()->showUIMap();
        QVERIFY(f.ui()->stopDummyUpdate());
    }

    // `place` is a point in the map and `view` is where the tank is put to bring that point on
    // screen. In the lobby the sections stand at (0, 0), so (808, 312) is also its place on
    // screen. In the garage they stand near (-1280, -1409), so the home button at (1366.05,
    // 1675.45) appears near (86, 266).
    void lobbyAndGarageButtonsStandOnTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<QPointF>("view");
        const QPointF lobby(452.85, 313.2), garage(1936, 1769);
        QTest::newRow("select opponent") << Constants::BTN_ADD_OPPONENT << QPointF(808, 312) << lobby;
        QTest::newRow("lobby home") << Constants::BTN_LOBBY_TO_HOME << QPointF(105, 650) << lobby;
        QTest::newRow("lobby to garage") << Constants::BTN_LOBBY_TO_GARAGE << QPointF(1110, 625) << lobby;
        QTest::newRow("achievements") << Constants::BTN_ACHIEVEMENTS << QPointF(58, 161) << lobby;
        QTest::newRow("garage home") << Constants::BTN_GARAGE_TO_START << QPointF(1366.05, 1675.45) << garage;
    }
    void lobbyAndGarageButtonsStandOnTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QPointF, place);
        QFETCH(QPointF, view);
        f.freshMenu();
        f.map()->playerTank->setPosition(view.x(), view.y());
        kf::Button* button = f.layer()->getButton(name);
        // These buttons are hidden on a new map and must be shown before their bounds mean
        // anything.
        button->setVisible(true);
        f.run(4);
        // The button's pivot, the middle of its picture, stands on its place in the map.
        const QPointF onScreen = f.map()->sections->localToGlobal(place);
        QVERIFY(
            QLineF(button->localToGlobal(QPointF(button->pivotX(), button->pivotY())), onScreen).length() <
            1e-6);
        QVERIFY(QLineF(button->bounds(nullptr).center(), onScreen).length() <
                4); // its label box overhangs a little
        // One row is enough for the picture; it brings up the other lobby buttons so that all four
        // appear together.
        if (name == Constants::BTN_ADD_OPPONENT) {
            QCOMPARE(button->text(), QStringLiteral("SELECT\nOPPONENT"));
            for (const QString& other :
                 {Constants::BTN_LOBBY_TO_HOME, Constants::BTN_LOBBY_TO_GARAGE, Constants::BTN_ACHIEVEMENTS})
                f.layer()->getButton(other)->setVisible(true);
            f.save(QStringLiteral("menu_lobby_buttons.png"));
        }
    }

    // hideUIMap(false) only fades the map out. The same object stays, with the tank and buttons in
    // it, and showUIMap() brings it back.
    void hideWithoutDestroying() {
        f.freshMenu();
        QPointer<GameUI> map = f.map();
        f.ui()->hideUIMap(false);
        QVERIFY(f.ui()->isHidden());
        f.run(0.3);
        QCOMPARE(f.map(), map.data());
        QVERIFY(!map->visible());
        QVERIFY(!map->glow()->visible());
        // Nothing of it follows the tank while hidden.
        const double y = map->sections->y();
        map->playerTank->setPosition(645, 1300);
        f.run(0.5);
        QCOMPARE(map->sections->y(), y);
        f.ui()->showUIMap();
        f.run(0.4);
        QVERIFY(!f.ui()->isHidden());
        QVERIFY(map->visible());
        QCOMPARE(map->alpha(), 1.0);
        QCOMPARE(map->glow()->alpha(), 1.0);
        // Following resumes by itself, and the view makes up for the move that was made while
        // hidden.
        QVERIFY(map->sections->y() != y);
    }

    // Follows a full round: hideUIMap(true) takes map, camera, textures and atlas away at once
    // while the objects die later, and after reloadMap() showUIMap(true) builds everything anew.
    // The textures must be loaded again before the map is shown. Pointers to the old map, tank or
    // camera must not be kept across the round.
    void destroyReleasesTheTexturesAndSilencesTheOldMap() {
        f.freshMenu();
        QPointer<GameUI> old = f.map();
        QPointer<Tank> oldTank = old->playerTank;
        int heardOnOld = 0, arrived = 0;
        old->addEventListener(
            CustomSFXEvent::CONNECTION_LOST, [&heardOnOld](kf::Event&) { ++heardOnOld; }, this);
        // A three-second drive on the old tank, still under way when the map goes. If it were not
        // cancelled it would go on moving a tank that is about to be deleted.
        kf::Juggler::main()
            .curveTween(oldTank, kf::CurvePath::from({645, 2057}, UIData::startToGarage), 3)
            ->onComplete([&arrived] { ++arrived; });
        QVERIFY(!Root::assets()->getTexture(QStringLiteral("Menu")).isNull());
        QVERIFY(Root::assets()->hasTextureAtlas(UIManager::MAP_ATLAS));

        // Has to come before the call that logs it. It also makes the test fail if the line is not
        // logged.
        QTest::ignoreMessage(QtInfoMsg, "[UIManager] all texture disposed");
        f.ui()->hideUIMap(true); // "extra2" is not loaded: releasing it is harmless
        QVERIFY(!f.map());
        QVERIFY(!f.root->gameUI());
        QVERIFY(!f.ui()->uiCamera());
        // Asks for the textures by the manager's own list, so a name added there is checked here
        // without further work.
        for (const QString& name : UIManager::mapTextures())
            QVERIFY2(Root::assets()->getTexture(name).isNull(), qPrintable(name));
        QVERIFY(!Root::assets()->hasTextureAtlas(UIManager::MAP_ATLAS));
        QVERIFY(Root::assets()->getTexture(QStringLiteral("EnterGuest")).isNull());
        QVERIFY(!Root::assets()->getTexture(QStringLiteral("BlueEffect")).isNull()); // not the map's
        // Longer than the three seconds of the drive, so onComplete would have fired by now.
        f.run(4);
        QCOMPARE(arrived, 0); // the drive on the old tank was cancelled with it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QVERIFY(!oldTank);

        // Rebuilt after the reload: a new map with a new camera, as at a first build.
        QVERIFY(f.reloadMap());
        f.ui()->showUIMap(true);
        GameUI* map = f.map();
        QVERIFY(map);
        QVERIFY(f.ui()->uiCamera());
        // The new camera must follow the new tank; a target left from the old map would point to a
        // deleted object.
        QCOMPARE(f.ui()->uiCamera()->focusTarget(), map->playerTank);
        QCOMPARE(f.tankPos(), UIData::playerStartPos);
        // The tank is there but has not spawned, so it has no state yet.
        QVERIFY(map->playerTank->tankStates().current.isEmpty());
        QVERIFY(!map->dummyTank->visible());
        QCOMPARE(QPointF(map->dummyTank->x(), map->dummyTank->y()), GameUI::DUMMY_TANK_START);
        ButtonsLayer* layer = map->buttonsLayer();
        // At the start the three gates show their closed buttons, the open pictures are hidden,
        // and so are the buttons that belong to the lobby and the garage.
        for (const QString& name : {Constants::BTN_MULTIPLAYER_CLOSED, Constants::BTN_PRACTICE_CLOSED,
                                    Constants::BTN_GARAGE_CLOSED})
            QVERIFY(layer->getButton(name)->visible());
        for (const QString& name :
             {Constants::BTN_MULTIPLAYER_OPEN, Constants::BTN_PRACTICE_OPEN, Constants::BTN_GARAGE_OPEN})
            QVERIFY(!layer->getImage(name)->visible());
        for (const QString& name :
             {Constants::BTN_GARAGE_TO_START, Constants::BTN_GARAGE_TO_LOBBY, Constants::BTN_ADD_OPPONENT,
              Constants::BTN_LOBBY_TO_HOME, Constants::BTN_LOBBY_TO_GARAGE, Constants::BTN_ACHIEVEMENTS})
            QVERIFY2(!layer->getButton(name)->visible(), qPrintable(name));
        QVERIFY(!map->isGreyedOut());
        QVERIFY(!map->menuMap->pictureFilter());
        // The old map's listeners hear nothing raised on the new one.
        CustomSFXEvent lost(CustomSFXEvent::CONNECTION_LOST);
        map->dispatchEvent(lost);
        QCOMPARE(heardOnOld, 0);
        // The map was rebuilt behind the state machine's back, so the menu state is set here
        // before time runs on for later tests.
        f.ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        f.run(0.5);
    }

    // The grey-out puts a filter on the map picture and on the children of the buttons layer and
    // takes their touches away. The closed single-player gate is the one exception, so it is the
    // only way on.
    void greyOutLeavesOnlyTheSinglePlayerGate() {
        f.freshMenu();
        GameUI* map = f.map();
        ButtonsLayer* layer = map->buttonsLayer();
        map->fadeOutLayer();
        QVERIFY(map->menuMap->pictureFilter());
        for (kf::DisplayObject* child : layer->children()) {
            const bool gate = child->name() == Constants::BTN_PRACTICE_CLOSED;
            QCOMPARE(bool(child->filter()), !gate);
            QCOMPARE(child->touchable(), gate);
        }
        // Enabled again, the other buttons still take no touches.
        layer->enableMenuSection();
        QVERIFY(layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled());
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        f.tapButton(Constants::BTN_GARAGE_CLOSED);
        f.run(0.1);
        // A tap that got through would have started a drive, so both the driving flag and the
        // tank's place are looked at.
        QVERIFY(!f.menu()->isDriving());
        QCOMPARE(f.tankPos(), UIData::playerStartPos);
        const QImage frame = f.save(QStringLiteral("menu_greyout.png"));
        // The map is grey, the single-player gate keeps its colours.
        QVERIFY(isGrey(frame.pixelColor(380, 600)));
        kf::Button* gate = layer->getButton(Constants::BTN_PRACTICE_CLOSED);
        const QRectF gateBox = gate->bounds(nullptr);
        // Searches the gate's box on a grid of 3 pixels and stops at the first clearly coloured
        // one. The saturation limit of 80 out of 255 keeps a faint tint from passing as colour.
        bool coloured = false;
        for (int x = int(gateBox.left()); x < int(gateBox.right()) && !coloured; x += 3)
            for (int y = int(gateBox.top()); y < int(gateBox.bottom()) && !coloured; y += 3)
                coloured = !isGrey(frame.pixelColor(x, y)) && frame.pixelColor(x, y).saturation() > 80;
        QVERIFY(coloured);
        // The gate is not only coloured but still works: its tap opens the single-player chooser.
        f.tap(gate);
        auto* chooser = PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER);
        QVERIFY(chooser && chooser->visible());
    }

    // Exactly one of the two lamps is lit, for either answer of the connection check.
    void connectionBoardShowsOneLamp_data() {
        QTest::addColumn<bool>("udp");
        QTest::newRow("not connected") << false;
        QTest::newRow("connected") << true;
    }
    void connectionBoardShowsOneLamp() {
        QFETCH(bool, udp);
        f.freshMenu();
        // The answer is captured by value, so the hook stays valid whenever the board asks. The
        // board does not watch the connection by itself here; it is brought up to date by the call
        // that follows.
        ServiceHooks::isUdpReady = [udp] { return udp; };
        f.map()->updateConnectionBoard();
        kf::Image* on = f.layer()->getImage(Constants::IMG_CONNECTED);
        kf::Image* off = f.layer()->getImage(Constants::IMG_NOT_CONNECTED);
        QCOMPARE(on->visible(), udp);
        QCOMPARE(off->visible(), !udp);
        QCOMPARE(on->x() - off->x(), 6.0);
        // The hook is static and would otherwise go on answering for the tests that follow.
        ServiceHooks::isUdpReady = {};
    }

    void overlaysComeAndGoWithTheMap() {
        QList<quint32> shown;
        // The makers are used while the map is being built, so they have to be set before
        // freshMenu().
        GameUI::infoScreenMaker = [] { return new kf::Sprite; };
        GameUI::unlockedPopUpMaker = [] { return new kf::Sprite; };
        // Holds a reference to the local list, which is why the hook must be cleared before this
        // test returns.
        GameUI::showUnlocked = [&shown](kf::Sprite* popup, quint32 id) {
            popup->setVisible(true);
            shown.append(id);
        };
        f.freshMenu();
        QPointer<kf::Sprite> info = f.map()->infoScreen();
        QPointer<kf::Sprite> unlocked = f.map()->unlockedPopUp();
        QVERIFY(info && unlocked);
        QCOMPARE(info->stage(), f.stage);
        // The overlay stands in the middle of the 1280 by 720 view, on the stage and not in the
        // map, so it does not scroll.
        QCOMPARE(QPointF(info->x(), info->y()), QPointF(640, 360));
        QVERIFY(!info->visible() && !unlocked->visible());
        // A pop-up opened after the build lies above it until the announcement raises it.
        PopUpManager::initPopUp(PopUps::FEEDBACK_POPUP);
        PopUpManager::showPopUp(PopUps::FEEDBACK_POPUP);
        QVERIFY(f.stage->getChildIndex(unlocked) <
                f.stage->getChildIndex(PopUpManager::popUp(PopUps::FEEDBACK_POPUP)));
        f.map()->showUnlockedPopup(3);
        QCOMPARE(shown, QList<quint32>{3});
        // showUnlockedPopup() raises the overlay above pop-ups that were opened after it, and
        // passes the id on to the hook.
        QCOMPARE(f.stage->getChildIndex(unlocked), f.stage->numChildren() - 1);
        f.ui()->hideUIMap(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The overlays hang on the stage, but the map answers for them: destroying it must take
        // them along, or a rebuilt map would add a second pair.
        QVERIFY(!info && !unlocked);
        GameUI::infoScreenMaker = {};
        GameUI::unlockedPopUpMaker = {};
        GameUI::showUnlocked = {};
        // Leaves a map that was built without the makers.
        f.freshMenu();
    }

    // `counter` is the value before the return and `after` the value behind it. 3 becomes 4
    // without an offer; 4 completes the fifth return, goes back to 0 and offers. A user who has
    // rated still has the counter reset but sees nothing. 7 is treated like a full count, so the
    // limit is a minimum and an oversized value cannot block the offer for good.
    void rateOfferOnEveryFifthReturn_data() {
        QTest::addColumn<quint32>("counter");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<quint32>("after");
        QTest::addColumn<bool>("offered");
        QTest::newRow("first return") << 0u << false << 1u << false;
        QTest::newRow("fourth return") << 3u << false << 4u << false;
        QTest::newRow("fifth return") << 4u << false << 0u << true;
        QTest::newRow("fifth return, rated") << 4u << true << 0u << false;
        QTest::newRow("past the interval") << 7u << false << 0u << true;
    }
    void rateOfferOnEveryFifthReturn() {
        QFETCH(quint32, counter);
        QFETCH(bool, rated);
        QFETCH(quint32, after);
        QFETCH(bool, offered);
        f.freshMenu();
        GameData::rateAppCounter = counter;
        GameData::isRatedByUser = rated;
        SinglePlayerSection::rateStep();
        QCOMPARE(GameData::rateAppCounter, after);
        auto* offer = f.standIn(PopUps::RATE_APP_POPUP);
        // No pop-up at all counts as not offered, as does one that was made but not shown.
        QCOMPARE(offer && offer->shown > 0, offered);
        // Counter, rated flag and pop-up outlive the test and would change the outcome of the next
        // row.
        GameData::isRatedByUser = false;
        GameData::rateAppCounter = 0;
        PopUpManager::destroyPopUp(PopUps::RATE_APP_POPUP);
    }

    // Starting from 0 the counter runs 1, 2, 3, 4, 0 and then the same again, so offers come in
    // the fifth and the tenth round.
    void rateOfferCountsTenReturns() {
        f.freshMenu();
        GameData::rateAppCounter = 0;
        int offers = 0;
        for (int i = 0; i < 10; ++i) {
            SinglePlayerSection::rateStep();
            if (auto* offer = f.standIn(PopUps::RATE_APP_POPUP); offer && offer->shown) {
                ++offers;
                // A pop-up left in the registry would keep its shown count and be counted again in
                // the rounds after it.
                PopUpManager::destroyPopUp(PopUps::RATE_APP_POPUP);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        QCOMPARE(offers, 2);
        // No offer while the map is destroyed (the counter still steps).
        f.ui()->hideUIMap(true);
        // Puts the counter at its limit, so only the missing map can hold the offer back. That
        // return is used up all the same: the counter is 0 afterwards and the offer is not made up
        // for later.
        GameData::rateAppCounter = Constants::RATE_POPUP_INTERVAL;
        SinglePlayerSection::rateStep();
        QCOMPARE(GameData::rateAppCounter, 0u);
        QVERIFY(!PopUpManager::popUp(PopUps::RATE_APP_POPUP));
        f.freshMenu();
    }

    // Both settings are static and not part of the fixture, so they are given back by hand: an
    // empty clock and no forced network answer.
    void cleanupTestCase() {
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

QTEST_MAIN(TestUIManager)
#include "tst_uimanager.moc"
