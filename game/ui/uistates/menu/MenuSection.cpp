/*
 * Runs the main menu map: it turns button taps and connection events into drives of the player's
 * tank, and the arrival of a drive into the next step or the next UI state. enter() wires the
 * listeners, after reloading the map's pictures if a single-player run came before, and exit()
 * takes them down again. The multiplayer road has two gates, the first waiting for a connection
 * and the second for a login. m_place records the last stop reached, m_drive the tank's current
 * tween and m_waitingAtGate an open connection attempt; the event handlers read these to decide
 * whether to go on, turn back or do nothing.
 */
#include "game/ui/uistates/menu/MenuSection.h"

#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/net/NetInvitation.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/data/PopUps.h"
#include "game/data/TankStates.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/GameEvent.h"
#include "game/events/GamePlayEvent.h"
#include "game/events/MatchSelectionEvent.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/login/GuestLogin.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/menumap/OptionsFan.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUp.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

namespace {
const QString kFeedbackBtn = QStringLiteral("feedbackBtn");
const QString kOrText = QStringLiteral("ortxt");
const QString kMapFolder = QStringLiteral("assets/mapcontent");

void reportTap(const QString& label) {
    GATracker::trackButtonTaps(GATracker::CAT_MENU_SCREEN, GATracker::EVENT_BTN_TAP, label);
}

void logMenuButton(const QString& value) {
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(AnalyticsManager::MENU_BUTTON_CLICKED,
                                {{QStringLiteral("buttonName"), value}});
}

void bubble(const QString& kind, const QString& code = {}) {
    if (Root* root = Root::root())
        if (NotificationManager* bubbles = root->notificationManager())
            bubbles->connectionBubble(kind, code.isEmpty() ? QStringList() : QStringList{code});
}

// Either kind of login counts. This says nothing about the connection, which the gate code checks
// separately with isUdpReady().
bool loggedIn() {
    return GameData::fbIsLoggedIn || GameData::isGuestLoggedIn;
}

// Gives 0 for a value that holds no invitation; onChallengeReceived takes 0 as "cannot be
// compared".
int invitationId(const QVariant& invite) {
    return invite.canConvert<kf::NetInvitation>() ? invite.value<kf::NetInvitation>().id : 0;
}
} // namespace

MenuSection::MenuSection(UIManager* ui, QObject* parent) : QObject(parent), m_ui(ui) {
    // For the whole run: unlocks are announced on whichever map exists.
    if (Root* root = Root::root())
        root->addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, this, &MenuSection::onAchievementUnlocked);
}

// The achievement listener lives as long as the object, so it is removed here and not in exit().
// unwireListeners() covers a section destroyed while still entered, and does no harm after exit()
// because m_wiredUI is null by then.
MenuSection::~MenuSection() {
    if (Root* root = Root::root())
        root->removeEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, this, &MenuSection::onAchievementUnlocked);
    unwireListeners();
}

GameUI* MenuSection::gameUI() const {
    return m_ui ? m_ui->gameUI() : nullptr;
}

// Nothing here clears m_drive on arrival, so a tween that is complete or cancelled must not count
// as a drive.
bool MenuSection::isDriving() const {
    return m_drive && !m_drive->isComplete() && !m_drive->isCancelled();
}

// Looked up afresh on each call, since the pop-up is set up on entry and destroyed on exit. The
// result is null when there is none.
ModeSelectionBox* MenuSection::chooser() const {
    return qobject_cast<ModeSelectionBox*>(PopUpManager::popUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER));
}

// --- entry and exit

