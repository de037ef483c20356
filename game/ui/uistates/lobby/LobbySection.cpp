/*
 * Runs the lobby on the menu map, from loading its pictures to leaving for the menu, the garage or
 * a match. enter() takes one of two loading paths, and both end in onLobbyLoaded(), which builds
 * the pop-ups, the challenge list and the controls. Challenges wait in GameData::challengeStack
 * until updateChallengeList() turns them into rows. Loading hangs on m_loadToken and the move into
 * a match on m_prepare, and deleting either object cancels its steps. exit() takes down what an
 * entry built, but the lobby listeners on the GameUI stay, so challenges are still stacked outside
 * the lobby.
 */
#include "game/ui/uistates/lobby/LobbySection.h"

#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Tween.h"
#include "engine/camera/Camera.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/TankStates.h"
#include "game/data/UIData.h"
#include "game/data/UIStates.h"
#include "game/data/achievements/Achievement.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/DBManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/states/RoomState.h"
#include "game/states/States.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/onlineusers/OnlineUser.h"
#include "game/ui/onlineusers/OnlineUsersPopUp.h"
#include "game/ui/uistates/lobby/ChallengeBox.h"
#include "game/ui/uistates/lobby/LobbyLook.h"
#include "game/ui/uistates/lobby/lobbynotification/LobbyNotification.h"
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"
#include "game/ui/waiting/WaitingScreen.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {
// Keys of one list item. The row itself travels under ITEM_THUMBNAIL, where the renderer factory
// and removeRow() look it up.
const QString ITEM_TEXT = QStringLiteral("text");
const QString ITEM_THUMBNAIL = QStringLiteral("thumbnail");
const QString ITEM_INVITATION = QStringLiteral("invitationObject");

// The four buttons of the lobby controls, in their order.
const QStringList& lobbyButtons() {
    static const QStringList names = {Constants::BTN_LOBBY_TO_HOME, Constants::BTN_LOBBY_TO_GARAGE,
                                      Constants::BTN_ADD_OPPONENT, Constants::BTN_ACHIEVEMENTS};
    return names;
}

// The type is checked first because QVariant::value() would answer a wrong type with a
// default-made invitation instead of a failure.
std::optional<kf::NetInvitation> invitationOf(const QVariant& invite) {
    if (invite.metaType() != QMetaType::fromType<kf::NetInvitation>())
        return std::nullopt;
    return invite.value<kf::NetInvitation>();
}

void reportTap(const QString& label) {
    GATracker::trackButtonTaps(GATracker::CAT_LOBBY_SECTION, GATracker::EVENT_BTN_TAP, label);
}

bool clientConnected() {
    // When this hook is set its answer replaces the client's; with neither hook nor client the
    // answer is no.
    if (Root::clientConnected)
        return Root::clientConnected();
    kf::ServerClient* client = Root::sfx();
    return client && client->isConnected();
}
} // namespace

LobbySection::LobbySection(UIManager* ui, QObject* parent) : QObject(parent), m_ui(ui) {
    OnlineUsersPopUp::registerPopUp();
    WaitingScreen::registerPopUps();
}

// The listeners outlive exit(), so they have to be taken off here, from the GameUI they were
// really added to.
LobbySection::~LobbySection() {
    if (m_wiredUI)
        m_wiredUI->removeListenersOwnedBy(this);
}

GameUI* LobbySection::gameUI() const {
    return m_ui ? m_ui->gameUI() : nullptr;
}

// Passes over controls that have been deleted or disposed in the meantime, so callers can animate
// the result without checks of their own.
QList<kf::DisplayObject*> LobbySection::controls() const {
    QList<kf::DisplayObject*> out;
    for (const QPointer<kf::DisplayObject>& c : m_controls)
        if (c && !c->isDisposed())
            out << c.data();
    return out;
}

QList<ChallengeBox*> LobbySection::challengeRows() const {
    QList<ChallengeBox*> out;
    for (const QPointer<ChallengeBox>& r : m_rows)
        if (r && !r->isDisposed())
            out << r.data();
    return out;
}

void LobbySection::update(double) {
    // The player's tank plays its states (the spawn after a match ends in idle).
    if (GameUI* ui = gameUI(); ui && !ui->playerTank->tankStates().current.isEmpty())
        ui->playerTank->updateTank();
}

// --- entering

void LobbySection::enter() {
    // Numbers the entry, and exit() counts up as well, so that a late callback can tell whether it
    // still belongs to the present stay.
    ++m_entry;
    // Coming from a match takes the long way: the map's pictures are loaded again and the map is
    // shown anew before the lobby is built.
    m_reinitUI = m_ui && m_ui->uiMachine().previous == UIStates::GAME_STATE;
    m_loaded = false;
    m_passingBy = false;
    m_leaving = false;
    m_acceptPending = false;
    Root* root = Root::root();
    if (!m_reinitUI) {
        if (root)
            root->resumeUpdate();
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP);
        PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
        startLobbyLoad(0, 1);
        // On this path the map already stands, so events are heard while loading goes on. After a
        // match the listeners wait for afterMatchSteps(), when showUIMap() has run.
        setListeners();
    } else {
        PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                                {{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
        PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
        // The match released the map's pictures: they come back first, the lobby's after them.
        delete m_loadToken;
        // The context object of the connection below: deleting it disconnects the lambda, which is
        // how startLobbyLoad() and exit() end this stage.
        m_loadToken = new QObject(this);
        kf::AssetManager* shared = Root::assets();
        if (shared) {
            connect(shared, &kf::AssetManager::progress, m_loadToken, [this](double ratio) {
                // The map's pictures take the first half of the bar. The cap keeps this stage just
                // under it: a ratio of 1 shows 0.4995, and the lobby's load goes on from 0.5.
                if (auto* loader =
                        qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)))
                    loader->setProgress(std::min(ratio, 0.999) * 0.5);
                if (ratio >= 1)
                    startLobbyLoad(0.5, 0.5);
            });
            shared->enqueue(MAP_FOLDER);
            shared->loadQueue();
        } else {
            startLobbyLoad(0.5, 0.5);
        }
    }
    GameData::CURRENT_MATCH_TYPE = qint32(Constants::MATCH_COINS);
    GATracker::trackPageView(GATracker::VIEW_LOBBY_SECTION);
}

