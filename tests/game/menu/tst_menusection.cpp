// The menu section on the real start-up: the first appearance, the drives and their paths, the
// multiplayer gate's decision table, the connection events by where the tank stands, the guest
// and social entries at the second gate, the wait at the first gate, the wake handler's rules,
// the single-player modes, the tutorial's grey-out, received challenges and achievements.

#include "tests/game/MenuMapFixture.h"
#include "tests/game/TestServer.h"

#include "engine/anim/CurvePath.h"
#include "engine/camera/Camera.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/NetInvitation.h"
#include "engine/net/ServerClient.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameSound.h"
#include "game/data/UIData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/GameEvent.h"
#include "game/events/GamePlayEvent.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/ui/login/GuestLogin.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/tutorial/TutorialPopUp.h"

#include <QTcpServer>
#include <QtTest>

#include <cmath>

using Place = MenuSection::Place;
// A test data column has to hold the place in a QVariant, and the registration has to stand at
// global scope. The "place" column of connectionEventsByPlace_data depends on it.
Q_DECLARE_METATYPE(MenuSection::Place)

namespace {
// Compares by straight-line distance, strictly below the tolerance, so x and y errors add up.
// Against an expected (452.85, 313.2), a tank at (453.1, 313.5) is about 0.39 away and passes with
// the default 0.5. The curve test passes 1e-6 instead, since a curve has to hit its own points,
// not just come close.
bool near(const QPointF& a, const QPointF& b, double tolerance = 0.5) {
    return QLineF(a, b).length() < tolerance;
}
} // namespace

// One fixture serves the whole run, and Qt Test calls the slots in the order they are declared.
// The first test reads what start-up left behind, so it has to stay first; the tests that need the
// tank back at the start call freshMenu() themselves. Several switches set here are static
// (service hooks, login flags, forced network answer, practice objective) and outlive a test, so a
// test that changes one has to think of the next.
class TestMenuSection : public QObject {
    Q_OBJECT
    MenuMapFixture f;

    // Dispatches on the map, where the menu listens for connection news. The event lives on the
    // stack and the dispatch is synchronous, so the reactions that need no time can be checked on
    // the very next line.
    void raise(const QString& type) {
        CustomSFXEvent event(type);
        f.map()->dispatchEvent(event);
    }
    // The name has to belong to a child of the buttons layer, because the result of the lookup is
    // used directly.
    bool visible(const QString& name) const { return f.layer()->getChildByName(name)->visible(); }

    // The tank at the first gate, waiting for a connection attempt that runs.
    void toFirstGateWaiting() {
        // The flag has to be up before the tank arrives. With no attempt running, the gate ends
        // the wait at once and sends the tank back, as attemptEndingWithoutAWordComesBack shows.
        ConnectionManager::setIsConnectionInProgress(true);
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        f.run(MenuSection::TO_FIRST_GATE + 0.1);
        QCOMPARE(f.menu()->place(), Place::FirstGate);
        QVERIFY(f.menu()->isWaitingAtGate());
    }
    // The tank at the second gate: connected, not logged in.
    void toSecondGate() {
        // Only the connection is faked here. The login flags are taken as they are, so the caller
        // has to come with a player who is not logged in; a logged-in one would be driven past
        // this gate to the lobby.
        ServiceHooks::isUdpReady = [] { return true; };
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        // Both drives in one go. The extra 0.4 s covers the 0.05 s past the arrival and the 0.35 s
        // in which the login buttons pop in, the same times multiplayerGateDecides uses, so the
        // buttons can be tapped when this returns.
        f.run(MenuSection::TO_FIRST_GATE + MenuSection::FIRST_TO_SECOND_GATE + 0.4);
        QCOMPARE(f.menu()->place(), Place::SecondGate);
    }
    // Place::Start needs no step, as a fresh menu already has the tank there. Place::None is the
    // state between places, reached by failing a wait at the first gate. A failed check inside
    // these helpers only leaves the helper, so the caller has to ask currentTestFailed() before
    // going on.
    void toPlace(Place place) {
        if (place == Place::FirstGate) {
            toFirstGateWaiting();
        } else if (place == Place::SecondGate) {
            toSecondGate();
        } else if (place == Place::None) {
            toFirstGateWaiting();
            raise(CustomSFXEvent::LOGIN_ERROR); // on its way back
            // Long enough to be under way, short enough that the tank has not arrived, which the
            // next check confirms.
            f.run(0.5);
            QVERIFY(f.menu()->isDriving());
        }
    }
    ModeSelectionBox* chooser() const { return f.menu()->chooser(); }
    // Looks the card up by its match type, so the order of cards in the chooser does not matter.
    // Gives null when no card has that type.
    MatchBox* card(quint32 type) const {
        for (MatchBox* c : chooser()->cards())
            if (c->matchType() == type)
                return c;
        return nullptr;
    }

private slots:
    void initTestCase() { f.start(this); }