void MenuSection::enter() {
    log(this, "Entering Menu Section");
    m_enteredFromSinglePlayer = m_ui && m_ui->uiMachine().previous == UIStates::SINGLEPLAYER_SECTION_STATE;
    // Without a run before it, or without an asset store to load from, the section is entered in
    // this same call. Otherwise entrySteps() waits until onMapProgress sees the load finish.
    if (!m_enteredFromSinglePlayer || !Root::assets()) {
        entrySteps();
        return;
    }
    // The map was destroyed for the run: its pictures come back behind the loading pop-up.
    PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                            {{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
    PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
    // The flag and the connection are both in place before loadQueue(), because onMapProgress
    // drops any progress that comes while the flag is off.
    m_loadingMap = true;
    kf::AssetManager* store = Root::assets();
    m_mapLoad = connect(store, &kf::AssetManager::progress, this, &MenuSection::onMapProgress);
    store->enqueue(kMapFolder);
    store->loadQueue();
}

// A ratio of 0.6 only moves the loader's bar; a ratio of 1 goes on to rebuild the map and finish
// the entry. Progress that comes after the load is done, or after exit(), is dropped by the first
// check.
void MenuSection::onMapProgress(double ratio) {
    if (!m_loadingMap)
        return;
    if (auto* loader = qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)))
        loader->setProgress(ratio);
    if (ratio < 1)
        return;
    // Cleared before the steps below, so that a second report of 1 cannot enter the section twice.
    m_loadingMap = false;
    disconnect(m_mapLoad);
    Utils::runGC();
    // The map must be back before the next two calls: scheduleAppearance() does nothing without a
    // GameUI, and entrySteps() gives up.
    m_ui->showUIMap(true);
    scheduleAppearance(APPEAR_REBUILT);
    entrySteps();
}

void MenuSection::entrySteps() {
    if (Root* root = Root::root())
        root->resumeUpdate();
    GameUI* ui = gameUI();
    if (!ui) {
        log(this, "no menu map to enter");
        return;
    }
    // Added here but removed in unwireListeners(), through the m_wiredUI that wireListeners() sets
    // further down.
    ui->addEventListener(kf::Button::TRIGGERED, this, &MenuSection::onTriggered);
    ButtonsLayer* layer = ui->buttonsLayer();
    layer->enableLayer();
    layer->enableMenuSection();
    layer->enterMenuSection();
    layer->setSideGatesTouchable(true);

    // The pop-up has to be set up before chooser() can find it and the listener can be attached.
    PopUpManager::initPopUp(
        PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER,
        {{QStringLiteral("am"), QVariant::fromValue(static_cast<QObject*>(Root::assets()))},
         {QStringLiteral("gameCat"), ModeSelectionBox::SINGLEPLAYER}});
    if (ModeSelectionBox* box = chooser())
        box->addEventListener(MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED, this,
                              &MenuSection::onModeSelected);

    // A map already on show skips both steps, so the tank is not put into its spawn state again.
    if (m_ui->isHidden()) {
        log(this, "UIManager was hidden");
        m_ui->showUIMap();
        scheduleAppearance(APPEAR_FIRST);
    }
    ui->updateConnectionBoard();
    // Start is the state in which onLobbyEntered leaves the gate alone, so a lobby joined while
    // the player is still in the menu moves nothing.
    m_place = Place::Start;
    m_gateOpen = false;
    wireListeners();
    if (m_enteredFromSinglePlayer)
        PracticeManager::checkForPracticeCheckpoint();
    GATracker::trackPageView(GATracker::VIEW_MENU_SECTION);
}

void MenuSection::wireListeners() {
    GameUI* ui = gameUI();
    if (ui) {
        ui->addEventListener(CustomSFXEvent::CONNECTION_ERROR_AT_GATE, this,
                             &MenuSection::onConnectionErrorAtGate);
        ui->addEventListener(CustomSFXEvent::CONNECTION_LOST, this, &MenuSection::onConnectionLost);
        ui->addEventListener(CustomSFXEvent::LOGIN_ERROR, this, &MenuSection::onLoginError);
        ui->addEventListener(CustomSFXEvent::UDP_ERROR, this, &MenuSection::onUdpError);
        ui->addEventListener(CustomSFXEvent::LOBBY_ENTERED, this, &MenuSection::onLobbyEntered);
        ui->addEventListener(CustomSFXEvent::CHALLENGE_RECIEVED, this, &MenuSection::onChallengeReceived);
    }
    // The very object listened to is kept, since gameUI() may return another map, or null, by the
    // time the listeners come off.
    m_wiredUI = ui;
    if (Root* root = Root::root()) {
        if (SocialInterface* social = root->socialInterface())
            social->addEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &MenuSection::onFbLoggedIn);
        root->addEventListener(GameEvent::SHOW_TUTORIAL, this, &MenuSection::onShowTutorial);
    }
}