// Loads the lobby's pictures into a fresh store and reports progress in the part of the bar from
// `from` to `from + span`. With 0.5 and 0.5 a ratio of 0.4 shows as 0.7. Any earlier load is
// dropped first, together with its store.
void LobbySection::startLobbyLoad(double from, double span) {
    delete m_loadToken;
    m_loadToken = new QObject(this);
    if (m_store)
        m_store->dispose();
    m_store = std::make_unique<kf::AssetManager>(Root::root() ? Root::root()->scaleFactor() : 1.0);
    // Rows and list pictures fetch from this shared pointer, so it has to be set before the list
    // is built. It does not own the store, and exit() clears it.
    lobbyAssets = m_store.get();
    connect(m_store.get(), &kf::AssetManager::progress, m_loadToken, [this, from, span](double ratio) {
        if (auto* loader =
                qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)))
            loader->setProgress(from + ratio * span);
        if (ratio >= 1) {
            // Disconnects before building, so a further progress signal cannot build the lobby a
            // second time.
            delete m_loadToken;
            onLobbyLoaded();
        }
    });
    m_store->enqueue(LOBBY_FOLDER);
    m_store->loadQueue();
}

void LobbySection::setListeners() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    // After the map has been replaced the GameUI is another object; the old one must stop calling
    // this section.
    if (m_wiredUI && m_wiredUI != ui)
        m_wiredUI->removeListenersOwnedBy(this);
    m_wiredUI = ui;
    ui->addEventListener(CustomSFXEvent::USER_ONLINE_ADDED, this, &LobbySection::onUserOnlineAdded);
    ui->addEventListener(CustomSFXEvent::USER_UPDATED, this, &LobbySection::onUserUpdated);
    ui->addEventListener(CustomSFXEvent::USER_LEFT, this, &LobbySection::onUserLeft);
    ui->addEventListener(CustomSFXEvent::CHALLENGE_RECIEVED, this, &LobbySection::onChallengeReceived);
    ui->addEventListener(CustomSFXEvent::OPP_CHALLENGE_ACCEPTED, this, &LobbySection::onOppChallengeAccepted);
    ui->addEventListener(CustomSFXEvent::OPP_CHALLENGE_REJECTED, this, &LobbySection::onOppChallengeRejected);
    ui->addEventListener(CustomSFXEvent::ENTER_WAITING_IN_LOBBY, this, &LobbySection::onEnterWaiting);
    ui->addEventListener(CustomSFXEvent::EXIT_WAITING_IN_LOBBY, this, &LobbySection::onExitWaiting);
    ui->addEventListener(CustomSFXEvent::PREPARE_FOR_FIGHT, this, &LobbySection::onPrepareForFight);
}

void LobbySection::onLobbyLoaded() {
    // The order matters: afterMatchSteps() brings the map back, and everyEntrySteps() puts its
    // parts on that map's buttons layer.
    if (m_reinitUI)
        afterMatchSteps();
    everyEntrySteps();
}

// Puts the scene in order after a match: leaves the room, shows the map, spawns the player's tank
// at the lobby spot and sends the opponent's tank away. The controls are not shown here but by
// opponentLeftStep(), once that tank has gone.
void LobbySection::afterMatchSteps() {
    Root* root = Root::root();
    if (root)
        if (auto* room = dynamic_cast<RoomState*>(root->connectionState().getState(States::ROOM_STATE)))
            room->exitGame();
    if (m_ui)
        m_ui->showUIMap(true);
    // Fetched only after showUIMap(), so the steps below work on the map that is now in place.
    GameUI* ui = gameUI();
    if (!ui)
        return;
    if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
        options->setPositionTo(UIStates::LOBBY_SECTION_STATE);
    Tank* tank = ui->playerTank;
    tank->tankStates().setState(TankStates::SPAWN_STATE);
    tank->setPosition(LOBBY_SPOT.x(), LOBBY_SPOT.y());
    tank->appear();
    if (root)
        root->resumeUpdate();
    setListeners();
    // The display tank, hidden since the rebuild, leaves the way an opponent would; the controls
    // come in when it is gone, 1.5 s after the load.
    Tank* dummy = ui->dummyTank;
    // The path begins at the tank's present place, so it leaves without a jump.
    kf::CurveTween* out = kf::Juggler::main().curveTween(
        dummy, kf::CurvePath::from(QPointF(dummy->x(), dummy->y()), UIData::dummyPosToStart), DUMMY_OUT, ui);
    out->delay(DUMMY_OUT_DELAY);
    out->onComplete([this] {
        opponentLeftStep();
        // everyEntrySteps() runs right after this method, long before the tween ends, so
        // m_passingBy is settled by now. If the connection was lost during the match, the player
        // is sent home at this point.
        if (m_passingBy)
            driveHome();
    });
    // Only returns from a match count. With an interval of 3 and a counter at 0, three returns
    // raise it to 3, and the fourth shows the pop-up and starts again from 0.
    if (GameData::rateAppCounter >= Constants::RATE_POPUP_INTERVAL) {
        GameData::rateAppCounter = 0;
        ui->showRatePopUp();
    } else {
        ++GameData::rateAppCounter;
    }
}