    // Uses no freshMenu(), because the state under test is the one start-up itself produced.
    void firstStartShowsTheMapThenSpawnsTheTank() {
        // Start-up entered the menu with the map hidden: it is shown, and 0.5 s later the tank
        // spawns and the first-start login pop-up comes up.
        QVERIFY(!f.ui()->isHidden());
        PopUp* login = PopUpManager::popUp(PopUps::LOGIN_SCREEN); // made, hidden, by the UI manager
        QVERIFY(login && !login->visible());
        // The steps straddle the 0.5 s delay: at 0.4 s nothing may have happened yet, at 0.4 + 0.2
        // = 0.6 s both the spawn and the login pop-up must have. A further 1.5 s lets the spawn
        // finish and the tank fall into its idle state.
        f.run(0.4);
        QVERIFY(f.map()->playerTank->tankStates().current.isEmpty());
        QVERIFY(!login->visible());
        f.run(0.2);
        QCOMPARE(f.map()->playerTank->tankStates().current, QStringLiteral("spawnState"));
        QVERIFY(login->visible());
        f.run(1.5);
        QCOMPARE(f.map()->playerTank->tankStates().current, QStringLiteral("idleState"));
        f.save(QStringLiteral("menu_start_login.png"));
        // Removed so that the second picture shows the map without the pop-up, and so that it does
        // not stay up over the tests that follow.
        PopUpManager::destroyPopUp(PopUps::LOGIN_SCREEN);
        f.save(QStringLiteral("menu_start.png"));
    }