// Removes more than wireListeners() adds: TRIGGERED comes from entrySteps() and LEVEL_SELECTED
// from onModeSelected(), which still listens if the section is left before a level is picked.
void MenuSection::unwireListeners() {
    if (GameUI* ui = m_wiredUI) {
        ui->removeEventListener(kf::Button::TRIGGERED, this, &MenuSection::onTriggered);
        ui->removeEventListener(CustomSFXEvent::CONNECTION_ERROR_AT_GATE, this,
                                &MenuSection::onConnectionErrorAtGate);
        ui->removeEventListener(CustomSFXEvent::CONNECTION_LOST, this, &MenuSection::onConnectionLost);
        ui->removeEventListener(CustomSFXEvent::LOGIN_ERROR, this, &MenuSection::onLoginError);
        ui->removeEventListener(CustomSFXEvent::UDP_ERROR, this, &MenuSection::onUdpError);
        ui->removeEventListener(CustomSFXEvent::LOBBY_ENTERED, this, &MenuSection::onLobbyEntered);
        ui->removeEventListener(CustomSFXEvent::CHALLENGE_RECIEVED, this, &MenuSection::onChallengeReceived);
    }
    m_wiredUI = nullptr;
    if (Root* root = Root::root()) {
        if (SocialInterface* social = root->socialInterface())
            social->removeEventListener(CustomSFXEvent::FB_LOGGED_IN, this, &MenuSection::onFbLoggedIn);
        root->removeEventListener(GameEvent::SHOW_TUTORIAL, this, &MenuSection::onShowTutorial);
        root->removeEventListener(GamePlayEvent::LEVEL_SELECTED, this, &MenuSection::onLevelSelected);
    }
    m_listeningForLevel = false;
}

// Only the section is captured, and appear() looks the map up again after the delay instead of
// using the pointer found now.
void MenuSection::scheduleAppearance(double delay) {
    if (GameUI* ui = gameUI())
        kf::Juggler::main().delayedCall(
            delay, [this] { appear(); }, ui);
}

void MenuSection::appear() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    ui->playerTank->tankStates().setState(TankStates::SPAWN_STATE);
    // The login screen comes up on each appearance until the game is marked as started.
    if (!GameData::isGameStarted)
        PopUpManager::showPopUp(PopUps::LOGIN_SCREEN);
}

void MenuSection::update(double) {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    // The tank has no state until appear() gives it the spawn state, and it is not updated before
    // that.
    if (!ui->playerTank->tankStates().current.isEmpty())
        ui->playerTank->updateTank();
    // The attempt is over and nothing came of it (a failed lobby join raises no event).
    if (m_waitingAtGate && !ConnectionManager::isConnectionInProgress() && !GameUI::isUdpReady())
        gateWaitFailed();
}

// Undoes the entry and any gate wait. The order matters for the chooser: it is found through
// PopUpManager, so its listener must come off before the pop-up is destroyed.
void MenuSection::exit() {
    log(this, "Exiting Menu Section");
    if (m_loadingMap) // left before the map came back: its loader goes with the section
        PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
    m_loadingMap = false;
    disconnect(m_mapLoad);
    // Otherwise the time limit could still fire and send the tank driving after the section was
    // left.
    endGateWait();
    if (ModeSelectionBox* box = chooser())
        box->removeEventListener(MatchSelectionEvent::SINGLEPLAYER_MATCH_SELECTED, this,
                                 &MenuSection::onModeSelected);
    PopUpManager::destroyPopUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER);
    if (GameUI* ui = gameUI()) {
        ui->updateConnectionBoard();
        if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
            options->hide();
        ui->buttonsLayer()->disableMenuSection();
    }
    if (PopUp* guest = PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN))
        guest->removeEventListener(kf::Button::TRIGGERED, this, &MenuSection::onGuestTriggered);
    PopUpManager::destroyPopUp(PopUps::GUEST_LOGIN_SCREEN);
    unwireListeners();
}