// Builds what each entry needs, whichever way it came. The controls are hidden first and m_loaded
// is set after the list exists, since onChallengeReceived() takes it as leave to add rows. Taps
// are wired last.
void LobbySection::everyEntrySteps() {
    GameUI* ui = gameUI();
    if (!ui) {
        log(this, "no menu map for the lobby");
        return;
    }
    ButtonsLayer* layer = ui->buttonsLayer();
    PopUpManager::initPopUp(
        PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER,
        {{QStringLiteral("am"), QVariant::fromValue(static_cast<QObject*>(Root::assets()))},
         {QStringLiteral("gameCat"), ModeSelectionBox::MULTIPLAYER}});
    PopUpManager::initPopUp(PopUps::ONLINE_USERS_SCREEN);
    if (kf::Button* achievements = layer->getButton(Constants::BTN_ACHIEVEMENTS))
        achievements->setEnabled(true);

    initChallengeList();
    // Challenges that came before the list existed are still on the stack and become rows here.
    updateChallengeList();

    m_message = new LobbyNotification;
    m_message->setPosition(MESSAGE_AT.x(), MESSAGE_AT.y());
    layer->addChild(m_message);
    // The welcome text stands until onExtensionResponse() has a friend's achievement to put in its
    // place.
    m_message->setMessage(LobbyNotification::WELCOME_MSG);
    m_message->getFriendsAchievementsData();
    if (kf::ServerClient* client = Root::sfx())
        client->addEventListener(kf::NetEvent::EXTENSION_RESPONSE, this, &LobbySection::onExtensionResponse);

    m_controls.clear();
    for (const QString& name : lobbyButtons())
        m_controls << layer->getButton(name);
    // The picker was made by initChallengeList() above, so that call has to come before this one.
    m_controls << m_picker.data();

    buildGarageTimeline();
    for (kf::DisplayObject* c : controls()) {
        // A pop-out left over from the last exit could still be running on these buttons and would
        // work against the values set here. From scale 0 and alpha 0, showControls() can then pop
        // them in.
        kf::Juggler::main().removeTweens(c);
        c->setAlpha(0);
        c->setScale(0);
        c->setVisible(false);
    }
    m_loaded = true;

    // Back from a match without a connection there is nothing to do in the lobby: the controls
    // stay hidden, taps stay unwired, and the drive home starts when the opponent's tank has left.
    if (m_reinitUI && !clientConnected()) {
        m_passingBy = true;
        log("Lobby Section bypassing");
        return;
    }
    // After a match the controls are not shown here, because they wait for the opponent's tank to
    // leave.
    if (!m_reinitUI) {
        log("Lobby Section entered");
        if (OptionsFan* options = layer->gameOptions())
            options->setPositionTo(UIStates::LOBBY_SECTION_STATE);
        showControls();
    }
    layer->enableLayer();
    AchievementsManager::checkAchievementsStack();
    wireTaps();
}

void LobbySection::wireTaps() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    // Remembered so that unwireTaps() takes the listeners off this very object, even if gameUI()
    // answers with another one by then.
    m_tapsUI = ui;
    ui->addEventListener(kf::Button::TRIGGERED, this, &LobbySection::onTriggered);
    ui->addEventListener(CustomSFXEvent::CONNECTION_LOST, this, &LobbySection::onConnectionLost);
}

void LobbySection::unwireTaps() {
    if (GameUI* ui = m_tapsUI) {
        ui->removeEventListener(kf::Button::TRIGGERED, this, &LobbySection::onTriggered);
        ui->removeEventListener(CustomSFXEvent::CONNECTION_LOST, this, &LobbySection::onConnectionLost);
    }
    m_tapsUI = nullptr;
}

// Prepares the trip to the garage but leaves it paused; the garage button plays it. The tank fades
// out, moves while it cannot be seen, and fades in at the last point of the garage path. Only then
// does the UI change to the garage, so nothing after the tap has to wait or poll.
void LobbySection::buildGarageTimeline() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    Tank* tank = ui->playerTank;
    delete m_garageTimeline;
    auto* line = new kf::Timeline(ui);
    const QPointF garage = UIData::startToGarage.last();
    // The start options and controls leave when the first fade begins, not while the timeline is
    // being built.
    line->append(kf::Pop::makeFade(tank, 0, GARAGE_FADE)->onStart([this] { exitStartStep(); }));
    auto* move = new kf::Tween(tank, GARAGE_MOVE);
    move->animate("x", garage.x())->animate("y", garage.y());
    line->append(move);
    line->append(kf::Pop::makeFade(tank, 1, GARAGE_FADE));
    line->onComplete([this] {
        if (m_ui)
            m_ui->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
    });
    kf::Juggler::main().add(line, ui);
    line->pause();
    m_garageTimeline = line;
}

