// The lobby section on the real server: the entry and its loading, the controls, the received
// challenges with their stack rule and answers, the challenger's wait, the move into the match and
// a lost connection during it, and the leaving.

#include "LobbyKit.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/NetInvitation.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/Tank.h"
#include "game/states/States.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/modeselection/MatchBox.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/onlineusers/OnlineUserBox.h"
#include "game/ui/onlineusers/OnlineUsersPopUp.h"
#include "game/ui/uistates/lobby/ChallengeBox.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/uistates/lobby/lobbynotification/LobbyNotification.h"
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"
#include "game/ui/waiting/WaitingScreen.h"

#include <QtTest>

using kf::NetEvent;

namespace {
QVariant craftedInvitation(int id, int type, int map) {
    kf::NetInvitation inv;
    inv.id = id;
    inv.inviter.id = 900 + id;
    inv.inviter.name = QStringLiteral("Guest#%1").arg(900 + id);
    inv.secondsForAnswer = 20;
    inv.params.putUtf(Constants::CHALLENGE_ROOM_NAME, QStringLiteral("GR_crafted%1").arg(id));
    inv.params.putUtf(Constants::CHALLENGE_SENDER_NAME, QStringLiteral("Crafty"));
    inv.params.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(type));
    inv.params.putByte(Constants::CHALLENGE_MAP_NUM, quint8(map));
    return QVariant::fromValue(inv);
}
} // namespace

class TestLobbySection : public QObject {
    Q_OBJECT
    GameOnServer m_g;
    lobbykit::Players m_others{m_g};

    UIManager* ui() const { return m_g.root->uiManager(); }
    GameUI* map() const { return ui()->gameUI(); }
    LobbySection* lobby() const {
        return dynamic_cast<LobbySection*>(ui()->uiMachine().getState(UIStates::LOBBY_SECTION_STATE));
    }
    StateMachine& machine() const { return ui()->uiMachine(); }
    OtherPlayer& join(const QString& name, int tank = 1, int weapon = 2) {
        return m_others.join(lobbykit::userObject(name, 0, 0, 0, tank, weapon));
    }
    void tap(kf::DisplayObject* o) {
        QVERIFY(o);
        lobbykit::tap(m_g.stage, o);
    }
    void save(const QString& name) { QVERIFY(lobbykit::save(m_g.stage, name)); }
    // Frames of the game: the frame handler (the map's camera) and the tweens, 0.05 s each.
    void frames(double seconds) {
        for (int i = 0, n = qRound(seconds / 0.05); i < n; ++i) {
            m_g.root->frameClock()->advance(0.05);
            kf::Juggler::main().advanceTime(0.05);
        }
    }
    // The tank at the lobby spot as its drive from the gate leaves it, the camera there, then into
    // the loaded lobby with its controls in.
    void placeTankAtLobby() {
        map()->playerTank->setPosition(LobbySection::LOBBY_SPOT.x(), LobbySection::LOBBY_SPOT.y());
        frames(3);
    }
    void enterLobby() {
        placeTankAtLobby();
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 10000);
        GameOnServer::advance(0.4);
    }
    kf::Button* button(const QString& name) const { return map()->buttonsLayer()->getButton(name); }

    // Into the match the way a challenge leads there, and out of it the way the match state would
    // leave the map: destroyed, the frame loop stopped.
    void playAMatch() {
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_match%1").arg(m_others.size())));
        tap(lobby()->challengePicker()->button());
        tap(lobby()->challengeRows().first()->acceptButton());
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isPreparing(), 5000);
        GameOnServer::advance(2.6);
        QCOMPARE(machine().current, UIStates::GAME_STATE);
        QCOMPARE(m_g.state(), States::ROOM_STATE);
        ui()->hideUIMap(true);
        m_g.root->pauseUpdate();
    }