// --- taps

void MenuSection::onTriggered(kf::Event& event) {
    SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
    const auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    const QString name = target ? target->name() : QString();
    GameUI* ui = gameUI();
    if (!ui)
        return;
    ButtonsLayer* layer = ui->buttonsLayer();
    if (name == Constants::BTN_MULTIPLAYER_CLOSED) {
        reportTap(QStringLiteral("MULTI_PLAYER_BTN"));
        logMenuButton(QStringLiteral("multiplayer"));
        // The menu is off during the drive, so another tap cannot start a second one. Connection
        // and login are checked on arrival, not here, so a connection made on the way counts.
        layer->disableMenuSection();
        drive(UIData::toLoginSectionGate, TO_FIRST_GATE, [this] { runMultiplayerGate(); });
    } else if (name == Constants::BTN_PRACTICE_CLOSED) {
        reportTap(QStringLiteral("SINGLE_PLAYER_BTN"));
        logMenuButton(QStringLiteral("singleplayer"));
        // Only opens the chooser; the pick comes back as an event to onModeSelected().
        PopUpManager::showPopUp(PopUps::MODE_SELECTION_POPUP_SINGLE_PLAYER);
    } else if (name == Constants::BTN_GARAGE_CLOSED) {
        reportTap(QStringLiteral("GARAGE_BTN"));
        logMenuButton(QStringLiteral("garage"));
        goToGarage();
    } else if (name == Constants::BTN_FACEBOOK) {
        reportTap(QStringLiteral("FB_LOGIN_BTN"));
        SocialInterface* social = Root::root() ? Root::root()->socialInterface() : nullptr;
        if (social && social->isFBSupported()) {
            logMenuButton(QStringLiteral("facebookLogin"));
            // The result is not awaited here. A successful login arrives as FB_LOGGED_IN and is
            // handled by onFbLoggedIn().
            social->loginWithFB();
        } else {
            bubble(BubbleNotifications::CONNECTION_ERROR, BubbleNotifications::FB_ERROR);
        }
    } else if (name == Constants::BTN_GUEST_LOGIN) {
        reportTap(QStringLiteral("GUEST_LOGIN_BTN"));
        logMenuButton(QStringLiteral("guestLogin"));
        PopUpManager::initPopUp(PopUps::GUEST_LOGIN_SCREEN);
        PopUpManager::showPopUp(PopUps::GUEST_LOGIN_SCREEN);
        if (PopUp* guest = PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN))
            guest->addEventListener(kf::Button::TRIGGERED, this, &MenuSection::onGuestTriggered);
    } else if (name == kFeedbackBtn) {
        logMenuButton(QStringLiteral("feedback"));
        PopUpManager::initPopUp(PopUps::FEEDBACK_POPUP);
        PopUpManager::showPopUp(PopUps::FEEDBACK_POPUP);
    }
}

void MenuSection::goToGarage() {
    GameUI* ui = gameUI();
    ButtonsLayer* layer = ui->buttonsLayer();
    layer->disableMenuSection();
    if (OptionsFan* options = layer->gameOptions())
        options->hide();
    if (kf::Button* closed = layer->getButton(Constants::BTN_GARAGE_CLOSED))
        closed->setVisible(false);
    if (kf::Image* open = layer->getImage(Constants::BTN_GARAGE_OPEN))
        open->setVisible(true);
    // The camera follows the target, which runs along x only, while the tank takes the road.
    ui->dummyCamera->setPosition(ui->playerTank->x(), ui->playerTank->y());
    if (kf::Camera* camera = m_ui->uiCamera())
        camera->setFocusTarget(ui->dummyCamera);
    // The target starts on the tank, so the view does not jump, and takes the same time as the
    // drive below, so camera and tank arrive together.
    kf::Juggler::main().tween(ui->dummyCamera, TO_GARAGE)->animate("x", GARAGE_CAMERA_X);
    drive(UIData::startToGarage, TO_GARAGE, [this] { setState(UIStates::GARAGE_SECTION_STATE); });
}