// --- the controls

void LobbySection::showControls() {
    for (kf::DisplayObject* c : controls()) {
        kf::Juggler::main().removeTweens(c);
        kf::Pop::in(c, CONTROLS_POP);
    }
}

// Pops the controls out. With emptyListAfter the list is also forgotten, but only when the first
// control's tween has ended, because the tweens still need the objects until then.
void LobbySection::hideControls(bool emptyListAfter) {
    // exit() raises the number before calling here. If entry 1 ends, 2 is kept; a quick return
    // makes it 3, and the late callback then leaves the new list alone.
    const quint64 entry = m_entry;
    const QList<kf::DisplayObject*> list = controls();
    for (int i = 0; i < list.size(); ++i) {
        kf::Juggler::main().removeTweens(list[i]);
        kf::Tween* t = kf::Pop::out(list[i], CONTROLS_POP);
        if (emptyListAfter && i == 0)
            t->onComplete([this, entry] {
                // Only the list of the entry this exit belongs to.
                if (m_entry == entry)
                    m_controls.clear();
            });
    }
    // With no control left there is no tween to carry the callback, so the list is emptied at
    // once.
    if (emptyListAfter && list.isEmpty())
        m_controls.clear();
}

// The list mixes buttons and the picker, which have no common setEnabled() used here, hence the
// casts.
void LobbySection::setControlsEnabled(bool enabled) {
    for (kf::DisplayObject* c : controls()) {
        if (auto* b = qobject_cast<kf::Button*>(c))
            b->setEnabled(enabled);
        else if (auto* p = qobject_cast<kf::PickerList*>(c))
            p->setEnabled(enabled);
    }
}

// First step of both ways out by tank, to the menu and to the garage; each calls it when its
// animation starts.
void LobbySection::exitStartStep() {
    if (GameUI* ui = gameUI())
        if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
            options->hide();
    hideControls();
}

// Ends the opponent's part on the map: its tank is hidden, its updates are stopped, and the
// options and controls come back.
void LobbySection::opponentLeftStep() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    ui->dummyTank->setVisible(false);
    if (m_ui)
        m_ui->setStopDummyUpdate(true);
    if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
        options->show();
    showControls();
}

// Drives the player's tank to the start and changes to the menu only on arrival. m_leaving is set
// at once, so that taps and a lost connection on the way do not start a second departure.
void LobbySection::driveHome() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    m_leaving = true;
    ui->buttonsLayer()->disableLayer();
    Tank* tank = ui->playerTank;
    // A drive still running would pull the same tank along another path.
    if (m_drive)
        kf::Juggler::main().remove(m_drive);
    m_drive = kf::Juggler::main().curveTween(
        tank, kf::CurvePath::from(QPointF(tank->x(), tank->y()), UIData::lobbyToStart), HOME_DRIVE, ui);
    m_drive->onStart([this] { exitStartStep(); });
    m_drive->onComplete([this] {
        if (m_ui)
            m_ui->uiMachine().setState(UIStates::MENU_SECTION_STATE);
    });
}

// --- taps

void LobbySection::onTriggered(kf::Event& event) {
    // The listener sits on the GameUI, so the target is the button that was tapped, and its name
    // decides what happens.
    const auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    GameUI* ui = gameUI();
    if (!target || !ui || m_leaving)
        return;
    const QString& name = target->name();
    ButtonsLayer* layer = ui->buttonsLayer();
    if (name == Constants::BTN_LOBBY_TO_HOME) {
        driveHome();
    } else if (name == Constants::BTN_LOBBY_TO_GARAGE) {
        m_leaving = true;
        if (m_garageTimeline)
            m_garageTimeline->playFromStart();
        kf::DisplayObject* target = ui->dummyCamera;
        target->setPosition(GARAGE_CAMERA_FROM.x(), GARAGE_CAMERA_FROM.y());
        if (m_ui && m_ui->uiCamera())
            m_ui->uiCamera()->setFocusTarget(target);
        const QPointF to = UIData::startToGarage.last() + GARAGE_CAMERA_OFFSET;
        kf::Juggler::main().tween(target, GARAGE_MOVE, ui)->animate("x", to.x())->animate("y", to.y());
        layer->disableLayer();
    } else if (name == Constants::BTN_ADD_OPPONENT) {
        reportTap(QStringLiteral("ADD_OPPONENT_BTN"));
        PopUpManager::showPopUp(PopUps::ONLINE_USERS_SCREEN);
    } else if (name == Constants::BTN_ACHIEVEMENTS) {
        PopUpManager::initPopUp(PopUps::ACHIEVEMENTS_POPUP);
        PopUpManager::showPopUp(PopUps::ACHIEVEMENTS_POPUP);
    }
}

void LobbySection::onConnectionLost(kf::Event&) {
    // Cancelled before the leaving check, so that a match being prepared is stopped even when the
    // drive home is already under way.
    cancelPrepare();
    if (!m_leaving)
        driveHome();
}

// --- the lobby events

void LobbySection::onUserOnlineAdded(CustomSFXEvent& event) {
    // The cast gives null when the pop-up does not exist, and the event is then dropped; the two
    // handlers below work the same way.
    if (auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN)))
        list->addOnlineUser(event.newUser);
}