    // Each row pairs a path with the point where the tank stands when that drive begins. The
    // points are the arrival points that other tests here check, such as (240, 1750) for the first
    // gate and (452.85, 313.2) for the lobby. If a gate moves, its point has to be changed here
    // too, or the curve is tested from a place the tank never starts from.
    void drivesRunAlongTheirPaths_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<UIData::Path>("path");
        const QPointF start = UIData::playerStartPos, gate1(240, 1750), gate2(492.7, 1313),
                      lobby(452.85, 313.2), garage(1936, 1769), single(716, 1471), opp(796, 313);
        QTest::newRow("toLoginSectionGate") << start << UIData::toLoginSectionGate;
        QTest::newRow("firstGateToSecond") << gate1 << UIData::firstGateToSecond;
        QTest::newRow("loginToLobbyByA") << gate2 << UIData::loginToLobbyByA;
        QTest::newRow("loginToLobbyByB") << gate1 << UIData::loginToLobbyByB;
        QTest::newRow("loginSectionGateToStart") << gate1 << UIData::loginSectionGateToStart;
        QTest::newRow("secondGateToStart") << gate2 << UIData::secondGateToStart;
        QTest::newRow("startToSinglePlayer") << start << UIData::startToSinglePlayer;
        QTest::newRow("startToGarage") << start << UIData::startToGarage;
        QTest::newRow("garageToStart") << garage << UIData::garageToStart;
        QTest::newRow("lobbyToStart") << lobby << UIData::lobbyToStart;
        QTest::newRow("practiceToStart") << single << UIData::practiceToStart;
        // The last two rows belong to the dummy tank, which starts from its own point and not from
        // one of the player's places.
        QTest::newRow("dummyStartToPos") << GameUI::DUMMY_TANK_START << UIData::dummyStartToPos;
        QTest::newRow("dummyPosToStart") << opp << UIData::dummyPosToStart;
    }
    void drivesRunAlongTheirPaths() {
        QFETCH(QPointF, from);
        QFETCH(UIData::Path, path);
        // Each drive: a smooth curve from where the tank stands through every point of its path,
        // never much longer than the polyline (no loops), with a heading everywhere.
        const kf::CurvePath curve = kf::CurvePath::from(from, path);
        // The end has to be the path's last point, since the next drive begins where this one
        // stops.
        QCOMPARE(curve.pointAt(1), path.last());
        for (int i = 0; i < curve.points().size(); ++i)
            QVERIFY(near(curve.pointAt(curve.fractionAtPoint(i)), curve.points().at(i), 1e-6));
        // Sums the straight pieces between the curve's own points as the yardstick. For a polyline
        // of 1000 the curve has to stay below 1300; a loop or a wide overshoot between two points
        // would break that. The failure message gives the ratio itself.
        double polyline = 0;
        for (int i = 1; i < curve.points().size(); ++i)
            polyline += QLineF(curve.points().at(i - 1), curve.points().at(i)).length();
        QVERIFY2(curve.length() < polyline * 1.3, qPrintable(QString::number(curve.length() / polyline)));
        // Takes 51 samples, from 0 to 1 in steps of 0.02, with both ends included, as the
        // direction is hardest to define there. A heading that is not a finite number could not be
        // used to turn the tank.
        for (int k = 0; k <= 50; ++k)
            QVERIFY(std::isfinite(curve.headingAt(k / 50.0)));
    }

    // All four combinations of the two inputs. The connection decides whether the gate opens at
    // all, and the login state only matters for where an open gate leads, so both rows without a
    // connection wait.
    void multiplayerGateDecides_data() {
        QTest::addColumn<bool>("udp");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("connected, logged in") << true << true << "lobby";
        QTest::newRow("connected, not logged in") << true << false << "second gate";
        QTest::newRow("not connected, logged in") << false << true << "waits";
        QTest::newRow("not connected, not logged in") << false << false << "waits";
    }
    void multiplayerGateDecides() {
        QFETCH(bool, udp);
        QFETCH(bool, loggedIn);
        QFETCH(QString, outcome);
        f.freshMenu();
        ServiceHooks::isUdpReady = [udp] { return udp; };
        GameData::isGuestLoggedIn = loggedIn;
        // Without a connection there has to be an attempt to wait for, or the tank would turn back
        // at once. With one, nothing is pending.
        ConnectionManager::setIsConnectionInProgress(!udp); // an attempt that runs
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        QCOMPARE(f.taps(QStringLiteral("MULTI_PLAYER_BTN")), 1);
        QVERIFY(!f.layer()->touchable()); // no taps while it drives
        // A small margin past the arrival: the gate has made its decision, but the place still
        // reads as the first gate even when the tank is to go on.
        f.run(MenuSection::TO_FIRST_GATE + 0.05);
        QCOMPARE(f.menu()->place(), Place::FirstGate);
        QCOMPARE(visible(Constants::BTN_MULTIPLAYER_OPEN), udp);
        QCOMPARE(visible(Constants::BTN_MULTIPLAYER_CLOSED), !udp);
        // The barrier and the login buttons follow the login state.
        QCOMPARE(visible(Constants::FIRST_BARRIOR_OPEN), loggedIn);
        QCOMPARE(f.layer()->getButton(Constants::BTN_FACEBOOK)->enabled(), !loggedIn);
        if (outcome == "lobby") {
            // UI updates are stopped while the tank stands at a gate and run while it drives. Here
            // the tank goes straight on, so they must not be stopped; the two other outcomes check
            // the opposite.
            QVERIFY(!f.ui()->stopUIUpdate());
            f.run(MenuSection::FIRST_GATE_TO_LOBBY);
            QCOMPARE(f.state(), UIStates::LOBBY_SECTION_STATE);
            QVERIFY(near(f.tankPos(), {452.85, 313.2}));
            f.save(QStringLiteral("menu_lobby.png"));
        } else if (outcome == "second gate") {
            f.run(MenuSection::FIRST_TO_SECOND_GATE);
            QCOMPARE(f.menu()->place(), Place::SecondGate);
            QVERIFY(near(f.tankPos(), {492.7, 313 + 1000}));
            QVERIFY(f.ui()->stopUIUpdate());
            QVERIFY(angleBetween(f.map()->playerTank->hull()->rotation(), MenuSection::SECOND_GATE_HEADING) <
                    1e-6);
            // "LOGIN", then "OR" and "ENTER AS A GUEST", pop in.
            f.run(0.35);
            for (const QString& name :
                 {Constants::BTN_FACEBOOK, QStringLiteral("ortxt"), Constants::BTN_GUEST_LOGIN}) {
                kf::DisplayObject* o = f.layer()->getChildByName(name);
                QVERIFY2(o->visible() && o->alpha() == 1.0 && o->scaleX() == 1.0, qPrintable(name));
            }
            QVERIFY(f.layer()->touchable());
            f.save(QStringLiteral("menu_second_gate.png"));
        } else {
            QVERIFY(f.menu()->isWaitingAtGate());
            QVERIFY(f.ui()->stopUIUpdate());
            QVERIFY(!f.layer()->touchable());
            // A second of waiting may change neither the place nor the position: the tank holds
            // still until news comes.
            f.run(1.0);
            QCOMPARE(f.menu()->place(), Place::FirstGate);
            QVERIFY(near(f.tankPos(), {240, 1750}));
            if (!loggedIn)
                f.save(QStringLiteral("menu_first_gate.png"));
            // The lobby joined: the gate logic runs again and the tank goes on without a tap.
            ServiceHooks::isUdpReady = [] { return true; };
            // Both switches are changed before the event, because the gate decides again inside
            // the dispatch. Raised first, the event would find the player still unconnected.
            ConnectionManager::setIsConnectionInProgress(false);
            raise(CustomSFXEvent::LOBBY_ENTERED);
            QVERIFY(!f.menu()->isWaitingAtGate());
            QVERIFY(f.menu()->isDriving());
            // One running time serves both outcomes, so the drive to the second gate must not take
            // longer than the one to the lobby.
            f.run(MenuSection::FIRST_GATE_TO_LOBBY + 0.1);
            if (loggedIn)
                QCOMPARE(f.state(), UIStates::LOBBY_SECTION_STATE);
            else
                QCOMPARE(f.menu()->place(), Place::SecondGate);
        }
    }

    // Five events at four places make 20 rows. The start ignores all five. The first gate goes on
    // when the lobby is joined and goes back on anything else. The second gate goes back only when
    // the connection is lost, since the player is already connected there. A tank that is driving
    // back keeps driving, whatever comes in.
    void connectionEventsByPlace_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("outcome");
        const QStringList failures{CustomSFXEvent::LOGIN_ERROR, CustomSFXEvent::UDP_ERROR,
                                   CustomSFXEvent::CONNECTION_ERROR_AT_GATE};
        const QString lobby = CustomSFXEvent::LOBBY_ENTERED, lost = CustomSFXEvent::CONNECTION_LOST;
        for (const QString& e : failures + QStringList{lobby, lost})
            QTest::addRow("start, %s", qPrintable(e)) << Place::Start << e << "stays";
        for (const QString& e : failures + QStringList{lost})
            QTest::addRow("first gate, %s", qPrintable(e)) << Place::FirstGate << e << "back";
        QTest::addRow("first gate, %s", qPrintable(lobby)) << Place::FirstGate << lobby << "on";
        for (const QString& e : failures + QStringList{lobby})
            QTest::addRow("second gate, %s", qPrintable(e)) << Place::SecondGate << e << "stays";
        QTest::addRow("second gate, %s", qPrintable(lost)) << Place::SecondGate << lost << "back";
        for (const QString& e : failures + QStringList{lobby, lost})
            QTest::addRow("driving back, %s", qPrintable(e)) << Place::None << e << "still back";
    }
    void connectionEventsByPlace() {
        QFETCH(Place, place);
        QFETCH(QString, event);
        QFETCH(QString, outcome);
        f.freshMenu();
        toPlace(place);
        // The checks in toPlace() return only from the helper, so without this the test would go
        // on from the wrong place and report misleading failures.
        if (QTest::currentTestFailed())
            return;
        // Opened so that the rows that lead back can show that the pop-up does not outlive the
        // stay at the gate.
        if (place == Place::SecondGate) {
            f.tapButton(Constants::BTN_GUEST_LOGIN);
            QVERIFY(PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
        }
        // Taken after the tank has reached its place, so the "stays" rows can ask for the same
        // position and not just a near one.
        const QPointF before = f.tankPos();
        // Joining the lobby implies a working connection, and the gate asks for it while it
        // handles the event.
        if (event == CustomSFXEvent::LOBBY_ENTERED)
            ServiceHooks::isUdpReady = [] { return true; };
        raise(event);
        f.run(0.2);
        if (outcome == "stays") {
            QCOMPARE(f.menu()->place(), place);
            QVERIFY(!f.menu()->isDriving());
            QCOMPARE(f.tankPos(), before);
            return;
        }
        if (outcome == "on") {
            QVERIFY(f.menu()->isDriving());
            f.run(MenuSection::FIRST_TO_SECOND_GATE);
            QCOMPARE(f.menu()->place(), Place::SecondGate);
            return;
        }
        // Back to the start, where the menu is usable again.
        QCOMPARE(f.menu()->place(), Place::None);
        QVERIFY(f.menu()->isDriving());
        QVERIFY(!f.ui()->stopUIUpdate());
        // The tank has already driven for 0.2 s, which is the margin for the arrival. The rows
        // that began on the way back have 0.5 s more.
        f.run(MenuSection::BACK_TO_START);
        if (place == Place::SecondGate)
            QVERIFY(!PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN)); // hidden, then closed
        QCOMPARE(f.menu()->place(), Place::Start);
        QVERIFY(near(f.tankPos(), UIData::playerStartPos));
        QVERIFY(f.layer()->touchable());
        QVERIFY(f.layer()->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->visible());
        QVERIFY(f.layer()->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled());
        QVERIFY(!visible(Constants::BTN_FACEBOOK));
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
    }

    // Covers two rules: at the second gate the other gates are dead, and once the guest entry has
    // started the drive to the lobby, later login and lobby news may not start it over.
    void secondGateStartsNoSecondDrive() {
        f.freshMenu();
        toSecondGate();
        // The single-player and garage gates take no touches here; the feedback button does.
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        f.tapButton(Constants::BTN_GARAGE_CLOSED);
        f.run(0.2);
        QVERIFY(!chooser()->visible());
        QVERIFY(!f.menu()->isDriving());
        QCOMPARE(f.menu()->place(), Place::SecondGate);
        f.tap(f.layer()->getButton(QStringLiteral("feedbackBtn")));
        QVERIFY(f.standIn(PopUps::FEEDBACK_POPUP) && f.standIn(PopUps::FEEDBACK_POPUP)->shown == 1);
        PopUpManager::destroyPopUp(PopUps::FEEDBACK_POPUP);

        // The guest entry, with the player connected to the real server: "CANCEL" only closes;
        // "PROCEED" marks the player a guest in "uo" and drives on to the lobby.
        const std::unique_ptr<GameServer> server = startTestServer();
        QVERIFY(server);
        kf::ServerClient client;
        int updates = 0;
        client.addEventListener(kf::NetEvent::USER_VARIABLES_UPDATE, [&updates](kf::Event&) { ++updates; });
        QVERIFY(signIn(client, server->tcpPort()));
        // Held in a QPointer, so it turns null if that client is deleted in the meantime and no
        // dangling pointer is put back. The local client lives only for this test, so Root has to
        // be given the old one again before the end.
        QPointer<kf::ServerClient> ownClient = Root::sfx();
        Root::setSfx(&client);
        kf::proto::DataObject uo, vars;
        // The profile starts as a Facebook one so that the change to guest is visible later. The
        // display name is there to show that it survives the change.
        uo.putUtf(Constants::USER_DISPLAY_NAME, QStringLiteral("Guest"));
        uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_FB);
        vars.putObject(Constants::USER_OBJECT, uo);
        client.setUserVariables(vars);
        // The first update has to have arrived before the guest entry is tapped. The count is then
        // 1, and the wait for 2 further down can only be met by the update "PROCEED" sends.
        QVERIFY(QTest::qWaitFor([&] { return updates >= 1; }, 5000));

        f.tapButton(Constants::BTN_GUEST_LOGIN);
        QCOMPARE(f.taps(QStringLiteral("GUEST_LOGIN_BTN")), 1);
        auto* guest = qobject_cast<GuestLogin*>(PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
        QVERIFY(guest);
        // The pop-up needs its time to come up before its buttons are tapped. After the tap it
        // hides first and is closed a little later, so the check for its absence waits again.
        f.run(0.4);
        f.tap(guest->cancelButton());
        f.run(0.4);
        QVERIFY(!PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN)); // hidden, then closed
        QVERIFY(!f.menu()->isDriving());
        QVERIFY(!GameData::isGuestLoggedIn);
        // After "CANCEL" the entry has to work a second time, with a new pop-up, so the pointer is
        // fetched again; the old one may be gone.
        f.tapButton(Constants::BTN_GUEST_LOGIN);
        guest = qobject_cast<GuestLogin*>(PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN));
        f.run(0.4);
        kf::Button* proceed = guest->proceedButton();
        f.tap(proceed);
        QVERIFY(GameData::isGuestLoggedIn && !GameData::fbIsLoggedIn);
        QVERIFY(QTest::qWaitFor([&] { return updates >= 2; }, 5000));
        // Read from the player's own variables after the update. The profile has changed but the
        // name is still "Guest", so the object was amended and not replaced by one holding only
        // the profile.
        const kf::proto::DataObject sent = client.mySelf().variables.getObject(Constants::USER_OBJECT);
        QCOMPARE(sent.getUtf(Constants::LOGIN_PROFILE), Constants::LOGIN_PROFILE_GUEST);
        QCOMPARE(sent.getUtf(Constants::USER_DISPLAY_NAME), QStringLiteral("Guest"));
        // Root gets its own client back before the local one disconnects, so that nothing reached
        // through Root works with a client that is about to go.
        Root::setSfx(ownClient);
        client.disconnectFromServer();
        QVERIFY(f.menu()->isDriving());
        QVERIFY(visible(Constants::FIRST_BARRIOR_OPEN)); // the barrier opens for the logged-in player
        // Neither a social login nor the lobby joined starts another drive.
        f.run(1.0);
        // Position one second into the drive. After both events and one frame the tank may have
        // moved on by less than 20, which allows for normal progress but not for a jump to another
        // path.
        const QPointF along = f.tankPos();
        f.root->socialInterface()->dispatchEventWith(CustomSFXEvent::FB_LOGGED_IN);
        raise(CustomSFXEvent::LOBBY_ENTERED);
        f.frame();
        QVERIFY(QLineF(f.tankPos(), along).length() < 20);
        // Only the rest of the first drive is run. A drive begun anew by one of the events would
        // not be finished by then, and the state would not yet be the lobby.
        f.run(MenuSection::SECOND_GATE_TO_LOBBY - 1.0);
        QCOMPARE(f.state(), UIStates::LOBBY_SECTION_STATE);
        QVERIFY(near(f.tankPos(), {452.85, 313.2}));
    }

    void socialLoginAtTheSecondGate() {
        f.freshMenu();
        toSecondGate();
        // Unsupported on this device: the error bubble, and the tank stays.
        f.tapButton(Constants::BTN_FACEBOOK);
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QCOMPARE(f.taps(QStringLiteral("FB_LOGIN_BTN")), 1);
        QCOMPARE(f.menu()->place(), Place::SecondGate);
        // A social login that arrives drives on through the barrier.
        GameData::fbIsLoggedIn = true;
        f.root->socialInterface()->dispatchEventWith(CustomSFXEvent::FB_LOGGED_IN);
        QVERIFY(f.menu()->isDriving());
        QVERIFY(!f.layer()->getButton(Constants::BTN_FACEBOOK)->enabled());
        f.run(MenuSection::SECOND_GATE_TO_LOBBY + 0.1);
        QCOMPARE(f.state(), UIStates::LOBBY_SECTION_STATE);
    }

    void noNetworkAtTheGateComesBackAtOnce() {
        f.freshMenu();
        kf::NetworkInfo::setForcedAnswer(false);
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        // By 0.05 s past the arrival the bubble is up and the tank is already on its way back:
        // with no network there is no wait at the gate, unlike when an attempt is running.
        f.run(MenuSection::TO_FIRST_GATE + 0.05);
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QVERIFY(!f.menu()->isWaitingAtGate());
        QVERIFY(f.menu()->isDriving());
        QVERIFY(!f.ui()->stopUIUpdate());
        f.run(MenuSection::BACK_TO_START);
        QCOMPARE(f.menu()->place(), Place::Start);
        QVERIFY(f.layer()->touchable());
        // Put back to a forced "true" and not to the real state, so the tests that follow do not
        // depend on the network of the machine. cleanupTestCase() lifts the forcing.
        kf::NetworkInfo::setForcedAnswer(true);
    }

    void noServerReachableComesBack() {
        // The real login chain against a port where nothing listens: the connection fails, the
        // chain shows its bubble and raises its event, and the tank drives back.
        f.freshMenu();
        // Port 0 lets the system pick a free port. Closing the probe at once leaves a number on
        // which nobody answers, without having to fix one that some machine may use.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("server-config.xml")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // A single arg() call fills both places marked %1, so the TCP and the UDP port are the
        // same unused one.
        config.write(QStringLiteral("<ServerConfig><ip>127.0.0.1</ip><port>%1</port><zone>GameZone</zone>"
                                    "<udpIp>127.0.0.1</udpIp><udpPort>%1</udpPort></ServerConfig>")
                         .arg(port)
                         .toUtf8());
        // Closed before the path is handed over, so the content is on disk when the login chain
        // reads it.
        config.close();
        ConnectionManager::setConfigPath(config.fileName());
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        f.run(MenuSection::TO_FIRST_GATE + 0.05);
        QCOMPARE(f.menu()->place(), Place::FirstGate);
        // Not set by the test this time: the tap itself started the real attempt.
        QVERIFY(ConnectionManager::isConnectionInProgress());
        // A real socket fails in real time, so the event loop has to run while each poll also
        // steps the game by a frame. Place::None is the sign that the tank has left the gate. Ten
        // seconds is the limit, not the expected time.
        QVERIFY(QTest::qWaitFor(
            [this] {
                f.frame();
                return f.menu()->place() == Place::None;
            },
            10000));
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        f.run(MenuSection::BACK_TO_START + 0.1);
        QCOMPARE(f.menu()->place(), Place::Start);
        QVERIFY(f.layer()->touchable());
        QVERIFY(!visible(Constants::IMG_CONNECTED));
        f.save(QStringLiteral("menu_back_from_the_gate.png"));
        // The file goes with the temporary directory at the end of this test, so the path must not
        // stay set for later attempts.
        ConnectionManager::setConfigPath({});
    }

    void attemptEndingWithoutAWordComesBack() {
        f.freshMenu();
        toFirstGateWaiting();
        f.run(2.0);
        QVERIFY(f.menu()->isWaitingAtGate());
        // The attempt is over (a failed lobby join raises nothing on the map).
        ConnectionManager::setIsConnectionInProgress(false);
        f.frame();
        QVERIFY(!f.menu()->isWaitingAtGate());
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QVERIFY(f.menu()->isDriving());
        f.run(MenuSection::BACK_TO_START + 0.1);
        QCOMPARE(f.menu()->place(), Place::Start);
    }

    void waitAtTheGateIsBounded() {
        f.freshMenu();
        toFirstGateWaiting();
        // The two steps bracket the limit. The helper has already run 0.1 s past the arrival, so
        // about 0.9 s of the wait remain after this step. The further 1.1 s then end roughly 0.2 s
        // beyond the limit.
        f.run(MenuSection::GATE_WAIT_LIMIT - 1);
        QVERIFY(f.menu()->isWaitingAtGate());
        QVERIFY(f.bubble().isEmpty() || f.bubble() != BubbleNotifications::CONNECTION_ERROR);
        f.run(1.1);
        QVERIFY(!f.menu()->isWaitingAtGate());
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QVERIFY(!ConnectionManager::isConnectionInProgress()); // the attempt is given up
        f.run(MenuSection::BACK_TO_START + 0.1);
        QCOMPARE(f.menu()->place(), Place::Start);
    }

    // Waking without a connection resets the menu only when the tank is at rest at the start.
    // During a drive, at the second gate or in the garage, a reset would enable gates that are
    // meant to be closed to touches.
    void wakeWithoutConnection_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("resets");
        QTest::newRow("menu, at rest") << "rest" << true;
        QTest::newRow("menu, driving to the gate") << "driving" << false;
        QTest::newRow("menu, at the second gate") << "second gate" << false;
        QTest::newRow("garage") << "garage" << false;
    }
    void wakeWithoutConnection() {
        QFETCH(QString, where);
        QFETCH(bool, resets);
        f.freshMenu();
        ButtonsLayer* layer = f.layer();
        // The menu is put into a state as if a gate had just been used: section disabled, garage
        // gate shown open. Otherwise the reset would have nothing to undo and the checks would
        // pass without it.
        if (where == "rest") {
            layer->disableMenuSection();
            layer->getButton(Constants::BTN_GARAGE_CLOSED)->setVisible(false);
            layer->getImage(Constants::BTN_GARAGE_OPEN)->setVisible(true);
        } else if (where == "driving") {
            ConnectionManager::setIsConnectionInProgress(true);
            f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
            f.run(0.5);
        } else if (where == "second gate") {
            toSecondGate();
        } else {
            // The garage gate is shown open because the player has gone through it. The wake has
            // to leave it so.
            f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
            layer->getButton(Constants::BTN_GARAGE_CLOSED)->setVisible(false);
            layer->getImage(Constants::BTN_GARAGE_OPEN)->setVisible(true);
        }
        // Taken after the set-up and just before the wake, so the rows without a reset compare
        // with the exact state the wake found.
        const bool enabledBefore = layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled();
        const bool touchableBefore = layer->touchable();
        const bool garageGateBefore = layer->getButton(Constants::BTN_GARAGE_CLOSED)->visible();
        int lost = 0;
        // Registered with this object as owner, so that it can be removed by owner at the end. It
        // refers to a local counter and must not outlive the test.
        f.map()->addEventListener(
            CustomSFXEvent::CONNECTION_LOST, [&lost](kf::Event&) { ++lost; }, this);
        Root::clientConnected = [] { return false; };
        kf::Event wake(QStringLiteral("activate"));
        f.root->onWake(wake);
        QCOMPARE(lost, 1); // raised wherever the map exists
        // The multiplayer button has to be still disabled here. It becomes usable when the tank is
        // back at the start, not at the moment of the wake.
        if (where == "second gate") {
            // The raised "connectionLost" takes the tank back; the wake itself enabled nothing.
            QCOMPARE(f.menu()->place(), Place::None);
            QVERIFY(f.menu()->isDriving());
            QVERIFY(!layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled());
        } else if (resets) {
            QVERIFY(layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled());
            QVERIFY(layer->touchable());
            QVERIFY(layer->getButton(Constants::BTN_GARAGE_CLOSED)->visible());
            QVERIFY(!layer->getImage(Constants::BTN_GARAGE_OPEN)->visible());
        } else {
            QCOMPARE(layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED)->enabled(), enabledBefore);
            QCOMPARE(layer->touchable(), touchableBefore);
            QCOMPARE(layer->getButton(Constants::BTN_GARAGE_CLOSED)->visible(), garageGateBefore);
        }
        // The tank had driven for 0.5 s before the wake, so a full drive time ends 0.5 s past the
        // arrival. A connection lost on the way does not turn it around, and the attempt still
        // marked as running keeps it at the gate.
        if (where == "driving") {
            // Only one drive runs on the tank: the one to the gate, which then starts the wait.
            f.run(MenuSection::TO_FIRST_GATE);
            QCOMPARE(f.menu()->place(), Place::FirstGate);
        }
        f.map()->removeListenersOwnedBy(this);
        Root::clientConnected = {};
    }

    void challengesWaitForTheLobbyOnce() {
        f.freshMenu();
        // Builds invitations that differ in id, inviter and name. Id 7, for example, gives inviter
        // 47 called "rival7".
        auto invitation = [](int id) {
            kf::NetInvitation invite;
            invite.id = id;
            invite.inviter.id = 40 + id;
            invite.inviter.name = QStringLiteral("rival%1").arg(id);
            return QVariant::fromValue(invite);
        };
        CustomSFXEvent received(CustomSFXEvent::CHALLENGE_RECIEVED);
        received.invite = invitation(7);
        f.map()->dispatchEvent(received);
        // Three dispatches, 7, 7 and 8, must leave two entries with 7 in front: a repeat is not
        // stacked again and the order of arrival is kept.
        f.map()->dispatchEvent(received); // the same invitation heard twice
        received.invite = invitation(8);
        f.map()->dispatchEvent(received);
        QCOMPARE(GameData::challengeStack.size(), 2);
        QCOMPARE(GameData::challengeStack.first().value<kf::NetInvitation>().id, 7);
        // The stack is static, so challenges left in it would be found by the tests that follow.
        GameData::challengeStack.clear();
    }

    // The chooser exists from the start and is only shown and hidden, so the same pop-up is opened
    // three times here. Each of the three cards tapped takes a different way: a bubble, a question
    // for the level, or a drive.
    void singlePlayerGateOpensTheChooser() {
        f.freshMenu();
        QVERIFY(chooser() && !chooser()->visible());
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        QCOMPARE(f.taps(QStringLiteral("SINGLE_PLAYER_BTN")), 1);
        f.run(0.3);
        QVERIFY(chooser()->visible());
        QCOMPARE(chooser()->alpha(), 1.0);
        f.save(QStringLiteral("menu_chooser.png"));
        // Defend your base is not offered: only the bubble.
        f.tap(card(Constants::MATCH_DEFEND_BASE));
        QCOMPARE(f.bubble(), BubbleNotifications::COMING_SOON);
        QCOMPARE(f.taps(QStringLiteral("GAME_SINGLEPLAYER_DEFENCE_BTN")), 1);
        QVERIFY(!f.menu()->isDriving());
        f.run(3.6);                     // the bubble over the gate goes
        QVERIFY(!chooser()->visible()); // hidden, still registered
        QVERIFY(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER));

        // Infiltration asks for a level; closed without one, the tank stays.
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        f.run(0.3);
        f.tap(card(Constants::MATCH_INFILTRATE));
        // The match type is stored as soon as the card is tapped, before a level is chosen, and so
        // also when the player closes the level pop-up without choosing.
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 4);
        auto* levels = qobject_cast<LevelSelectionPopUp*>(PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        QVERIFY(levels);
        f.run(1.0);
        f.tap(levels->closeButton());
        f.run(1.0);
        QVERIFY(!f.menu()->isDriving());
        QCOMPARE(f.menu()->place(), Place::Start);

        // Practice: the menu music fades for a game track, the gate opens and the tank drives.
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        f.run(0.3);
        f.tap(card(Constants::MATCH_PRACTICE));
        QCOMPARE(f.taps(QStringLiteral("GAME_PRACTICE_BTN")), 1);
        // Which game track plays is left open, so the check is only that it is one from the list.
        QVERIFY(GameSound::MUSIC_GAME.contains(GameSound::CURRENT_MUSIC));
        QVERIFY(visible(Constants::BTN_PRACTICE_OPEN));
        QVERIFY(!visible(Constants::BTN_PRACTICE_CLOSED));
        QVERIFY(f.menu()->isDriving());
        // Stops 0.2 s before the arrival, so the state is still the menu and the practice run is
        // not started.
        f.run(MenuSection::TO_SINGLE_PLAYER - 0.2);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
        f.save(QStringLiteral("menu_single_player_gate.png"));
        // Leaving before the arrival cancels it (the map goes with the next fresh menu).
        SoundsManager::playMenuSound();
    }

    void garageGateDrivesWithTheCameraTarget() {
        f.freshMenu();
        GameUI* map = f.map();
        f.tapButton(Constants::BTN_GARAGE_CLOSED);
        QCOMPARE(f.taps(QStringLiteral("GARAGE_BTN")), 1);
        QVERIFY(visible(Constants::BTN_GARAGE_OPEN));
        // The camera follows a separate target and not the tank, so the view can move to the
        // garage position on its own.
        QCOMPARE(f.ui()->uiCamera()->focusTarget(), map->dummyCamera);
        // Kept to show that the drive moves the camera target sideways only: x ends exactly at the
        // garage value and y stays as it was.
        const double y = map->dummyCamera->y();
        f.run(MenuSection::TO_GARAGE + 0.05);
        QCOMPARE(f.state(), UIStates::GARAGE_SECTION_STATE);
        QCOMPARE(map->dummyCamera->x(), MenuSection::GARAGE_CAMERA_X);
        QCOMPARE(map->dummyCamera->y(), y);
        QVERIFY(near(f.tankPos(), {1936, 1769}));
        f.run(2.0);
        f.save(QStringLiteral("menu_garage.png"));
        // The camera is handed back to the tank, which it follows outside the garage.
        f.ui()->uiCamera()->setFocusTarget(map->playerTank);
    }

    void tutorialAtThePracticeStepGreysTheMapOut() {
        f.freshMenu();
        // The objective has to be set before the checkpoint is checked, since it decides whether
        // and which tutorial page opens.
        PracticeManager::setCurrentObjective(PracticeManager::OBJECTIVE_EXIT_PRACTICE);
        // The checkpoint of a return from a run opens the tutorial page.
        PracticeManager::checkForPracticeCheckpoint();
        auto* tutorial = qobject_cast<TutorialPopUp*>(PopUpManager::popUp(PopUps::TUTORIAL_POPUP));
        QVERIFY(tutorial);
        f.run(1.0);
        f.save(QStringLiteral("menu_tutorial_step1.png"));
        // A tap on the backdrop dismisses the page. The map turns grey only after that, and the
        // bubbles, held back while the page is up, are allowed again.
        f.tap(tutorial->backdrop());
        f.run(1.5);
        QVERIFY(f.map()->isGreyedOut());
        f.save(QStringLiteral("menu_tutorial_step1_greyout.png"));
        QVERIFY(GameData::showNotifications);
        // Only the single-player gate takes touches, and the chooser offers only practice.
        f.tapButton(Constants::BTN_MULTIPLAYER_CLOSED);
        f.run(0.1);
        QVERIFY(!f.menu()->isDriving());
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        f.run(0.3);
        QVERIFY(chooser()->visible());
        // Goes through all the cards, so a mode added later is also expected to be grey and closed
        // to touches at this step unless it is practice.
        for (MatchBox* c : chooser()->cards()) {
            const bool practice = c->matchType() == Constants::MATCH_PRACTICE;
            QCOMPARE(c->touchable(), practice);
            QCOMPARE(c->isGrey(), !practice);
        }
        f.save(QStringLiteral("menu_chooser_practice_only.png"));
        // A grey card must not react at all. In singlePlayerGateOpensTheChooser the same tap opens
        // the level selection.
        f.tap(card(Constants::MATCH_INFILTRATE));
        QVERIFY(!PopUpManager::popUp(PopUps::LEVEL_SELECTION_POPUP));
        // A tutorial destroyed while up (not hidden) gives the bubbles back.
        PracticeManager::checkForPracticeCheckpoint();
        QVERIFY(PopUpManager::popUp(PopUps::TUTORIAL_POPUP));
        // Confirms that the page really holds the bubbles back while it is up. Without this, the
        // check after the destruction would prove nothing.
        QVERIFY(!GameData::showNotifications);
        PopUpManager::destroyPopUp(PopUps::TUTORIAL_POPUP);
        QVERIFY(GameData::showNotifications);
        // The objective is static and outlives the map, so it is moved past the last step. Left as
        // it was, the next test would begin in the middle of the tutorial.
        PracticeManager::setCurrentObjective(PracticeManager::TOTAL_OBJECTIVES);
    }

    void achievementsAnnouncedWhileTheMapExists() {
        QList<quint32> shown;
        // The two hooks stand in for the real pop-up: one makes an empty sprite, the other only
        // notes the id, so the test can count announcements without any display.
        GameUI::unlockedPopUpMaker = [] { return new kf::Sprite; };
        GameUI::showUnlocked = [&shown](kf::Sprite*, quint32 id) { shown.append(id); };
        f.freshMenu();
        GameEvent unlocked(GameEvent::ACHIEVEMENT_UNLOCKED);
        unlocked.achievementID = 4;
        // Dispatched on the root and not on the map, so the announcement does not depend on which
        // section is active, only on the map being there to hear it.
        f.root->dispatchEvent(unlocked);
        QCOMPARE(shown, QList<quint32>{4});
        // In the garage too; while the map is destroyed the announcement is dropped.
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        f.root->dispatchEvent(unlocked);
        QCOMPARE(shown.size(), 2);
        // Passing true destroys the map and does not just hide it. The count then has to stay at
        // 2: one from the menu, one from the garage.
        f.ui()->hideUIMap(true);
        f.root->dispatchEvent(unlocked);
        QCOMPARE(shown.size(), 2);
        // The hooks refer to the local list, so they have to be cleared before it goes out of
        // scope.
        GameUI::unlockedPopUpMaker = {};
        GameUI::showUnlocked = {};
        // The map was destroyed above, so a new one is made for the next test.
        f.freshMenu();
    }

    void listenersWiredOncePerEntry() {
        f.freshMenu();
        // Left and entered again twice on the same map: each tap is still handled once.
        for (int i = 0; i < 2; ++i) {
            f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
            f.ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        }
        // Emptied after the section changes, so the count covers this single tap. Listeners added
        // again on each entry without being removed would report it several times.
        f.analytics->reports.clear();
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        QCOMPARE(f.taps(QStringLiteral("SINGLE_PLAYER_BTN")), 1);
        // Each entry reports its page.
        int pages = 0;
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        f.ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        // Counts the reports that are page views of the menu section; each match adds one to the
        // sum. The tap reported before does not count.
        for (const auto& r : f.analytics->reports)
            pages += r.pageView && r.page == QStringLiteral("viewMenuSection");
        QCOMPARE(pages, 1);
        // The exit leaves no listener behind: taps on the map in the garage do nothing here.
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        f.analytics->reports.clear();
        // The layer and the button are switched on by hand, so the tap is not stopped on its way.
        // A count of 0 then means that nobody listens, not that the touch was blocked.
        f.layer()->enableLayer();
        f.layer()->getButton(Constants::BTN_PRACTICE_CLOSED)->setEnabled(true);
        f.tapButton(Constants::BTN_PRACTICE_CLOSED);
        QCOMPARE(f.taps(QStringLiteral("SINGLE_PLAYER_BTN")), 0);
    }

    // The clock and the network answer are static overrides in the engine. Both are lifted here,
    // so nothing used after the tests depends on them.
    void cleanupTestCase() {
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }
};

// Creates the application object before the test object, and so before the fixture it holds. The
// moc output has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestMenuSection)
#include "tst_menusection.moc"