// --- the single-player modes

void MenuSection::onModeSelected(kf::Event& event) {
    auto* pick = dynamic_cast<MatchSelectionEvent*>(&event);
    if (!pick)
        return;
    switch (pick->matchTypeID) {
    case qint32(Constants::MATCH_PRACTICE):
        reportTap(QStringLiteral("GAME_PRACTICE_BTN"));
        goToSinglePlayer(qint32(Constants::MATCH_PRACTICE), 0);
        break;
    case qint32(Constants::MATCH_DEFEND_BASE):
        reportTap(QStringLiteral("GAME_SINGLEPLAYER_DEFENCE_BTN"));
        bubble(BubbleNotifications::COMING_SOON);
        break;
    case qint32(Constants::MATCH_INFILTRATE):
        reportTap(QStringLiteral("GAME_SINGLEPLAYER_INFILTRATE_BTN"));
        GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_INFILTRATE);
        PopUpManager::initPopUp(PopUps::LEVEL_SELECTION_POPUP);
        PopUpManager::showPopUp(PopUps::LEVEL_SELECTION_POPUP);
        if (Root* root = Root::root()) {
            root->addEventListener(GamePlayEvent::LEVEL_SELECTED, this, &MenuSection::onLevelSelected);
            m_listeningForLevel = true;
        }
        break;
    default:
        log(this, "no single-player mode", pick->matchTypeID);
        break;
    }
}

// Works once per pick: the listener is removed first, and choosing infiltrate again adds it anew.
void MenuSection::onLevelSelected(kf::Event&) {
    if (Root* root = Root::root())
        root->removeEventListener(GamePlayEvent::LEVEL_SELECTED, this, &MenuSection::onLevelSelected);
    m_listeningForLevel = false;
    goToSinglePlayer(qint32(Constants::MATCH_INFILTRATE), LEVEL_DRIVE_DELAY);
}

// With no map, or when isAtRest() says no, nothing is touched: menu, music and gate stay as they
// are.
void MenuSection::goToSinglePlayer(qint32 matchType, double delay) {
    GameUI* ui = gameUI();
    if (!ui || !isAtRest())
        return;
    ui->buttonsLayer()->disableMenuSection();
    SoundsManager::stopSound();
    SoundsManager::playGameSound(GAME_MUSIC_DELAY);
    openSinglePlayerGate();
    // The match type is captured by value, as the lambda runs after this method has returned when
    // there is a delay, and its inner callback only on arrival.
    auto go = [this, matchType] {
        drive(UIData::startToSinglePlayer, TO_SINGLE_PLAYER, [this, matchType] {
            // Stored before the state changes, so that the single-player section finds it in
            // GameData.
            GameData::CURRENT_MATCH_TYPE = matchType;
            if (matchType == qint32(Constants::MATCH_INFILTRATE))
                PopUpManager::destroyPopUp(PopUps::LEVEL_SELECTION_POPUP);
            setState(UIStates::SINGLEPLAYER_SECTION_STATE);
        });
    };
    if (delay > 0)
        kf::Juggler::main().delayedCall(delay, go, ui->playerTank);
    else
        go();
}

void MenuSection::openSinglePlayerGate() {
    ButtonsLayer* layer = gameUI()->buttonsLayer();
    if (kf::Button* closed = layer->getButton(Constants::BTN_PRACTICE_CLOSED))
        closed->setVisible(false);
    if (kf::Image* open = layer->getImage(Constants::BTN_PRACTICE_OPEN))
        open->setVisible(true);
}

// --- the multiplayer gates