void LobbySection::onUserUpdated(CustomSFXEvent& event) {
    if (auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN)))
        list->updateOnlineUser(event.updatedUser);
}

void LobbySection::onUserLeft(CustomSFXEvent& event) {
    if (auto* list = qobject_cast<OnlineUsersPopUp*>(PopUpManager::popUp(PopUps::ONLINE_USERS_SCREEN)))
        list->removeOnlineUser(event.leftUser);
}

// Lets a challenge through only if it names a known match type, an existing map and a room,
// because acceptChallenge() later uses all three without checking. With totalMaps at 5, maps 0 and
// 6 are refused.
bool LobbySection::isShowableChallenge(const QVariant& invite) {
    const std::optional<kf::NetInvitation> inv = invitationOf(invite);
    if (!inv) {
        log("LobbySection", "a challenge that is no invitation is dropped");
        return false;
    }
    bool typeOk = false, mapOk = false;
    // The flags tell a missing value from a sent one, so the defaults alone never decide.
    const quint8 type = inv->params.getByte(Constants::CHALLENGE_MATCH_TYPE, 255, &typeOk);
    const quint8 map = inv->params.getByte(Constants::CHALLENGE_MAP_NUM, 0, &mapOk);
    const bool knownType = typeOk && (type == Constants::MATCH_COINS || type == Constants::MATCH_TROPHY ||
                                      type == Constants::MATCH_ONE_ON_ONE);
    const bool knownMap = mapOk && map >= 1 && map <= GameData::totalMaps;
    if (!knownType || !knownMap || inv->params.getUtf(Constants::CHALLENGE_ROOM_NAME).isEmpty()) {
        log("LobbySection", "a challenge of an unknown match type or map is dropped", inv->id, int(type),
            int(map));
        return false;
    }
    return true;
}

bool LobbySection::isListed(int invitationId) const {
    for (ChallengeBox* r : challengeRows())
        if (r->invitation().id == invitationId)
            return true;
    return false;
}

void LobbySection::onChallengeReceived(CustomSFXEvent& event) {
    if (!isShowableChallenge(event.invite))
        return;
    // In the menu the menu section keeps the challenges.
    if (m_ui && m_ui->uiMachine().current == UIStates::MENU_SECTION_STATE)
        return;
    // Can be dereferenced without a test, since isShowableChallenge() has already refused anything
    // that holds no invitation.
    const kf::NetInvitation inv = *invitationOf(event.invite);
    log("LobbySection", "Challenge Recieved : Id", inv.id, inv.inviter.name,
        inv.params.getUtf(Constants::CHALLENGE_ROOM_NAME));
    // A pending challenge is either on the stack or already a row, so its id is looked for in both
    // places before it is added.
    for (const QVariant& stacked : std::as_const(GameData::challengeStack))
        if (const auto s = invitationOf(stacked); s && s->id == inv.id)
            return;
    if (isListed(inv.id))
        return;
    GameData::challengeStack.append(event.invite);
    // While the lobby is loading, or another state is current, the challenge stays on the stack
    // and everyEntrySteps() lists it later.
    if (m_ui && m_ui->uiMachine().current == UIStates::LOBBY_SECTION_STATE && m_loaded)
        updateChallengeList();
}

void LobbySection::onEnterWaiting(CustomSFXEvent&) {
    setControlsEnabled(false);
    // The pop-up is set up first because the time-out listener belongs on that very object.
    PopUpManager::initPopUp(PopUps::WAITING_SCREEN);
    if (PopUp* waiting = PopUpManager::popUp(PopUps::WAITING_SCREEN)) {
        waiting->addEventListener(WaitingScreen::WAIT_TIMED_OUT, this, &LobbySection::onWaitTimedOut);
        PopUpManager::showPopUp(PopUps::WAITING_SCREEN);
    }
}

// Frees the controls whatever the answer was; the waiting screen gets the result only if it
// exists.
void LobbySection::onExitWaiting(CustomSFXEvent& event) {
    setControlsEnabled(true);
    if (auto* waiting = qobject_cast<WaitingScreen*>(PopUpManager::popUp(PopUps::WAITING_SCREEN)))
        waiting->setChallengeResult(event.challengeResult);
}

void LobbySection::onWaitTimedOut(kf::Event&) {
    // No answer came: the challenger leaves its match room as after a refusal.
    GameData::oppUser = QVariant();
    setControlsEnabled(true);
    // Goes back to the server's lobby only from a match room, so a player who is already there
    // does not join it again.
    if (kf::ServerClient* client = Root::sfx(); client && client->lastJoinedRoom().isGame)
        client->joinRoom(Constants::SERVER_LOBBY);
}

void LobbySection::onOppChallengeAccepted(CustomSFXEvent& event) {
    // Stored before the state changes, because onPrepareForFight() gives up without a readable
    // opponent.
    GameData::oppUser = event.inviteeUser;
    if (Root* root = Root::root()) {
        if (NotificationManager* n = root->notificationManager())
            n->connectionBubble(BubbleNotifications::CHALLENGE_ACCEPTED);
        root->connectionState().setState(States::ROOM_STATE);
    }
}

void LobbySection::onOppChallengeRejected(CustomSFXEvent&) {
    GameData::oppUser = QVariant();
}