private slots:
    void initTestCase() {
        // The map's pictures too, as the game loads them at start.
        m_g.storeFolders << QStringLiteral("mapcontent");
        QVERIFY(m_g.initOnce());
    }
    void init() {
        QVERIFY(m_g.startServer());
        m_g.startGame();
        GameData::isGameStarted = true;
        GameData::challengeStack.clear();
        GameData::rateAppCounter = 0;
        QVERIFY(m_g.connect());
        GameData::isGuestLoggedIn = true;
    }
    void cleanup() {
        m_others.clear();
        m_g.stopGame();
        m_g.stopServer();
        LobbySection::random = {};
        GameData::challengeStack.clear();
    }

    // From the menu: a percentage loader over the lobby folder, the controls growing in over
    // 0.3 s, the chooser and the list made hidden, the badge and the welcome line, match type 0.
    void entryFromTheMenu() {
        GameData::CURRENT_MATCH_TYPE = 5;
        placeTankAtLobby();
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        auto* loader = qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(loader);
        QCOMPARE(loader->type(), AssetsLoadingPopUp::BASIC_LOADER);
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 0);
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("page viewLobbySection")));
        QVERIFY(!lobby()->reinitUI());
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 10000);
        QVERIFY(LobbySection::lobbyAssets);
        QVERIFY(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        QVERIFY(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
        QVERIFY(!PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN)->visible());
        const QList<kf::DisplayObject*> controls = lobby()->controls();
        QCOMPARE(controls.size(), 5);
        QCOMPARE(controls.last()->name(), Constants::BTN_CHALLENGE_NOTIFY);
        QCOMPARE(QPointF(controls.last()->x(), controls.last()->y()), QPointF(1121, 26));
        GameOnServer::advance(0.15);
        for (kf::DisplayObject* c : controls)
            QVERIFY(c->visible() && c->scaleX() > 0 && c->scaleX() < 1.2);
        GameOnServer::advance(0.2);
        for (kf::DisplayObject* c : controls)
            QCOMPARE(c->scaleX(), 1.0);
        QVERIFY(map()->buttonsLayer()->touchable());
        QCOMPARE(lobby()->messageLine()->text()->text(), LobbyNotification::WELCOME_TEXT);
        QVERIFY(!lobby()->badge()->visible());
        save(QStringLiteral("lobby_controls.png"));
    }

    // Each invitation enters the stack once: in the menu only the menu section keeps it; in the
    // loaded lobby it is listed at once; one heard twice is one row; one received in the garage
    // waits for the next visit and gets its whole answer time then.
    void challengeStackRule() {
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_menu")));
        QCOMPARE(GameData::challengeStack.size(), 1);
        enterLobby();
        QCOMPARE(GameData::challengeStack.size(), 0);
        QCOMPARE(lobby()->challengeRows().size(), 1);
        QCOMPARE(lobby()->badge()->countText()->text(), QStringLiteral("1"));

        OtherPlayer& bea = join(QStringLiteral("Bea"));
        QVERIFY(m_g.challengeGame(bea, QStringLiteral("GR_lobby")));
        QCOMPARE(lobby()->challengeRows().size(), 2);
        // The same invitation raised again.
        CustomSFXEvent again(CustomSFXEvent::CHALLENGE_RECIEVED);
        again.invite = QVariant::fromValue(m_g.lastInvitation);
        map()->dispatchEvent(again);
        QCOMPARE(lobby()->challengeRows().size(), 2);
        QVERIFY(GameData::challengeStack.isEmpty());

        // In the garage the lobby's listener keeps them for the next visit.
        tap(button(Constants::BTN_LOBBY_TO_GARAGE));
        GameOnServer::advance(1);
        QCOMPARE(machine().current, UIStates::GARAGE_SECTION_STATE);
        QCOMPARE(lobby()->challengeRows().size(), 0);
        OtherPlayer& cid = join(QStringLiteral("Cid"));
        QVERIFY(m_g.challengeGame(cid, QStringLiteral("GR_garage"), 2));
        QCOMPARE(GameData::challengeStack.size(), 1);
        GameOnServer::advance(5); // its own answer time has long run out
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 10000);
        QCOMPARE(lobby()->challengeRows().size(), 1);
        QCOMPARE(lobby()->challengeRows().first()->barWidth(), 0.0);
        QCOMPARE(lobby()->challengeRows().first()->invitation().params.getUtf("crm"),
                 QStringLiteral("GR_garage"));
    }

    // Challenges of an unknown match type or map are dropped with a trace line; the others listed.
    void badChallengesAreDropped_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mapNumber");
        QTest::addColumn<bool>("listed");
        QTest::newRow("coins, map 1") << 0 << 1 << true;
        QTest::newRow("trophy, last map") << 1 << int(GameData::totalMaps) << true;
        QTest::newRow("one on one") << 5 << 1 << true;
        QTest::newRow("practice") << 2 << 1 << false;
        QTest::newRow("defend your base") << 3 << 1 << false;
        QTest::newRow("unknown type") << 200 << 1 << false;
        QTest::newRow("map 0") << 0 << 0 << false;
        QTest::newRow("map past the last") << 1 << int(GameData::totalMaps) + 1 << false;
    }
    void badChallengesAreDropped() {
        QFETCH(int, type);
        QFETCH(int, mapNumber);
        enterLobby();
        CustomSFXEvent received(CustomSFXEvent::CHALLENGE_RECIEVED);
        received.invite = craftedInvitation(77, type, mapNumber);
        map()->dispatchEvent(received);
        QTEST(lobby()->challengeRows().size() == 1, "listed");
        QVERIFY(GameData::challengeStack.isEmpty());
    }

    // A row's bar fills over the 20 s; when it is full the row goes and the badge counts down; no
    // reply goes to the challenger.
    void answerBarRunsOut() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_out1")));
        OtherPlayer& bea = join(QStringLiteral("Bea"));
        GameOnServer::advance(5);
        QVERIFY(m_g.challengeGame(bea, QStringLiteral("GR_out2")));
        QCOMPARE(lobby()->badge()->countText()->text(), QStringLiteral("2"));
        tap(lobby()->challengePicker()->button());
        QVERIFY(lobby()->challengePicker()->isOpen());
        QVERIFY(!lobby()->noChallengesText()->visible());
        QVERIFY(m_g.analyticsReports().contains(QStringLiteral("catLobbySection eventBtnTap CHALLENGE_BTN")));
        GameOnServer::advance(0.3);
        QVERIFY(!lobby()->badge()->visible());
        save(QStringLiteral("lobby_challenges.png"));
        GameOnServer::advance(14.8);
        QCOMPARE(lobby()->challengeRows().size(), 1);
        QCOMPARE(lobby()->badge()->countText()->text(), QStringLiteral("1"));
        GameOnServer::advance(5);
        QCOMPARE(lobby()->challengeRows().size(), 0);
        tap(lobby()->challengePicker()->button()); // closes it
        tap(lobby()->challengePicker()->button());
        QVERIFY(lobby()->noChallengesText()->visible());
        QCOMPARE(ace.count(NetEvent::INVITATION_REPLY), 0);
    }

    // Decline: the reply 1 reaches the challenger, the row goes, the opponent is forgotten.
    void declineAChallenge() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_no")));
        tap(lobby()->challengePicker()->button());
        ChallengeBox* row = lobby()->challengeRows().first();
        tap(row->declineButton());
        QVERIFY(ace.waitFor(NetEvent::INVITATION_REPLY));
        QCOMPARE(ace.last(NetEvent::INVITATION_REPLY).replyCode, 1);
        QCOMPARE(lobby()->challengeRows().size(), 0);
        QVERIFY(!GameData::oppUser.isValid());
        QVERIFY(m_g.analyticsReports().contains(
            QStringLiteral("catLobbySection eventBtnTap CHALLENGE_REJECTED_BTN")));
    }

    // Accept: the reply 0, the join of the room, the opponent dressed from its "uo" driving in
    // over 1.5 s, "gameState" 2.5 s after "prepareForFight"; the acceptance counts once joined.
    void acceptDrivesIntoTheMatch() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"), 3, 1);
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_yes")));
        const qint64 accepted = GameData::playerProfile->achID_4();
        tap(lobby()->challengePicker()->button());
        tap(lobby()->challengeRows().first()->acceptButton());
        QVERIFY(!map()->buttonsLayer()->touchable());
        QCOMPARE(GameData::CURRENT_MATCH_TYPE, 1);
        QCOMPARE(GameData::currentMapNumber, 1u);
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::PREPARE_FOR_FIGHT));
        QCOMPARE(GameData::playerProfile->achID_4(), accepted + 1);
        QCOMPARE(GameData::I_AM_PLAYER, 2u);
        QVERIFY(ace.waitFor(NetEvent::INVITATION_REPLY));
        QCOMPARE(ace.last(NetEvent::INVITATION_REPLY).replyCode, 0);
        Tank* dummy = map()->dummyTank;
        QVERIFY(dummy->visible());
        QCOMPARE(dummy->tankType(), 3u);
        QCOMPARE(dummy->primaryWeaponID, 1);
        QVERIFY(!ui()->stopDummyUpdate());
        GameOnServer::advance(0.35);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(!c->visible());
        GameOnServer::advance(1.2);
        QCOMPARE(QPointF(dummy->x(), dummy->y()), QPointF(796, 313));
        save(QStringLiteral("lobby_opponent_arrived.png"));
        QCOMPARE(machine().current, UIStates::LOBBY_SECTION_STATE);
        GameOnServer::advance(1);
        QCOMPARE(machine().current, UIStates::GAME_STATE);
    }

    // An accept whose room is gone: the join fails, the lobby takes taps again, nothing counts.
    void failedAcceptGivesTheLobbyBack() {
        enterLobby();
        CustomSFXEvent received(CustomSFXEvent::CHALLENGE_RECIEVED);
        received.invite = craftedInvitation(5, 0, 1);
        map()->dispatchEvent(received);
        const qint64 accepted = GameData::playerProfile->achID_4();
        tap(lobby()->challengePicker()->button());
        tap(lobby()->challengeRows().first()->acceptButton());
        QVERIFY(!map()->buttonsLayer()->touchable());
        QTRY_VERIFY_WITH_TIMEOUT(map()->buttonsLayer()->touchable(), 12000);
        QCOMPARE(GameData::playerProfile->achID_4(), accepted);
        QVERIFY(!GameData::oppUser.isValid());
        QCOMPARE(m_g.uiCount(CustomSFXEvent::PREPARE_FOR_FIGHT), 0);
        QVERIFY(m_g.hasBubble(QStringLiteral("connectionError")));
    }

    // A uo that is missing or of the wrong types dresses the opponent with the defaults; ids out
    // of range are clamped.
    void opponentFromABadUserObject_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("tank");
        QTest::addColumn<int>("weapon");
        QTest::newRow("no uo") << 0 << 0u << 0;
        QTest::newRow("ints for bytes") << 1 << 0u << 0;
        QTest::newRow("ids out of range") << 2 << quint32(GameData::tankData.size() - 1) << 3;
    }
    void opponentFromABadUserObject() {
        QFETCH(int, kind);
        enterLobby();
        kf::NetUser opp;
        opp.id = 4242;
        opp.name = QStringLiteral("Guest#4242");
        if (kind == 1) {
            kf::proto::DataObject uo;
            uo.putInt(Constants::USER_TANK_TYPE, 3);
            uo.putUtf(Constants::USER_TANK_PRIMARY_WEAPON, QStringLiteral("2"));
            opp.variables.putObject(Constants::USER_OBJECT, uo);
        } else if (kind == 2) {
            opp.variables.putObject(Constants::USER_OBJECT,
                                    lobbykit::userObject(QStringLiteral("Odd"), 0, 0, 0, 250, 99));
        }
        GameData::oppUser = QVariant::fromValue(opp);
        CustomSFXEvent fight(CustomSFXEvent::PREPARE_FOR_FIGHT);
        map()->dispatchEvent(fight);
        QTEST(map()->dummyTank->tankType(), "tank");
        QTEST(map()->dummyTank->primaryWeaponID, "weapon");
        QVERIFY(map()->dummyTank->visible());
    }

    // "prepareForFight" without an opponent changes nothing.
    void prepareWithoutAnOpponent() {
        enterLobby();
        GameData::oppUser = QVariant();
        QTest::ignoreMessage(QtCriticalMsg, "[LobbySection] ERROR AT LOBBY SECTION !!");
        CustomSFXEvent fight(CustomSFXEvent::PREPARE_FOR_FIGHT);
        map()->dispatchEvent(fight);
        QVERIFY(!lobby()->isPreparing());
        QVERIFY(!map()->dummyTank->visible());
        GameOnServer::advance(3);
        QCOMPARE(machine().current, UIStates::LOBBY_SECTION_STATE);
    }

    // A lost connection during the 2.5 s prepare: no match; the tank drives back to the start.
    void lostConnectionDuringThePrepare() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        QVERIFY(m_g.challengeGame(ace, QStringLiteral("GR_lost")));
        tap(lobby()->challengePicker()->button());
        tap(lobby()->challengeRows().first()->acceptButton());
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::PREPARE_FOR_FIGHT));
        GameOnServer::advance(1.7);
        QVERIFY(lobby()->isPreparing());
        m_g.stopServer();
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::CONNECTION_LOST));
        QVERIFY(!lobby()->isPreparing());
        QVERIFY(!map()->dummyTank->visible());
        GameOnServer::advance(3);
        QVERIFY(machine().current != UIStates::GAME_STATE);
        GameOnServer::advance(2);
        QCOMPARE(machine().current, UIStates::MENU_SECTION_STATE);
    }

    // The challenger: "SELECT OPPONENT", "PLAY WITH ME", a card; the waiting screen counts while
    // the opponent thinks, the controls are off; a refusal shows the busy message and gives them
    // back; an acceptance: the bubble, the controls out, the opponent in, the match.
    void challengerWaitsAndHearsTheAnswer() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"), 2, 3);
        tap(button(Constants::BTN_ADD_OPPONENT));
        GameOnServer::advance(0.7);
        auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
        QVERIFY(list->isTakingTaps());
        tap(list->row(OnlineUsersPopUp::TAB_ONLINE, ace.name())->playButton());
        GameOnServer::advance(0.9);
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        QVERIFY(chooser->visible());
        MatchBox* card = nullptr;
        for (MatchBox* m : chooser->cards())
            if (m->matchType() == 5)
                card = m;
        tap(card);
        QVERIFY(ace.waitFor(NetEvent::INVITATION));
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::ENTER_WAITING_IN_LOBBY));
        auto* waiting = qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::WAITING_SCREEN));
        QVERIFY(waiting);
        for (kf::DisplayObject* c : lobby()->controls())
            if (auto* b = qobject_cast<kf::Button*>(c))
                QVERIFY(!b->enabled());
        QVERIFY(!lobby()->challengePicker()->isEnabled());
        GameOnServer::advance(3);
        QCOMPARE(waiting->message()->text(),
                 QStringLiteral("Waiting for the opponent to accept your challenge...\n18 sec left !!"));
        save(QStringLiteral("lobby_waiting.png"));

        const NetEvent invitation = ace.last(NetEvent::INVITATION);
        ace->replyToInvitation(invitation.invitation.id, 1);
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::OPP_CHALLENGE_REJECTED));
        QCOMPARE(waiting->message()->text(), QStringLiteral("Opponent is busy \ntry again later !!"));
        for (kf::DisplayObject* c : lobby()->controls())
            if (auto* b = qobject_cast<kf::Button*>(c))
                QVERIFY(b->enabled());
        QVERIFY(!GameData::oppUser.isValid());
        GameOnServer::advance(0.4);
        tap(waiting->okButton());
        QVERIFY(!PopUpManager::popUp(PopUps::WAITING_SCREEN));

        // Back in the lobby room; again, and this time the opponent accepts.
        QTRY_COMPARE_WITH_TIMEOUT(m_g.client()->lastJoinedRoom().name, Constants::SERVER_LOBBY, 5000);
        tap(button(Constants::BTN_ADD_OPPONENT));
        GameOnServer::advance(0.7);
        OnlineUserBox* row = list->row(OnlineUsersPopUp::TAB_ONLINE, ace.name());
        QVERIFY(row);
        tap(row->playButton());
        GameOnServer::advance(0.9);
        tap(card);
        QVERIFY(ace.waitFor(NetEvent::INVITATION, 2));
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::ENTER_WAITING_IN_LOBBY, 2));
        const NetEvent second = ace.last(NetEvent::INVITATION);
        ace->replyToInvitation(second.invitation.id, 0);
        ace->joinRoom(second.invitation.params.getUtf(Constants::CHALLENGE_ROOM_NAME));
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::PREPARE_FOR_FIGHT));
        QVERIFY(m_g.hasBubble(QStringLiteral("challengeAccepted")));
        QCOMPARE(m_g.state(), States::ROOM_STATE);
        QCOMPARE(GameData::I_AM_PLAYER, 1u);
        QCOMPARE(map()->dummyTank->tankType(), 2u);
        GameOnServer::advance(2.6);
        QCOMPARE(machine().current, UIStates::GAME_STATE);
    }

    // The home button drives the tank back to the start in 4 s and enters the menu; leaving
    // takes the lobby's pop-ups, the picker, the badge and the line away and frees the store.
    void homeButtonAndLeaving() {
        enterLobby();
        tap(button(Constants::BTN_LOBBY_TO_HOME));
        QVERIFY(!map()->buttonsLayer()->touchable());
        GameOnServer::advance(3.9);
        QCOMPARE(machine().current, UIStates::LOBBY_SECTION_STATE);
        GameOnServer::advance(0.2);
        QCOMPARE(machine().current, UIStates::MENU_SECTION_STATE);
        QVERIFY(!PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
        QVERIFY(!PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        QVERIFY(!lobby()->challengePicker() || lobby()->challengePicker()->isDisposed());
        QVERIFY(!LobbySection::lobbyAssets);
        GameOnServer::advance(0.5);
        QVERIFY(lobby()->controls().isEmpty());
        // The lobby's listeners stay on the map: a wait ending in the menu changes nothing.
        CustomSFXEvent exit(CustomSFXEvent::EXIT_WAITING_IN_LOBBY);
        map()->dispatchEvent(exit);
        QVERIFY(!PopUpManager::popUp(PopUps::WAITING_SCREEN));
    }

    // Back from a match: a loading bar over the map's pictures and the lobby's, the map built
    // again, the match room left for the lobby room, the tank at the lobby spot, the controls in
    // 1.5 s after the load; the rate pop-up offered on every fifth return.
    void backFromAMatch() {
        enterLobby();
        playAMatch();
        QVERIFY(!map());
        GameData::rateAppCounter = 3;
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QVERIFY(lobby()->reinitUI());
        auto* loader = qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(loader);
        QCOMPARE(loader->type(), AssetsLoadingPopUp::GAMEPLAY_LOADER);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 15000);
        QVERIFY(map());
        QVERIFY(m_g.root->isUpdating());
        QCOMPARE(QPointF(map()->playerTank->x(), map()->playerTank->y()), LobbySection::LOBBY_SPOT);
        QCOMPARE(GameData::rateAppCounter, 4u);
        QTRY_COMPARE_WITH_TIMEOUT(m_g.state(), States::LOBBY_STATE, 5000);
        QCOMPARE(m_g.client()->lastJoinedRoom().name, Constants::SERVER_LOBBY);
        QCOMPARE(GameData::I_AM_PLAYER, 0u);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(!c->visible());
        QVERIFY(!map()->dummyTank->visible());
        GameOnServer::advance(1.4);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(!c->visible());
        GameOnServer::advance(0.5);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(c->visible());
        QVERIFY(!map()->dummyTank->visible());
        QVERIFY(ui()->stopDummyUpdate());
        // The listeners are on the new map: a challenge is listed.
        OtherPlayer& bea = join(QStringLiteral("Bea"));
        QVERIFY(m_g.challengeGame(bea, QStringLiteral("GR_after")));
        QCOMPARE(lobby()->challengeRows().size(), 1);

        // The fifth return since the last offer resets the count.
        tap(lobby()->challengePicker()->button());
        tap(lobby()->challengeRows().first()->acceptButton());
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isPreparing(), 5000);
        GameOnServer::advance(2.6);
        QCOMPARE(machine().current, UIStates::GAME_STATE);
        ui()->hideUIMap(true);
        m_g.root->pauseUpdate();
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 15000);
        QCOMPARE(GameData::rateAppCounter, 0u);
    }

    // Back from a match that the lost connection ended: the lobby is passed by; the tank drives
    // back to the start and the menu comes; no controls, no taps.
    void passedByWithoutAConnection() {
        enterLobby();
        playAMatch();
        m_g.stopServer();
        QTRY_COMPARE_WITH_TIMEOUT(m_g.state(), States::NOT_CONNECTED_STATE, 5000);
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 15000);
        QVERIFY(lobby()->isPassingBy());
        QVERIFY(!map()->buttonsLayer()->touchable() ||
                !map()->buttonsLayer()->hasEventListener(kf::Button::TRIGGERED));
        GameOnServer::advance(1.6);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(c->scaleX() < 1);
        GameOnServer::advance(0.4);
        for (kf::DisplayObject* c : lobby()->controls())
            QVERIFY(!c->visible());
        GameOnServer::advance(4);
        QCOMPARE(machine().current, UIStates::MENU_SECTION_STATE);
    }

    // The challenger's wait that no answer ends (the server's own reply lost): a few seconds after
    // the 20 s it ends as a refusal, the player leaves its match room, the controls come back.
    void unansweredWaitEndsByItself() {
        enterLobby();
        OtherPlayer& ace = join(QStringLiteral("Ace"));
        tap(button(Constants::BTN_ADD_OPPONENT));
        GameOnServer::advance(0.7);
        auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN));
        tap(list->row(OnlineUsersPopUp::TAB_ONLINE, ace.name())->playButton());
        GameOnServer::advance(0.9);
        auto* chooser =
            qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER));
        tap(chooser->cards().first());
        QVERIFY(m_g.waitForUiEvent(CustomSFXEvent::ENTER_WAITING_IN_LOBBY));
        QTRY_VERIFY_WITH_TIMEOUT(m_g.client()->lastJoinedRoom().isGame, 5000);
        // The server's clock stands still here: its expiry never comes.
        GameOnServer::advance(20 + WaitingScreen::WAIT_GRACE_SECONDS - 0.5);
        auto* waiting = qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::WAITING_SCREEN));
        QVERIFY(waiting);
        QCOMPARE(waiting->message()->text(),
                 QStringLiteral("Waiting for the opponent to accept your challenge...\n1 sec left !!"));
        GameOnServer::advance(0.5);
        QCOMPARE(waiting->message()->text(), QStringLiteral("Opponent is busy \ntry again later !!"));
        QVERIFY(!GameData::oppUser.isValid());
        for (kf::DisplayObject* c : lobby()->controls())
            if (auto* b = qobject_cast<kf::Button*>(c))
                QVERIFY(b->enabled());
        QVERIFY(lobby()->challengePicker()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_g.client()->lastJoinedRoom().name, Constants::SERVER_LOBBY, 5000);
        QCOMPARE(GameData::I_AM_PLAYER, 0u);
    }

    // Leaving for the garage and coming straight back: the fade-out of the leaving empties the
    // controls of its own entry only, not those the new entry has put up.
    void quickReturnKeepsTheNewControls() {
        enterLobby();
        tap(button(Constants::BTN_LOBBY_TO_GARAGE));
        GameOnServer::advance(0.95);
        QCOMPARE(machine().current, UIStates::GARAGE_SECTION_STATE);
        machine().setState(UIStates::LOBBY_SECTION_STATE);
        QTRY_VERIFY_WITH_TIMEOUT(lobby()->isLoaded(), 10000);
        QCOMPARE(lobby()->controls().size(), 5);
        GameOnServer::advance(0.5);
        QCOMPARE(lobby()->controls().size(), 5);
        for (kf::DisplayObject* c : lobby()->controls())
            QCOMPARE(c->scaleX(), 1.0);
    }

    // The friend's-achievement answer: missing arrays or nothing past a first milestone keep the
    // welcome; otherwise one of the achievements past it, by the random pick.
    void friendAchievementAnswer() {
        kf::proto::DataObject answer;
        QVERIFY(!LobbySection::friendAchievement(answer, 0.5));
        kf::proto::DataObject values;
        for (int k = 0; k < 10; ++k)
            values.putInt(QStringLiteral("achievement_id_%1").arg(k), 0);
        kf::proto::DataObject name;
        name.putUtf(QStringLiteral("display_name"), QStringLiteral("Zed"));
        answer.putObjectArray(QStringLiteral("pach"), {values});
        answer.putObjectArray(QStringLiteral("pachName"), {name});
        QVERIFY(!LobbySection::friendAchievement(answer, 0.5));
        values.putInt(QStringLiteral("achievement_id_1"), 1);  // 1st Blood: milestone 1
        values.putInt(QStringLiteral("achievement_id_4"), 12); // Challenger: 10
        values.putInt(QStringLiteral("achievement_id_9"), 19); // God Like: 20, not yet
        answer.putObjectArray(QStringLiteral("pach"), {values});
        QCOMPARE(LobbySection::friendAchievement(answer, 0.0),
                 std::make_optional(std::make_pair(1, QStringLiteral("Zed"))));
        QCOMPARE(LobbySection::friendAchievement(answer, 0.99),
                 std::make_optional(std::make_pair(4, QStringLiteral("Zed"))));
    }
};

QTEST_MAIN(TestLobbySection)
#include "tst_lobbysection.moc"