void MenuSection::runMultiplayerGate() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    // m_place is the last stop reached, not where the tank is now. On the road to the second gate
    // it is still FirstGate, so a connection lost there turns the tank back.
    m_place = Place::FirstGate;
    const bool udp = GameUI::isUdpReady();
    if (udp && loggedIn()) {
        openMultiplayerGate();
        drive(UIData::loginToLobbyByB, FIRST_GATE_TO_LOBBY,
              [this] { setState(UIStates::LOBBY_SECTION_STATE); });
    } else if (udp) {
        openMultiplayerGate();
        drive(UIData::firstGateToSecond, FIRST_TO_SECOND_GATE, [this] { arriveAtSecondGate(); });
    } else {
        setLoginButtonsByLoginState();
        holdCamera();
        if (!ConnectionManager::isWifiConnected()) {
            // Nothing to wait for without a network: back at once.
            bubble(BubbleNotifications::CONNECTION_ERROR, BubbleNotifications::WIFI_ERROR);
            releaseCamera();
            driveBackToStart();
        } else {
            // LOBBY_ENTERED ends this wait by running the gate again. An error event, a lost
            // connection, the check in update() or the time limit ends it by sending the tank
            // back.
            ConnectionManager::connectToSfxServer();
            startGateWait();
        }
    }
    ui->updateConnectionBoard();
}

void MenuSection::openMultiplayerGate() {
    ButtonsLayer* layer = gameUI()->buttonsLayer();
    if (kf::Button* closed = layer->getButton(Constants::BTN_MULTIPLAYER_CLOSED))
        closed->setVisible(false);
    if (kf::Image* open = layer->getImage(Constants::BTN_MULTIPLAYER_OPEN))
        open->setVisible(true);
    setLoginButtonsByLoginState();
    releaseCamera();
    // Keeps a further LOBBY_ENTERED from running the gate a second time; arriveAtStart() clears
    // it.
    m_gateOpen = true;
}

// Keeps buttons and barrier in step: once either login is made, both login buttons are disabled
// and the open barrier replaces the closed one.
void MenuSection::setLoginButtonsByLoginState() {
    ButtonsLayer* layer = gameUI()->buttonsLayer();
    const bool in = loggedIn();
    for (const QString& name : {Constants::BTN_FACEBOOK, Constants::BTN_GUEST_LOGIN})
        if (kf::Button* button = layer->getButton(name))
            button->setEnabled(!in);
    if (kf::Image* closed = layer->getImage(Constants::FIRST_BARRIOR_CLOSED))
        closed->setVisible(!in);
    if (kf::Image* open = layer->getImage(Constants::FIRST_BARRIOR_OPEN))
        open->setVisible(in);
}

// The tank stops here until a login comes. Facebook and guest logins both continue in
// driveToLobbyBySecondGate().
void MenuSection::arriveAtSecondGate() {
    GameUI* ui = gameUI();
    m_place = Place::SecondGate;
    holdCamera();
    ui->playerTank->moveTankTo(SECOND_GATE_HEADING);
    ui->playerTank->moveTurretTo(SECOND_GATE_HEADING);
    ButtonsLayer* layer = ui->buttonsLayer();
    // The drive here ran with the menu disabled, and the login buttons have to work now.
    layer->enableMenuSection();
    // A drive from here would run a second tween on the tank.
    layer->setSideGatesTouchable(false);
    if (kf::DisplayObject* facebook = layer->getChildByName(Constants::BTN_FACEBOOK))
        kf::Pop::in(facebook, LOGIN_POP_SECONDS, 0, LOGIN_POP_FROM_SCALE);
    for (const QString& name : {kOrText, Constants::BTN_GUEST_LOGIN})
        if (kf::DisplayObject* child = layer->getChildByName(name))
            kf::Pop::in(child, LOGIN_POP_SECONDS, LOGIN_POP_STAGGER, LOGIN_POP_FROM_SCALE);
}