// The common way into a match for the player who challenged and the one who accepted; either has
// stored the opponent in GameData::oppUser by now. The opponent's tank is dressed from that record
// and driven in, the music changes on its arrival, and the match state follows after a pause.
void LobbySection::onPrepareForFight(CustomSFXEvent&) {
    GameUI* ui = gameUI();
    const std::optional<OnlineUser> opponent = OnlineUser::read(GameData::oppUser);
    if (!opponent) {
        qCritical().noquote() << QStringLiteral("[LobbySection] ") + PREPARE_ERROR;
        return;
    }
    if (!ui)
        return;
    if (m_acceptPending) {
        // The challenge accepted here has been joined: it counts now.
        m_acceptPending = false;
        // The join succeeded, so its error listener has done its work and must not react to a
        // later join.
        if (kf::ServerClient* client = Root::sfx())
            client->removeEventListener(kf::NetEvent::ROOM_JOIN_ERROR, this, &LobbySection::onRoomJoinError);
        if (UserProfile* profile = GameData::playerProfile.get()) {
            profile->setAchID_4(profile->achID_4() + 1);
            AchievementsManager::trackAchievements(4, profile->achID_4());
        }
        DBManager::saveProfileToServer();
    }
    if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
        options->hide();
    hideControls();

    Tank* dummy = ui->dummyTank;
    dummy->primaryWeaponID = opponent->primaryWeapon;
    dummy->setTankType(opponent->tankType);
    dummy->setTankGlowType(Tank::DUMMY);
    dummy->setVisible(true);
    dummy->setAlpha(1);
    // Turns on again the updates that opponentLeftStep() or cancelPrepare() had stopped.
    if (m_ui)
        m_ui->setStopDummyUpdate(false);

    // Owner of the drive-in and of the pause after it. Deleting an earlier one keeps two
    // preparations from running side by side.
    delete m_prepare;
    m_prepare = new QObject(this);
    m_musicStopped = false;
    kf::CurveTween* in = kf::Juggler::main().curveTween(
        dummy, kf::CurvePath::from(QPointF(dummy->x(), dummy->y()), UIData::dummyStartToPos), DUMMY_IN,
        m_prepare);
    in->onComplete([this] {
        SoundsManager::stopSound();
        SoundsManager::playGameSound(GAME_MUSIC_DELAY);
        // Tells cancelPrepare() that the menu music has to be started again; before the arrival it
        // is still playing.
        m_musicStopped = true;
        kf::Juggler::main().delayedCall(
            GAME_AFTER_ARRIVAL,
            [this] {
                // The connection is asked for once more at the end of the pause. Without it the
                // preparation is undone and the match state is not entered.
                if (!clientConnected()) {
                    cancelPrepare();
                    return;
                }
                delete m_prepare;
                if (m_ui)
                    m_ui->uiMachine().setState(UIStates::GAME_STATE);
            },
            m_prepare);
    });
}

// Takes back what onPrepareForFight() has done so far: the pending steps, the opponent's tank and,
// if it was already changed, the music. Does nothing when no match is being prepared.
void LobbySection::cancelPrepare() {
    if (!m_prepare)
        return;
    log(this, "the move into the match is cancelled: no connection");
    delete m_prepare;
    if (GameUI* ui = gameUI())
        ui->dummyTank->setVisible(false);
    if (m_ui)
        m_ui->setStopDummyUpdate(true);
    if (m_musicStopped)
        SoundsManager::playMenuSound();
    m_musicStopped = false;
}

void LobbySection::onRoomJoinError(kf::Event&) {
    // Serves a single join attempt, so it takes itself off before anything else.
    if (kf::ServerClient* client = Root::sfx())
        client->removeEventListener(kf::NetEvent::ROOM_JOIN_ERROR, this, &LobbySection::onRoomJoinError);
    if (!m_acceptPending)
        return;
    // The accepted challenge's room could not be joined: the lobby takes taps again.
    m_acceptPending = false;
    GameData::oppUser = QVariant();
    if (GameUI* ui = gameUI())
        ui->buttonsLayer()->enableLayer();
}

// --- the message line

std::optional<std::pair<int, QString>> LobbySection::friendAchievement(const kf::proto::DataObject& answer,
                                                                       double random) {
    // Only the first record of each array is read: one friend's values and that friend's name.
    const QVector<kf::proto::DataObject> values = answer.getObjectArray(QStringLiteral("pach"));
    const QVector<kf::proto::DataObject> names = answer.getObjectArray(QStringLiteral("pachName"));
    if (values.isEmpty() || names.isEmpty()) {
        log("Lobby Section : Extension Response", "Getting no data about friend's achievements !!");
        return std::nullopt;
    }
    QList<int> candidates;
    // An achievement qualifies when its value has reached the first milestone. Entries without a
    // value, without a known achievement or without a numeric milestone are passed over.
    for (int k = 0; k < 10; ++k) {
        bool ok = false;
        const qint32 value =
            values.first().getInt(QStringLiteral("achievement_id_") + QString::number(k), 0, &ok);
        const Achievement* a = AchievementsManager::getAchievement(k);
        if (!ok || !a || a->mileStones.isEmpty())
            continue;
        bool milestoneOk = false;
        const int first = a->mileStones.first().toInt(&milestoneOk);
        if (milestoneOk && value >= first)
            candidates << k;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // A value that is not finite counts as 0, the rest is held to 0 to 1. With four candidates 0.6
    // picks index 2, and 1.0 would give 4, one past the end, so the second clamp makes it 3.
    const double r = std::isfinite(random) ? std::clamp(random, 0.0, 1.0) : 0.0;
    const int index = std::clamp(int(std::floor(r * candidates.size())), 0, int(candidates.size()) - 1);
    return std::make_pair(candidates[index], names.first().getUtf(QStringLiteral("display_name")));
}

void LobbySection::onExtensionResponse(kf::Event& event) {
    const auto* n = dynamic_cast<const kf::NetEvent*>(&event);
    if (!n || n->command != Constants::EXT_DATABASE_RESPONSE || !m_message)
        return;
    bool ok = false;
    // The kind of database answer is read under the PLAYER_ID key; answers of another kind, or
    // without the key, are left to others.
    if (n->params.getInt(Constants::PLAYER_ID, -1, &ok) != Constants::EXT_DATABASE_GET_FRIEND_ACHIEVEMENT ||
        !ok)
        return;
    // A function set in `random` replaces the generator, which makes the pick predictable.
    const double r = random ? random() : QRandomGenerator::global()->generateDouble();
    if (const auto pick = friendAchievement(n->params, r))
        m_message->setAchievementMessage(pick->first, pick->second);
    else
        m_message->setMessage(LobbyNotification::WELCOME_MSG);
}

// --- the challenge list

void LobbySection::initChallengeList() {
    GameUI* ui = gameUI();
    if (!ui)
        return;
    ButtonsLayer* layer = ui->buttonsLayer();
    m_picker = new kf::PickerList(LobbyLook::texture(Root::assets(), QStringLiteral("Notification_btn")),
                                  LIST_WIDTH, LIST_HEIGHT);
    m_picker->setName(Constants::BTN_CHALLENGE_NOTIFY);
    m_picker->setPosition(PICKER_AT.x(), PICKER_AT.y());
    kf::Image* bg = LobbyLook::image(lobbyAssets, QStringLiteral("Bg_3"));
    bg->setAlpha(0.8);
    m_picker->setBackground(bg);
    // Centres the list on its background: a picture 900 wide around a list 700 wide leaves 100 on
    // each side.
    m_picker->setListPosition((bg->size().width() - LIST_WIDTH) / 2, (bg->size().height() - LIST_HEIGHT) / 2);
    m_picker->list()->setPadding(LIST_TOP_MARGIN, 0, 0, 0);
    m_picker->list()->setGap(6);
    m_picker->list()->setEstimatedItemHeight(150);
    // Hands out the row that updateChallengeList() has already made instead of making a new one,
    // so its countdown and listeners are kept when it comes into view.
    m_picker->list()->setRendererFactory([](const QVariant& item, int) -> kf::DisplayObject* {
        return qobject_cast<ChallengeBox*>(item.toMap().value(ITEM_THUMBNAIL).value<QObject*>());
    });
    m_noChallenges = LobbyLook::text(658, 170, NO_CHALLENGES, 24, Qt::AlignHCenter, true);
    m_noChallenges->setPosition(106, 164);
    m_noChallenges->setVisible(false);
    m_picker->calloutContent()->addChild(m_noChallenges);
    m_picker->addEventListener(kf::PickerList::OPEN, this, &LobbySection::onPickerOpen);
    layer->addChild(m_picker);

    // Lies on the layer beside the picker and is not among m_controls, so the pop-in and pop-out
    // do not touch it and exit() disposes it separately.
    m_badge = new NotifyIcon;
    m_badge->placeAt(PICKER_AT.x() + BADGE_OFFSET.x(), PICKER_AT.y() + BADGE_OFFSET.y());
    layer->addChild(m_badge);
}

// Turns each stacked challenge into a row and then empties the stack. That emptying is what keeps
// a later call from listing the same challenge twice; rows from earlier calls stay.
void LobbySection::updateChallengeList() {
    if (!m_picker)
        return;
    for (const QVariant& invite : std::as_const(GameData::challengeStack)) {
        auto* row = new ChallengeBox(invite, m_picker);
        row->addEventListener(kf::Button::TRIGGERED, this, &LobbySection::onRowTriggered);
        row->addEventListener(CustomSFXEvent::CHALLENGE_TIME_UP, this, &LobbySection::onChallengeTimeUp);
        m_rows << row;
        const std::optional<kf::NetInvitation> inv = invitationOf(invite);
        m_picker->list()->addItem(
            QVariantMap{{ITEM_TEXT, inv ? inv->inviter.name : QString()},
                        {ITEM_THUMBNAIL, QVariant::fromValue(static_cast<QObject*>(row))},
                        {ITEM_INVITATION, invite}});
    }
    log("LobbySection", "Challenge List updated", GameData::challengeStack.size());
    GameData::challengeStack.clear();
    // Counts the rows that are still alive, old and new, not just those added now.
    if (m_badge)
        m_badge->show(quint32(challengeRows().size()));
}

void LobbySection::onPickerOpen(kf::Event&) {
    reportTap(QStringLiteral("CHALLENGE_BTN"));
    if (m_badge)
        m_badge->hide();
    // Settled anew at each opening, from the rows that are left at that moment.
    if (m_noChallenges)
        m_noChallenges->setVisible(challengeRows().isEmpty());
}

// Takes the item out of the list before disposing the row, so that the list is not left with an
// item that points to a disposed row. The item is found by the row's own pointer.
void LobbySection::removeRow(ChallengeBox* row) {
    if (m_picker) {
        kf::ScrollList* list = m_picker->list();
        for (int i = 0; i < list->numItems(); ++i)
            if (list->itemAt(i).toMap().value(ITEM_THUMBNAIL).value<QObject*>() == row) {
                list->removeItemAt(i);
                break;
            }
    }
    m_rows.removeAll(row);
    row->dispose();
}

void LobbySection::onRowTriggered(kf::Event& event) {
    const auto* target = dynamic_cast<kf::DisplayObject*>(event.target());
    // The listener sits on the row, so currentTarget is the row while target is the button inside
    // it. A release during a scroll is not taken as an answer.
    auto* row = qobject_cast<ChallengeBox*>(dynamic_cast<QObject*>(event.currentTarget()));
    if (!target || !row || (m_picker && m_picker->list()->isTouchScrolling()))
        return;
    if (target->name() == ChallengeBox::ACCEPT_BUTTON)
        acceptChallenge(row);
    else if (target->name() == ChallengeBox::DECLINE_BUTTON)
        declineChallenge(row);
}

void LobbySection::acceptChallenge(ChallengeBox* row) {
    // A copy, because removeRow() disposes the row before the last steps are done.
    const kf::NetInvitation inv = row->invitation();
    GameData::CURRENT_MATCH_TYPE = inv.params.getByte(Constants::CHALLENGE_MATCH_TYPE);
    GameData::currentMapNumber = inv.params.getByte(Constants::CHALLENGE_MAP_NUM);
    kf::ServerClient* client = Root::sfx();
    // The second argument is the answer: 0 here for yes, 1 in declineChallenge() for no.
    if (client)
        client->replyToInvitation(inv.id, 0);
    GameData::oppUser = QVariant::fromValue(inv.inviter);
    const QString room = inv.params.getUtf(Constants::CHALLENGE_ROOM_NAME);
    removeRow(row);
    // Flag and error listener are in place before joinRoom(), so that even an immediate failure is
    // dealt with. Success shows itself when onPrepareForFight() runs.
    m_acceptPending = true;
    if (client) {
        client->addEventListener(kf::NetEvent::ROOM_JOIN_ERROR, this, &LobbySection::onRoomJoinError);
        client->joinRoom(room);
    }
    // Keeps the player from tapping elsewhere during the join; onRoomJoinError() turns the layer
    // on again.
    if (GameUI* ui = gameUI())
        ui->buttonsLayer()->disableLayer();
    if (m_picker)
        m_picker->closeList();
    reportTap(QStringLiteral("CHALLENGE_ACCEPTED_BTN"));
}

void LobbySection::declineChallenge(ChallengeBox* row) {
    // The reply needs the invitation's id from the row, so it goes out before the row is removed.
    if (kf::ServerClient* client = Root::sfx())
        client->replyToInvitation(row->invitation().id, 1);
    GameData::oppUser = QVariant();
    removeRow(row);
    reportTap(QStringLiteral("CHALLENGE_REJECTED_BTN"));
}

void LobbySection::onChallengeTimeUp(kf::Event& event) {
    // The row sends this event itself, so here the target is the row and not a part of it.
    auto* row = qobject_cast<ChallengeBox*>(dynamic_cast<QObject*>(event.target()));
    if (!m_picker || !row)
        return;
    removeRow(row);
    if (m_badge)
        m_badge->show(quint32(challengeRows().size()));
}

// --- leaving

void LobbySection::exit() {
    ++m_entry;
    // A load still under way loses its connection and can no longer build the lobby after the
    // player has left.
    delete m_loadToken;
    GameUI* ui = gameUI();
    if (ui)
        ui->buttonsLayer()->disableLayer();
    for (const QString& id :
         {PopUps::MODE_SELECTION_POPUP_MULTI_PLAYER, PopUps::ONLINE_USERS_SCREEN, PopUps::ACHIEVEMENTS_POPUP})
        PopUpManager::destroyPopUp(id);
    // The rows that never came into the list's view go with the picker too.
    for (const QPointer<ChallengeBox>& r : std::as_const(m_rows))
        if (r)
            r->dispose();
    m_rows.clear();
    // The picker is disposed before hideControls() below, so controls() leaves it out and only the
    // layer's own buttons are popped out.
    for (kf::DisplayObject* o :
         {static_cast<kf::DisplayObject*>(m_picker.data()), static_cast<kf::DisplayObject*>(m_badge.data()),
          static_cast<kf::DisplayObject*>(m_message.data())})
        if (o)
            o->dispose();
    if (ui)
        if (OptionsFan* options = ui->buttonsLayer()->gameOptions())
            options->hide();
    hideControls(true);
    if (kf::ServerClient* client = Root::sfx()) {
        client->removeEventListener(kf::NetEvent::EXTENSION_RESPONSE, this,
                                    &LobbySection::onExtensionResponse);
        client->removeEventListener(kf::NetEvent::ROOM_JOIN_ERROR, this, &LobbySection::onRoomJoinError);
    }
    unwireTaps();
    m_loaded = false;
    m_passingBy = false;
    m_acceptPending = false;
    // Cleared before the store goes, so the shared pointer never names a store that is already
    // disposed.
    lobbyAssets = nullptr;
    if (m_store)
        m_store->dispose();
    m_store.reset();
}