// m_place stays SecondGate during this drive, so the isDriving() test is what stops a second login
// event from starting the drive over. The same value lets onConnectionLost() still turn the tank
// back.
void MenuSection::driveToLobbyBySecondGate() {
    if (m_place != Place::SecondGate || isDriving())
        return;
    setLoginButtonsByLoginState();
    releaseCamera();
    gameUI()->buttonsLayer()->disableMenuSection();
    drive(UIData::loginToLobbyByA, SECOND_GATE_TO_LOBBY, [this] { setState(UIStates::LOBBY_SECTION_STATE); });
}

void MenuSection::onGuestTriggered(kf::Event& event) {
    const auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    const QString name = target ? target->name() : QString();
    auto* guest = PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN);
    // "PROCEED" marks the player a guest in "uo"; without a connection it only closes.
    if (name == GuestLogin::OK_GUEST_LOGIN && GuestLogin::enterAsGuest())
        driveToLobbyBySecondGate();
    if (guest)
        guest->hide();
}

// The old wait is ended first so that two time limits never run together; the flag is set after
// that because endGateWait() clears it.
void MenuSection::startGateWait() {
    endGateWait();
    m_waitingAtGate = true;
    if (GameUI* ui = gameUI())
        m_gateWaitLimit = kf::Juggler::main().delayedCall(
            GATE_WAIT_LIMIT, [this] { gateWaitFailed(); }, ui->playerTank);
}

// May be called with no wait open. Removing the limit matters as much as the flag: a leftover one
// would find the flag set again by a later wait and cut that one short.
void MenuSection::endGateWait() {
    m_waitingAtGate = false;
    if (m_gateWaitLimit)
        kf::Juggler::main().remove(m_gateWaitLimit);
    m_gateWaitLimit = nullptr;
}

// Reached from update() when the attempt has ended without UDP, and from the time limit when it is
// still going. Whichever comes first clears the flag, and the other then stops at the check.
void MenuSection::gateWaitFailed() {
    if (!m_waitingAtGate)
        return;
    endGateWait();
    log(this, "no lobby reached at the gate");
    bubble(BubbleNotifications::CONNECTION_ERROR, BubbleNotifications::ROOM_JOIN_ERROR);
    ConnectionManager::disconnectFromSfxServer();
    releaseCamera();
    if (GameUI* ui = gameUI())
        ui->updateConnectionBoard();
    if (m_place == Place::FirstGate)
        driveBackToStart();
}

void MenuSection::driveBackToStart() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    // Read before m_place is overwritten, since it chooses the path.
    const bool fromSecond = m_place == Place::SecondGate;
    // With None set, error events on the way back find no gate to leave and start no further
    // drive. A LOBBY_ENTERED is held off by isDriving() instead.
    m_place = Place::None;
    ui->buttonsLayer()->disableMenuSection();
    drive(fromSecond ? UIData::secondGateToStart : UIData::loginSectionGateToStart, BACK_TO_START,
          [this] { arriveAtStart(); });
}

// Puts the menu back as entrySteps() leaves it, so that the multiplayer road can be tried again
// from the beginning.
void MenuSection::arriveAtStart() {
    GameUI* ui = gameUI();
    ButtonsLayer* layer = ui->buttonsLayer();
    layer->enableMenuSection();
    layer->enterMenuSection();
    layer->setSideGatesTouchable(true);
    m_gateOpen = false;
    m_place = Place::Start;
}

// --- connection events

void MenuSection::onLobbyEntered(kf::Event&) {
    // Acts only for a tank standing at a gate that has not opened. While the tank is still on its
    // way to the first gate, m_place is Start and nothing is done here; the arrival runs the gate
    // and sees the connection itself.
    if (m_place != Place::Start && !isDriving() && !m_gateOpen) {
        // Must come before the gate runs, because that may open a new wait, which this call would
        // then end.
        endGateWait();
        runMultiplayerGate();
    }
    if (GameUI* ui = gameUI())
        ui->updateConnectionBoard();
}

void MenuSection::onLoginError(kf::Event&) {
    setLoginButtonsByLoginState();
    log(this, "Login Error");
    failedAtGate();
}

void MenuSection::onUdpError(kf::Event&) {
    setLoginButtonsByLoginState();
    log(this, "UDP Error");
    failedAtGate();
}

void MenuSection::onConnectionErrorAtGate(kf::Event&) {
    log(this, "Connection error at gate", m_place == Place::FirstGate, m_place == Place::SecondGate);
    failedAtGate();
}

// Shared by the three error handlers. Only a tank at the first gate is sent back; at the second it
// stays, and only onConnectionLost() turns it back from there.
void MenuSection::failedAtGate() {
    releaseCamera();
    gameUI()->updateConnectionBoard();
    if (m_place == Place::FirstGate) {
        endGateWait();
        driveBackToStart();
    }
}

// Unlike the errors above, this turns the tank back from either gate. With m_place at Start or
// None, only the board and the camera are touched, as there is no gate to leave.
void MenuSection::onConnectionLost(kf::Event&) {
    gameUI()->updateConnectionBoard();
    releaseCamera();
    if (m_place == Place::FirstGate) {
        log(this, "MenuSection : From I gate to start !!");
        endGateWait();
        driveBackToStart();
    } else if (m_place == Place::SecondGate) {
        log(this, "MenuSection : From II gate to start !!");
        driveBackToStart();
        if (PopUp* guest = PopUpManager::popUp(PopUps::GUEST_LOGIN_SCREEN))
            guest->hide();
    }
}

void MenuSection::onChallengeReceived(kf::Event& event) {
    auto* received = dynamic_cast<CustomSFXEvent*>(&event);
    if (!received || !received->invite.isValid())
        return;
    // Each invitation is stacked once, whoever else hears it.
    const int id = invitationId(received->invite);
    // With id 7 already on the stack, a second 7 is dropped. An id of 0 cannot be matched, so such
    // an invitation is added without a comparison.
    if (id > 0)
        for (const QVariant& stacked : std::as_const(GameData::challengeStack))
            if (invitationId(stacked) == id)
                return;
    GameData::challengeStack.append(received->invite);
}

// A login made elsewhere starts no drive; runMultiplayerGate() reads the login state later and
// takes the direct road to the lobby.
void MenuSection::onFbLoggedIn(kf::Event&) {
    if (m_place == Place::SecondGate)
        driveToLobbyBySecondGate();
}

void MenuSection::onShowTutorial(kf::Event&) {
    PopUpManager::initPopUp(PopUps::TUTORIAL_POPUP);
    PopUpManager::showPopUp(PopUps::TUTORIAL_POPUP);
}

void MenuSection::onAchievementUnlocked(kf::Event& event) {
    const auto* unlocked = dynamic_cast<GameEvent*>(&event);
    // -1 stands for an event of another type, while 0 is a valid id. The test below also protects
    // the cast: as a quint32, -1 would become 4294967295.
    const qint32 id = unlocked ? unlocked->achievementID : -1;
    log(this, "Achievement Unlocked", id);
    if (GameUI* ui = gameUI(); ui && id >= 0)
        ui->showUnlockedPopup(quint32(id));
}

// --- helpers

void MenuSection::drive(const UIData::Path& path, double seconds, std::function<void()> onArrive) {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    Tank* tank = ui->playerTank;
    if (m_drive)
        kf::Juggler::main().remove(m_drive);
    m_drive = kf::Juggler::main().curveTween(tank, kf::CurvePath::from(QPointF(tank->x(), tank->y()), path),
                                             seconds);
    m_drive->onComplete(std::move(onArrive));
}

void MenuSection::setState(const QString& state) {
    if (m_ui)
        m_ui->uiMachine().setState(state);
}

// Counterpart of holdCamera(). The gate code calls it before the tank leaves a gate, whether
// onward or back to the start.
void MenuSection::releaseCamera() {
    m_ui->setStopUIUpdate(false);
}

void MenuSection::holdCamera() {
    m_ui->setStopUIUpdate(true);
}
