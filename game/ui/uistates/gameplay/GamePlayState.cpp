/*
 * Runs a networked match from loading to result. enter() resets the shared score data and loads
 * the pictures, and the finished load builds the battlefield, HUD, countdown and camera. The
 * server's start signal starts the countdown, whose end opens the frame updates. Network events
 * then pass a filter for room, sender and value before they change GameData or the battlefield.
 * The end comes in two steps, a decision taken once in endMatch and a result shown once in
 * onGameOver, because some match types must wait for the other device in between. exit() undoes
 * the build, and an entry counter makes delayed calls of an earlier match do nothing.
 */
#include "game/ui/uistates/gameplay/GamePlayState.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/Application.h"
#include "game/core/Root.h"
#include "game/data/BulletData.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/TankProp.h"
#include "game/data/TankStates.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/UIManager.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/gameplay/CountDownScreen.h"
#include "game/ui/uistates/gameplay/GameScreen.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using kf::proto::DataObject;

namespace {
StateMachine* uiMachine() {
    Root* root = Root::root();
    return root && root->uiManager() ? &root->uiManager()->uiMachine() : nullptr;
}

// Null when the pop-up is not up or is of another class, so callers test it before use.
AssetsLoadingPopUp* loader() {
    return qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
}

bool isType(quint32 type) {
    return GameData::CURRENT_MATCH_TYPE == qint32(type);
}

void pauseLoop() {
    if (Root* root = Root::root())
        root->pauseUpdate();
}

qint64 now() {
    return kf::Application::millis();
}

// The codes the opponent's relayed match messages may carry.
const QStringList& matchCodes() {
    // The list is what onExtensionResponse lets through after it has handled the start signal and
    // the positions, which have their own paths.
    static const QStringList codes{"cc",  "tcids", "tc",  "sc",  "fc",  "H",   "tk",   "SPW", "B",
                                   "tmo", "td",    "bdc", "tsc", "thc", "gpp", "godi", "ildg"};
    return codes;
}

// The fastest a tank of the tank table may go, with the speed-up and a margin for the physics.
double maxTankSpeed() {
    double fastest = TankProp::TANK_MAX_SPEED;
    // Table speeds are scaled by 100 to match the other two constants, and a value that is not
    // finite is passed over so that it cannot spoil the maximum. If the fastest came to 400 and
    // the speed-up to 100, the limit would be 625.
    for (const TankData& t : std::as_const(GameData::tankData))
        if (std::isfinite(t.speed))
            fastest = std::max(fastest, t.speed * 100);
    return (fastest + TankProp::tankSpeedUpValue) * 1.25;
}

// The map's own figure for a shield pickup, used as a second upper bound for a reported shield. No
// record, or a negative capacity, counts as 0.
qint32 shieldRecordCapacity() {
    const CollectibleData* record = GameData::mapData.getCollectibleData(Constants::COLLECTIBLE_SHIELD);
    return record ? std::max(record->capacity, 0) : 0;
}
} // namespace

const QStringList& GamePlayState::assetFolders() {
    static const QStringList folders{QStringLiteral("assets/singleplayercontent"),
                                     QStringLiteral("assets/multiplaycontent"), QStringLiteral("assets/maps"),
                                     QStringLiteral("assets/game_effects_layers")};
    return folders;
}

kf::AssetManager* GamePlayState::assets() {
    // The match store comes first as long as one is set; otherwise the root's current store
    // serves.
    if (multiPlayerAssets)
        return multiPlayerAssets;
    return Root::currentAssets();
}

GamePlayState::GamePlayState(QObject* parent) : QObject(parent) {
    gameover::GameOverScreen::registerPopUp();
    // While this state is current its store is the current one.
    Root::playStateAssets = [previous = Root::playStateAssets](const QString& state) -> kf::AssetManager* {
        // Other states are handed to the function installed before this one, so each state can put
        // its own store in front without cutting off the rest.
        if (state == UIStates::GAME_STATE)
            return multiPlayerAssets;
        return previous ? previous(state) : nullptr;
    };
    // The HUD shows and hides the exits of a trophy match through the battlefield's pickups.
    QPointer<GamePlayState> self(this);
    // Both hooks are global and may be called with no match on or after this object is gone, hence
    // the guarded pointer and the test for a battlefield. An index without a pickup gives null
    // from the lookup, which reads as absent.
    HudLinks::hasPickup = [self](quint32 index) {
        return self && self->m_gameScreen && self->m_gameScreen->map &&
               self->m_gameScreen->map->collectibles.value(qint32(index)) != nullptr;
    };
    HudLinks::setPickupVisible = [self](quint32 index, bool visible) {
        if (self && self->m_gameScreen && self->m_gameScreen->map)
            if (Collectible* c = self->m_gameScreen->map->collectibles.value(qint32(index)))
                c->setIsVisible(visible);
    };
}

GamePlayState::~GamePlayState() {
    // Delayed calls go before the listeners: from here on neither the juggler nor an event source
    // may call into this object.
    kf::Juggler::main().removeByOwner(this);
    unwire();
}

GameScreen* GamePlayState::gameScreen() const {
    return m_gameScreen;
}

GameHud* GamePlayState::gameHud() const {
    return m_gameHud;
}

CountDownScreen* GamePlayState::countDownScreen() const {
    return m_countDownScreen;
}

void GamePlayState::enter() {
    StateMachine* machine = uiMachine();
    const QString from = machine ? machine->previous : QString();
    if (from == UIStates::LOBBY_SECTION_STATE)
        log(this, QStringLiteral("Entered from the lobby"));
    else
        log(this, QStringLiteral("Entered from"), from.isEmpty() ? QStringLiteral("no state") : from,
            QStringLiteral("(a match is entered from the lobby)"));
    // Clears the scores and flags of the last match before anything of the new one can look at
    // them.
    resetMatch();

    PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                            QVariantMap{{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
    PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
    if (Root* root = Root::root())
        if (UIManager* ui = root->uiManager())
            ui->hideUIMap();

    // The store of the previous match goes now; textures are shared, so nothing that still shows
    // one of its pictures dangles.
    Root* root = Root::root();
    // The new store is filled with its queue and put in place before the old one is let go, so
    // multiPlayerAssets does not point at the old one in between.
    auto store = std::make_unique<kf::AssetManager>(root ? root->scaleFactor() : 1.0);
    for (const QString& folder : assetFolders() + extraFolders)
        store->enqueue(folder);
    connect(store.get(), &kf::AssetManager::progress, this, &GamePlayState::onProgress);
    multiPlayerAssets = store.get();
    // deleteLater leaves the old store alive until control is back in the event loop, so code
    // still running on the stack can finish with it.
    if (m_store)
        m_store.release()->deleteLater();
    m_store = std::move(store);
    // Set before the load starts, because onProgress ignores reports while it is false and the
    // first one may come from within loadQueue().
    m_loading = true;
    m_store->loadQueue();
}

void GamePlayState::resetMatch() {
    // Delayed calls remember the number they were made under and compare it when they fire;
    // raising it here makes leftovers of an earlier match return at once.
    ++m_entry;

    GameData::totalCoins = 0;
    GameData::myCoins = GameData::oppCoins = 0;
    GameData::myDeaths = GameData::oppDeaths = 0;
    GameData::myClientCoins = GameData::myClientDeaths = 0;
    GameData::currentTrophyRound = 0;
    GameData::myClientTrophyScore = 0;
    GameData::myTrophyScore = GameData::oppTrophyScore = 0;
    GameData::iHaveTrophy = GameData::oppHaveTrophy = false;
    GameData::isGameOver = false;
    GameData::isMatchTimeOver = false;
    GameData::iLeftTheGame = GameData::oppLeftTheGame = false;
    playersHaveJoined = false;
    startGame = false;
    m_badConnectionCounter = 0;
    m_dropped = 0;
    m_built = false;
    m_endDecided = m_resultShown = m_leaving = false;
    m_tmoReceived = m_oppStopped = m_waitingForStop = false;
    m_asleep = false;
    // -1 stands for never: pausePending() then sees no wake-up, since 0 would be a valid clock
    // reading.
    m_sleptAt = m_wokeAt = -1;
    m_lastSleepMs = 0;
    // -1 again means none yet, so the first drop of a match is not measured against the one-second
    // gap.
    m_lastTrophyDrop = -1;
    m_knownTrophyTotal = 0;
    m_bullets.reset();
    m_pauses.reset();

    // A template for dropped trophies: type and size are fixed here, and each accepted drop
    // message fills in the place.
    trophyObject = kf::TmxObject{};
    trophyObject.type = Constants::COLLECTIBLE_TROPHY;
    trophyObject.width = trophyObject.height = GameScreen::TROPHY_SIZE;
}

void GamePlayState::onProgress(double ratio) {
    // A report from a store that has been replaced must not build this match, so the sender has to
    // be the present one.
    if (!m_loading || sender() != m_store.get())
        return;
    if (AssetsLoadingPopUp* popup = loader())
        popup->setProgress(ratio);
    if (ratio < 1)
        return;
    // Cleared before building, so a second report of a full load is ignored.
    m_loading = false;
    log(this, QStringLiteral("Loading completed"));
    loadGameScreen();
}

void GamePlayState::loadGameScreen() {
    // One build per entry. The flag also tells onGameOver that there is a match to show a result
    // for, and it is cleared again if the build fails.
    if (m_built)
        return;
    m_built = true;
    Root* root = Root::root();
    kf::Stage* stage = root ? root->stage() : nullptr;

    // 1. the multiplayer client's events
    if (kf::ServerClient* client = Root::sfx()) {
        // The listeners are registered under this object, so unwire() can remove them together
        // without keeping each one.
        for (const QString& type : {kf::NetEvent::EXTENSION_RESPONSE, kf::NetEvent::ROOM_VARIABLES_UPDATE,
                                    kf::NetEvent::USER_EXIT_ROOM})
            client->addEventListener(
                type, [this](kf::Event& e) { onNetEvent(e); }, this);
    }

    // 2. the world screen
    GameScreen* screen = nullptr;
    // The screen may refuse to be built by throwing a logic_error. Nothing has been added to the
    // root yet, so it is enough to clear the flag and go back to the lobby, where exit() takes off
    // the network listeners.
    try {
        screen = new GameScreen(this);
    } catch (const std::logic_error& error) {
        log(this, QString::fromUtf8(error.what()));
        m_built = false;
        leaveForLobby();
        return;
    }
    m_gameScreen = screen;
    if (root)
        root->addChild(screen);
    screen->showScreen();
    // World and HUD take no touches while the match is being put together; onCountDownComplete()
    // gives the world its touches back.
    screen->setTouchable(false);

    // 3. the HUD
    auto* hud = new GameHud();
    m_gameHud = hud;
    if (root)
        root->addChild(hud);
    hud->setTouchable(false);

    // 4. the countdown overlay, waiting
    auto* countDown = new CountDownScreen;
    m_countDownScreen = countDown;
    countDown->setPosition(kf::Stage::Width / 2.0, kf::Stage::Height / 2.0);
    countDown->addEventListener(CountDownScreen::COMPLETE, this, &GamePlayState::onCountDownEvent);
    if (stage)
        stage->addChild(countDown);

    // 5. the players, with the camera and the HUD handed over between them
    screen->addMyTank();
    m_camera = std::make_unique<kf::Camera>(screen->camContainer, screen->tank, false);
    m_camera->addLayer(QStringLiteral("background"), screen->map, 0);
    m_camera->addLayer(QStringLiteral("character"), screen->tank, 0);
    m_camera->start();
    m_camera->setBoundary(screen->boundary);
    m_camera->setZoom(0.8);
    screen->setCamera(m_camera.get());
    screen->setHud(hud);
    screen->addOpponentTank();
    // The name stored next is the key for the rest of the match: messages, positions and room
    // exits are matched against it.
    const kf::NetUser opponent = MatchRoomLink::fromVariant(GameData::oppUser);
    GameData::oppName = opponent.name;
    hud->updateHud();

    // 6. ready
    MatchRoomLink::setReadyFlag(true);

    // 7. sleep and wake, and the app-wide events
    kf::Application* app = kf::Application::instance();
    app->addEventListener(
        QString::fromLatin1(kf::Application::ActivateEvent), [this](kf::Event& e) { onAppEvent(e); }, this);
    app->addEventListener(
        QString::fromLatin1(kf::Application::DeactivateEvent), [this](kf::Event& e) { onAppEvent(e); }, this);
    if (root)
        for (const QString& type :
             {GamePlayEvent::OPPONENT_LEFT, GamePlayEvent::I_LEFT_THE_GAME, GamePlayEvent::GAME_OVER})
            root->addEventListener(
                type, [this](kf::Event& e) { onRootEvent(e); }, this);
    // Records that the root and the application hold listeners, so unwire() touches them only
    // after this point.
    m_wired = true;

    // 8.
    Utils::runGC();

    // The wait for "C" is bounded and the HUD's back button gives it up; the HUD takes no
    // further touches from "C" until the countdown's end.
    hud->setTouchable(true);
    // Captured by value for the delayed call; m_entry itself may have moved on by the time it
    // fires.
    const quint32 entry = m_entry;
    QPointer<GamePlayState> self(this);
    kf::Juggler::main().delayedCall(
        startWaitSeconds,
        [self, entry] {
            if (!self || entry != self->m_entry || self->playersHaveJoined || self->m_endDecided ||
                self->m_leaving)
                return;
            log(self.data(), QStringLiteral("no start signal from the server: back to the lobby"));
            // Set before the state changes, so a start signal or a leave event arriving during the
            // change is ignored.
            self->m_leaving = true;
            GameData::isGameOver = true;
            self->leaveForLobby();
        },
        this);

    // An opponent who left the room while this device was loading.
    const kf::NetRoom room = MatchRoomLink::room();
    // The exit event of such an opponent came before the listeners above existed, so the room's
    // member list is checked by hand. Without this the player would wait for the whole start
    // timeout.
    if (room.isValid() && opponent.id > 0 && !room.userIds.contains(opponent.id)) {
        log(this, QStringLiteral("the opponent left while the match was loading"));
        onUserExitRoom(opponent);
    }
}

void GamePlayState::onNetEvent(kf::Event& event) {
    auto* e = dynamic_cast<kf::NetEvent*>(&event);
    if (!e)
        return;
    // While no valid room is known the filters below let events through; once one is known, events
    // of other rooms are left out.
    const kf::NetRoom room = MatchRoomLink::room();
    if (e->type() == kf::NetEvent::EXTENSION_RESPONSE) {
        // Answers of the zone extension (roomId -1) pass; other rooms' are not this match's.
        if (e->roomId >= 0 && room.isValid() && e->roomId != room.id)
            return;
        onExtensionResponse(e->command, e->params);
    } else if (e->type() == kf::NetEvent::ROOM_VARIABLES_UPDATE) {
        if (room.isValid() && e->room.id != room.id)
            return;
        onRoomVariablesUpdate(e->room, e->changedVars);
    } else if (e->type() == kf::NetEvent::USER_EXIT_ROOM) {
        if (room.isValid() && e->room.id != room.id)
            return;
        onUserExitRoom(e->user);
    }
}

void GamePlayState::onRootEvent(kf::Event& event) {
    if (event.type() == GamePlayEvent::I_LEFT_THE_GAME)
        onILeftTheGame();
    else if (event.type() == GamePlayEvent::OPPONENT_LEFT)
        onOpponentLeft();
    else if (event.type() == GamePlayEvent::GAME_OVER)
        onGameOver();
}

void GamePlayState::onAppEvent(kf::Event& event) {
    if (event.type() == QLatin1String(kf::Application::DeactivateEvent))
        onDeactivate();
    else
        onActivate();
}

void GamePlayState::onCountDownEvent(kf::Event&) {
    onCountDownComplete();
}

void GamePlayState::onHudTimeOver(kf::Event&) {
    onTimeOver();
}

// Called by exit() and again by the destructor. A second call does no harm: removing absent
// listeners changes nothing, and the flag skips the root and the application.
void GamePlayState::unwire() {
    if (kf::ServerClient* client = Root::sfx())
        client->removeListenersOwnedBy(this);
    if (m_wired) {
        if (Root* root = Root::root())
            root->removeListenersOwnedBy(this);
        kf::Application::instance()->removeListenersOwnedBy(this);
    }
    m_wired = false;
}

// ---- the start, the frame, the end of this device ----------------------------------------

void GamePlayState::onCountDownComplete() {
    // A second completion would reset the start time and the clock, and without a screen there is
    // nothing to start.
    if (startGame || !m_gameScreen)
        return;
    startGame = true;
    if (m_gameHud)
        m_gameHud->setTouchable(true);
    m_gameScreen->setTouchable(true);
    m_gameScreen->setStartTime(now());
    // Of the match types, coins is the one that runs against the clock. The listener goes on
    // before the timer starts, so that its end cannot be missed.
    if (isType(Constants::MATCH_COINS) && m_gameHud) {
        m_gameHud->addEventListener(GamePlayEvent::TIME_OVER, this, &GamePlayState::onHudTimeOver);
        GameData::isMatchTimeOver = false;
        m_gameHud->setTimerAndStart(coinMatchSeconds);
    }
}

void GamePlayState::update(double elapsedTime) {
    // Four gates for a frame: the start signal has come, the countdown is over, the match is not
    // finished, and there is a world. onTimeOver closes the third to freeze play before a winner
    // is known.
    if (!playersHaveJoined || !startGame || GameData::isGameOver || !m_gameScreen)
        return;
    m_gameScreen->updateScreen(elapsedTime);
}

void GamePlayState::sendMatchMessage(const QString& code, qint32 value) {
    if (m_gameScreen)
        m_gameScreen->sendGamePlayUpdate(code, value);
}

void GamePlayState::onILeftTheGame() {
    if (m_endDecided || m_leaving)
        return;
    // Before the start signal there is no match to lose, so this path tells the opponent nothing
    // through a match message and skips endMatch, and with it the result.
    if (!playersHaveJoined) {
        // The wait for "C" given up: back to the lobby, with no result to book.
        log(this, QStringLiteral("left before the start"));
        m_leaving = true;
        GameData::iLeftTheGame = true;
        GameData::isGameOver = true;
        leaveForLobby();
        return;
    }
    // The message goes out before endMatch, while the screen still runs and can send it. The
    // receiver books its win from this code.
    sendMatchMessage(Constants::I_LEFT_THE_GAME, 0);
    GameData::iLeftTheGame = true;
    endMatch(GameData::oppName, true);
}

// Tells the other device that it lost by inactivity and takes the win here. The receiver accepts
// that code only while it has a pause pending.
void GamePlayState::onOpponentLeft() {
    if (m_endDecided)
        return;
    sendMatchMessage(Constants::GAMEOVER_DUE_TO_INACTIVITY);
    endMatch(GameData::myUserName, true);
}

void GamePlayState::onGameOver() {
    // The event may be raised more than once, for instance by a message that arrives after the
    // decision; the result opens once, and not at all for a match that was never built.
    if (m_resultShown || !m_built)
        return;
    m_resultShown = true;
    // The pause screen is destroyed at once instead of being hidden, so it is not in the way of
    // the result.
    if (PopUpManager::popUp(PopUps::PAUSED_SCREEN))
        PopUpManager::destroyPopUp(PopUps::PAUSED_SCREEN);
    GameData::isGameOver = true;
    PopUpManager::initPopUp(PopUps::GAME_OVER_POPUP);
    PopUpManager::showPopUp(PopUps::GAME_OVER_POPUP);
}

void GamePlayState::onDeactivate() {
    // Stops the own clock and reports the pause, so that the opponent's device stops its clock too
    // and both keep the same time.
    if (m_gameHud)
        m_gameHud->pauseTimer();
    sendMatchMessage(Constants::GAMEPLAY_PAUSED, 1);
    m_asleep = true;
    m_sleptAt = now();
}

void GamePlayState::onActivate() {
    sendMatchMessage(Constants::GAMEPLAY_PAUSED, 0);
    if (m_gameHud)
        m_gameHud->resumeTimer();
    // Activation without an earlier deactivation is no wake-up, so it leaves the recorded times as
    // they are.
    if (m_asleep) {
        m_wokeAt = now();
        // The length of the last sleep decides later whether a loss by inactivity is believable.
        m_lastSleepMs = m_sleptAt >= 0 ? m_wokeAt - m_sleptAt : 0;
    }
    m_asleep = false;
}

// True while asleep, and for GODI_AFTER_WAKE_MS after waking from a sleep that was long enough.
// The window exists because a message sent during the sleep is often handled just after it. The
// tolerance allows for clocks that differ: with a pause of 30 s and a tolerance of 2000 ms, a
// sleep of 28000 ms would do.
bool GamePlayState::pausePending() const {
    if (m_asleep)
        return true;
    if (m_wokeAt < 0 || now() - m_wokeAt > GODI_AFTER_WAKE_MS)
        return false;
    return m_lastSleepMs >= qint64(PAUSED_DURATION) * 1000 - PAUSE_TOLERANCE_MS;
}

void GamePlayState::leaveForLobby() {
    // The state change leads to exit(), which does the cleaning up, so callers do nothing to the
    // match afterwards.
    if (StateMachine* machine = uiMachine())
        machine->setState(UIStates::LOBBY_SECTION_STATE);
}

// The first decision stands and later ones return without effect, which settles races between
// messages. With raise false the winner is fixed but the result stays unshown, and the caller must
// see to it that raiseGameOver() follows.
void GamePlayState::endMatch(const QString& winnerName, bool stopLoop, bool raise) {
    if (m_endDecided)
        return;
    m_endDecided = true;
    if (stopLoop)
        pauseLoop();
    // Set together with the decision, so update() stops moving the world even when the loop itself
    // is left running.
    GameData::isGameOver = true;
    GameData::winner = MatchRoomLink::toVariant(MatchRoomLink::userByName(winnerName));
    log(this, QStringLiteral("match over, winner"), winnerName);
    if (raise)
        raiseGameOver();
}

void GamePlayState::raiseGameOver() {
    if (Root* root = Root::root()) {
        // Going through the root lets other listeners hear of the end as well; this object gets it
        // back through onRootEvent. Without a root the result is shown directly.
        static GamePlayEvent event(GamePlayEvent::GAME_OVER);
        root->dispatchEvent(event);
    } else {
        onGameOver();
    }
}

void GamePlayState::drop(const QString& what) {
    ++m_dropped;
    // A message repeated every frame (a bad position stored at the server) is traced once a second.
    if (what == m_lastDrop && ++m_lastDropRepeats % 60 != 0)
        return;
    // A different message starts the count again. Its first arrival is logged, repeats 1 to 59 are
    // silent and repeat 60 is logged, while m_dropped counts them all.
    if (what != m_lastDrop)
        m_lastDropRepeats = 0;
    m_lastDrop = what;
    log(this, QStringLiteral("dropped:"), what);
}

// ---- the rules of the match types --------------------------------------------------------

void GamePlayState::checkGameCompletionLogic() {
    // Called after each change that could finish a match. What it does depends on the type: coins
    // and one on one decide the winner here, whereas a trophy match has been decided in
    // onTrophyScores and is merely shown.
    switch (GameData::CURRENT_MATCH_TYPE) {
    case 0: // coins
        if (m_endDecided)
            return;
        if (GameData::isMatchTimeOver) {
            // Once time is up the comparison of counts replaces the race for all coins, and it may
            // have to wait for the other device.
            decideCoinsOnTime();
        } else if (GameData::totalCoins > 0 && (GameData::myCoins >= GameData::totalCoins ||
                                                GameData::oppCoins >= GameData::totalCoins)) {
            endMatch(GameData::oppCoins >= GameData::totalCoins ? GameData::oppName : GameData::myUserName,
                     false);
        }
        break;
    case 1: // trophy
        // Reached with the decision made but the result held back, so this raises it;
        // m_resultShown absorbs a repeat.
        if (m_endDecided)
            raiseGameOver();
        break;
    case 5: // one on one
        // The deaths are redrawn first, so the last kill is on the HUD before the loop is paused.
        if (m_gameHud)
            m_gameHud->updateHud();
        if (m_endDecided)
            return;
        if (GameData::oppDeaths >= Constants::MAX_DEATHS_IN_MATCH)
            endMatch(GameData::myUserName, true);
        else if (GameData::myDeaths >= Constants::MAX_DEATHS_IN_MATCH)
            endMatch(GameData::oppName, true);
        break;
    default:
        break;
    }
}

void GamePlayState::decideCoinsOnTime() {
    // Both devices read the same final pair only once both have stopped: this one wrote its last
    // count before it cleared its ready flag, the opponent before it cleared its own.
    if (!m_oppStopped)
        return;
    endMatch(GameData::oppCoins > GameData::myCoins ? GameData::oppName : GameData::myUserName, false);
}

void GamePlayState::onTimeOver() {
    // isMatchTimeOver is the mark that this ran already; a second time-over event changes nothing.
    if (m_endDecided || GameData::isMatchTimeOver)
        return;
    GameData::isMatchTimeOver = true;
    // The world stands still from here: this device writes no further count.
    GameData::isGameOver = true;
    if (!m_waitingForStop) {
        m_waitingForStop = true;
        // Clearing the ready flag is the signal to the other device that this one has stopped
        // counting. It comes after isGameOver is set, since no frame may add a coin once the
        // signal is out.
        MatchRoomLink::setReadyFlag(false);
        const quint32 entry = m_entry;
        QPointer<GamePlayState> self(this);
        // An opponent whose flag never arrives would hold up the result for ever. After the wait
        // it is taken as stopped, and the last counts received decide.
        kf::Juggler::main().delayedCall(
            stopWaitSeconds,
            [self, entry] {
                if (!self || entry != self->m_entry || self->m_endDecided)
                    return;
                log(self.data(),
                    QStringLiteral("the opponent did not report its stop: deciding on the coins known"));
                self->m_oppStopped = true;
                self->checkGameCompletionLogic();
            },
            this);
    }
    // The opponent may have stopped first; then m_oppStopped is already set and the winner is
    // found right here.
    checkGameCompletionLogic();
}

void GamePlayState::onOpponentFlag(bool ready) {
    if (ready || !playersHaveJoined || m_oppStopped)
        return;
    // Kept even when the own clock still runs: onTimeOver finds it set and need not wait. A flag
    // cleared before the start signal does not count as a stop.
    m_oppStopped = true;
    if (isType(Constants::MATCH_COINS) && GameData::isMatchTimeOver)
        checkGameCompletionLogic();
}

void GamePlayState::onRoomVariablesUpdate(const kf::NetRoom& room, const QStringList& changed) {
    // The players are numbered 1 and 2, so 3 minus the own number is the other: 3 - 1 = 2 and 3 -
    // 2 = 1.
    const QString oppFlag = MatchRoomLink::readyFlagOf(3 - GameData::I_AM_PLAYER);
    for (const QString& name : changed) {
        if (!oppFlag.isEmpty() && name == oppFlag) {
            bool ok = false;
            // A flag that holds no boolean is ignored instead of being read as not ready, which
            // would count as a stop.
            const bool ready = room.variable(name).value.toBool(false, &ok);
            if (ok)
                onOpponentFlag(ready);
            continue;
        }
        if (name != Constants::ROOM_PLAYER_COINS && name != Constants::ROOM_PLAYER_DEATHS &&
            name != Constants::ROOM_PLAYER_TROPHY && name != Constants::ROOM_PLAYER_TROPHY_SCORE)
            continue;
        // The room stores both players' values in one variable; this sorts them into own and
        // other, and gives nothing if the pair is malformed.
        const auto pair = MatchRoomLink::ownAndOther(room, name);
        if (!pair) {
            drop(name + QStringLiteral(" holds no int pair"));
            continue;
        }
        applyPair(name, pair->first, pair->second);
    }
}

void GamePlayState::applyPair(const QString& name, qint32 own, qint32 other) {
    qint32 top = 0;
    // A coin count cannot exceed the coins of the map. The cap of 100000 keeps the conversion to a
    // signed number within range.
    if (name == Constants::ROOM_PLAYER_COINS)
        top = qint32(std::min<quint32>(GameData::totalCoins, 100000));
    else if (name == Constants::ROOM_PLAYER_DEATHS)
        top = 100000;
    else if (name == Constants::ROOM_PLAYER_TROPHY)
        top = 1;
    else
        top = qint32(Constants::MATCH_ROUNDS);
    // One bad half rejects the whole pair, so the two counts on the HUD always come from the same
    // update.
    if (own < 0 || other < 0 || own > top || other > top) {
        drop(QStringLiteral("%1 [%2, %3] out of its range 0..%4").arg(name).arg(own).arg(other).arg(top));
        return;
    }
    // The opponent's count moves as play moves it: a coin at a time (or back to 0 at a death), a
    // death at a time; one write never jumps it further.
    const qint32 known =
        qint32(name == Constants::ROOM_PLAYER_COINS ? GameData::oppCoins : GameData::oppDeaths);
    const bool coins = name == Constants::ROOM_PLAYER_COINS;
    // With 4 coins known, 4, 5 and 0 are accepted and 6 is dropped; with 2 deaths known, 2 and 3
    // are accepted and 0 is dropped. Trophy values skip this test: holding is a plain 0 or 1, and
    // the scores have their own check in onTrophyScores.
    if ((coins || name == Constants::ROOM_PLAYER_DEATHS) && other != known && other != known + 1 &&
        !(coins && other == 0)) {
        drop(QStringLiteral("%1: the opponent's count jumps from %2 to %3").arg(name).arg(known).arg(other));
        return;
    }
    if (name == Constants::ROOM_PLAYER_COINS) {
        // The own count is taken from the room as well, so this device judges by the same pair
        // that the other one reads.
        GameData::myCoins = quint32(own);
        GameData::oppCoins = quint32(other);
        if (m_gameHud)
            m_gameHud->updateHud();
        checkGameCompletionLogic();
    } else if (name == Constants::ROOM_PLAYER_DEATHS) {
        GameData::myDeaths = quint32(own);
        GameData::oppDeaths = quint32(other);
        if (m_gameHud)
            m_gameHud->updateHud();
        checkGameCompletionLogic();
    } else if (name == Constants::ROOM_PLAYER_TROPHY) {
        GameData::iHaveTrophy = own != 0;
        GameData::oppHaveTrophy = other != 0;
        // The bubble appears whenever an update says that the opponent holds the trophy, not just
        // on the change.
        if (GameData::oppHaveTrophy)
            if (Root* root = Root::root())
                if (NotificationManager* notifications = root->notificationManager())
                    notifications->showTrophyBubble();
        if (m_gameHud)
            m_gameHud->updateHud();
    } else {
        onTrophyScores(own, other);
    }
}

void GamePlayState::onTrophyScores(qint32 own, qint32 other) {
    if (!isType(Constants::MATCH_TROPHY)) {
        drop(QStringLiteral("trophy scores outside a trophy match"));
        return;
    }
    // A delivery raises one score by one; an update that raises none is no new round, one that
    // raises more is no delivery.
    const quint32 total = quint32(own + other);
    // Tells a harmless repeat from a wrong update. With 1:1 known, [1, 1] is ignored silently, [2,
    // 1] is the next delivery, and [3, 0] is dropped: its total of 3 fits, but one score went
    // down.
    const bool same = total == m_knownTrophyTotal && quint32(own) == GameData::myTrophyScore &&
                      quint32(other) == GameData::oppTrophyScore;
    if (total != m_knownTrophyTotal + 1 || quint32(own) < GameData::myTrophyScore ||
        quint32(other) < GameData::oppTrophyScore) {
        if (!same)
            drop(QStringLiteral("trophy scores [%1, %2] that are no single delivery").arg(own).arg(other));
        return;
    }
    m_knownTrophyTotal = total;
    // Each delivery ends a round, so the sum of both scores is also the number of rounds played.
    GameData::currentTrophyRound = total;
    GameData::myTrophyScore = quint32(own);
    GameData::oppTrophyScore = quint32(other);
    if (m_gameHud)
        m_gameHud->updateHud();
    if (m_endDecided)
        return;
    if (GameData::myTrophyScore >= WINNING_TROPHY_SCORE) {
        // The winner's side: the end is decided without showing it, then the opponent is told,
        // then checkGameCompletionLogic() raises the result because m_endDecided is now set.
        // Calling that last step first would show nothing.
        endMatch(GameData::myUserName, true, false);
        sendMatchMessage(Constants::GAMEPLAY_TROPHY_MATCH_OVER);
        checkGameCompletionLogic();
    } else if (GameData::oppTrophyScore >= WINNING_TROPHY_SCORE) {
        // The loser's side decides as well but holds the result back until the winner's message
        // arrives.
        endMatch(GameData::oppName, true, false);
        // The message may have overtaken the scores; it was remembered then, so there is nothing
        // to wait for.
        if (m_tmoReceived) {
            raiseGameOver();
            return;
        }
        // The winner's "tmo" shows the result; a winner that never sends it cannot hold this
        // device still for good.
        const quint32 entry = m_entry;
        QPointer<GamePlayState> self(this);
        kf::Juggler::main().delayedCall(
            tmoWaitSeconds,
            [self, entry] {
                if (self && entry == self->m_entry && !self->m_resultShown) {
                    log(self.data(), QStringLiteral("no \"tmo\" from the winner: showing the result"));
                    self->raiseGameOver();
                }
            },
            this);
    } else if (m_gameScreen) {
        // Nobody has enough deliveries yet, so the match goes on with the next round.
        m_gameScreen->showRoundOverScreen();
    }
}

void GamePlayState::onUserExitRoom(const kf::NetUser& user) {
    // A spectator or an unknown user leaving is no reason to end the match. The test for an empty
    // name keeps a user without a name from matching an opponent not yet known.
    if (m_endDecided || GameData::oppName.isEmpty() || user.name != GameData::oppName)
        return;
    GameData::oppLeftTheGame = true;
    endMatch(GameData::myUserName, false);
}

// ---- the messages of the opponent --------------------------------------------------------

void GamePlayState::onExtensionResponse(const QString& command, const DataObject& params) {
    if (command == Constants::START_COUNT_DOWN) {
        // The start signal counts once, and not after the match was given up or decided.
        if (playersHaveJoined || m_endDecided || m_leaving || !m_countDownScreen)
            return;
        // Set before the countdown starts: it turns the start timeout into a no-op and makes
        // leaving from here on count as a loss.
        playersHaveJoined = true;
        if (m_gameHud)
            m_gameHud->setTouchable(false);
        m_countDownScreen->startCountDown();
        return;
    }
    // Positions are handled ahead of the sender check because they carry no sender field; the
    // entry is looked up under the opponent's name instead.
    if (command == Constants::EXT_SPACECRAFT_UPDATE) {
        applyPosition(params);
        return;
    }
    // Other commands share this connection, so an unlisted one is passed over without being
    // counted as dropped.
    if (!matchCodes().contains(command))
        return;
    bool ok = false;
    const QString pn = params.getUtf(Constants::PLAYER_NAME, {}, &ok);
    // Own messages come back too: they are ignored, as is a message that names no sender.
    if (!ok || pn.isEmpty() || pn == GameData::myUserName)
        return;
    if (pn != GameData::oppName) {
        drop(command + QStringLiteral(" from a user who is not the opponent"));
        return;
    }
    applyGameplay(command, params);
}

void GamePlayState::applyPosition(const DataObject& params) {
    GameScreen* screen = m_gameScreen;
    if (!screen || !screen->oppTank || GameData::oppName.isEmpty())
        return;
    bool ok = false;
    // An update without an entry for the opponent is normal and is skipped without a trace.
    const DataObject entry = params.getObject(GameData::oppName, &ok);
    if (!ok)
        return;
    const auto x = PeerInput::real(entry, QStringLiteral("x")),
               y = PeerInput::real(entry, QStringLiteral("y"));
    const auto xv = PeerInput::real(entry, QStringLiteral("xv")),
               yv = PeerInput::real(entry, QStringLiteral("yv"));
    const auto tr = PeerInput::real(entry, QStringLiteral("tr"));
    // All five numbers are needed together; taking some of them would place the tank from a mix of
    // old and new values.
    if (!x || !y || !xv || !yv || !tr) {
        drop(QStringLiteral("U without five finite numbers"));
        return;
    }
    if (!PeerInput::onMap(*x, *y)) {
        drop(QStringLiteral("U outside the battlefield"));
        return;
    }
    // Compares the length of the velocity, not its parts: 300 and 400 make 500.
    if (std::hypot(*xv, *yv) > maxTankSpeed()) {
        drop(QStringLiteral("U faster than any tank"));
        return;
    }
    Vector2d& pos = screen->remoteOppPos();
    pos.Initialise(*x, *y);
    screen->remoteOppVel().Initialise(*xv, *yv);
    // The heading is derived from the velocity written one line earlier, so that line has to come
    // first.
    screen->oppTank->moveTankTo(screen->remoteOppVel().ToAngle());
    screen->oppTank->setTurretDirection(*tr);

    bool okT = false, okStamp = false;
    const qint64 t = params.getLong(QStringLiteral("t"), 0, &okT);
    const qint64 stamp = entry.getLong(QStringLiteral("T"), 0, &okStamp);
    // <skip>
    if (!okT || !okStamp)
        return;
    // Compares two stamps of the message itself, so this device's clock plays no part. Late
    // messages have to follow one another to add up to a warning, as one that is in time sets the
    // count back to 0. Without both stamps the position still counts but lateness is not judged.
    if (t - stamp >= LATE_MS) {
        ++m_badConnectionCounter;
        if (m_badConnectionCounter >= BAD_CONNECTION_COUNT)
            log(this, QStringLiteral("BAD CONNECTION ALERT"));
    } else {
        m_badConnectionCounter = 0;
    }
}

// The common path for pickup messages. It returns true only after the pickup has been collected
// here, so callers apply the effect on a tank afterwards and skip it when the message was refused.
bool GamePlayState::collectFor(const QString& code, const DataObject& data, const QString& kind) {
    const std::optional<quint8> index = PeerInput::byte(data, code);
    if (!index) {
        drop(code + QStringLiteral(" without its pickup index byte"));
        return false;
    }
    GameMap* map = m_gameScreen ? m_gameScreen->map : nullptr;
    Collectible* pickup = map ? map->collectibles.value(qint32(*index)) : nullptr;
    if (!pickup) {
        log(this, code, QStringLiteral("names no pickup of the battlefield:"), *index);
        return false;
    }
    // Each code belongs to one kind of pickup; otherwise a coin message could use up a shield.
    if (pickup->collectibleType() != kind) {
        drop(QStringLiteral("%1 names pickup %2, a %3").arg(code).arg(*index).arg(pickup->collectibleType()));
        return false;
    }
    // A pickup that is already taken has no collision, so a repeated message has no second effect.
    if (!pickup->collisionRect().isCollidable) {
        drop(QStringLiteral("%1 names pickup %2, which is not there").arg(code).arg(*index));
        return false;
    }
    pickup->getCollected();
    return true;
}

void GamePlayState::applyGameplay(const QString& code, const DataObject& data) {
    // May be null. The codes that end or pause the match come first and work without a
    // battlefield; the rest are handled after the test further down.
    GameScreen* screen = m_gameScreen;
    if (code == Constants::I_LEFT_THE_GAME) {
        if (m_endDecided)
            return;
        GameData::oppLeftTheGame = true;
        endMatch(GameData::myUserName, true);
        return;
    }
    if (code == Constants::GAMEOVER_DUE_TO_INACTIVITY) {
        if (m_endDecided)
            return;
        // The opponent may claim a win by inactivity, but this device checks its own record of
        // sleep before it accepts the loss.
        if (!pausePending()) {
            drop(QStringLiteral("godi while this device has no pause pending"));
            return;
        }
        if (PopUpManager::popUp(PopUps::PAUSED_SCREEN))
            PopUpManager::destroyPopUp(PopUps::PAUSED_SCREEN);
        endMatch(GameData::oppName, true);
        return;
    }
    if (code == Constants::GAMEPLAY_PAUSED) {
        const std::optional<quint8> value = PeerInput::byte(data, code);
        if (!value || *value > 1) {
            drop(QStringLiteral("gpp without a flag of 0 or 1"));
            return;
        }
        if (*value == 1 && !m_endDecided) {
            // A pause is already showing, so a repeat must not stop the clock again or start the
            // pause anew.
            if (PopUpManager::popUp(PopUps::PAUSED_SCREEN))
                return;
            // A device cannot sleep and wake faster than this: more pauses would hold the clock.
            if (!m_pauses.take(now())) {
                drop(QStringLiteral("gpp 1 more often than a device can sleep"));
                return;
            }
            // Mirrors what the sleeping device did to its own clock; the message with 0 starts
            // this one again.
            if (m_gameHud)
                m_gameHud->pauseTimer();
            const QVariantMap popupData{{QStringLiteral("pausedDuration"), PAUSED_DURATION}};
            PopUpManager::initPopUp(PopUps::PAUSED_SCREEN, popupData);
            PopUpManager::showPopUp(PopUps::PAUSED_SCREEN, popupData);
        } else if (PopUp* paused = PopUpManager::popUp(PopUps::PAUSED_SCREEN)) {
            if (m_gameHud)
                m_gameHud->resumeTimer();
            paused->hide();
        }
        return;
    }
    if (code == Constants::GAMEPLAY_TROPHY_MATCH_OVER) {
        if (!isType(Constants::MATCH_TROPHY)) {
            drop(QStringLiteral("tmo outside a trophy match"));
            return;
        }
        if (GameData::oppTrophyScore < WINNING_TROPHY_SCORE) {
            // Kept: the scores may still be on their way.
            m_tmoReceived = true;
            drop(QStringLiteral("tmo before the opponent's winning score"));
            return;
        }
        // If the scores were handled first the match is decided already. In either case the next
        // call raises the result.
        if (!m_endDecided)
            endMatch(GameData::oppName, true, false);
        checkGameCompletionLogic();
        return;
    }
    // Everything below changes tanks or pickups and needs the battlefield.
    if (!screen || !screen->map)
        return;
    // Either tank can be missing, so the branches that use one test it first.
    Tank* opp = screen->oppTank;
    Tank* own = screen->tank;
    if (code == Constants::GAMEPLAY_COIN_COLLECTED) {
        collectFor(code, data, Constants::COLLECTIBLE_COIN);
    } else if (code == Constants::EXT_TANK_COIN_IDS) {
        if (!isType(Constants::MATCH_COINS))
            return;
        bool ok = false;
        const QVector<qint32> ids = data.getIntArray(QStringLiteral("ids"), &ok);
        // There cannot be more coins to bring back than the map has, which also bounds the loop.
        if (!ok || ids.size() > qsizetype(GameData::totalCoins)) {
            drop(QStringLiteral("tcids without a list of coins"));
            return;
        }
        // A wrong id skips that coin alone; the others in the list still reappear.
        for (qint32 id : ids) {
            Collectible* coin = screen->map->collectibles.value(id);
            if (!coin || coin->collectibleType() != Constants::COLLECTIBLE_COIN) {
                drop(QStringLiteral("tcids names pickup %1, which is no coin").arg(id));
                continue;
            }
            coin->respawn();
        }
    } else if (code == Constants::GAMEPLAY_TROPHY_COLLECTED) {
        // Read here as well because collectFor returns just success or failure. Once it has
        // succeeded the index is known to be present, since it read the same byte.
        const std::optional<quint8> index = PeerInput::byte(data, code);
        if (!collectFor(code, data, Constants::COLLECTIBLE_TROPHY))
            return;
        // take() removes the entry, so the old index names nothing any more. The pickup's body and
        // the object itself go after that; a later drop creates a new one.
        if (Collectible* trophy = screen->map->collectibles.take(qint32(*index))) {
            trophy->removeBody();
            trophy->dispose();
        }
    } else if (code == Constants::GAMEPLAY_SHIELD_COLLECTED) {
        const std::optional<quint8> index = PeerInput::byte(data, code);
        Collectible* pickup = index ? screen->map->collectibles.value(qint32(*index)) : nullptr;
        // The pickup's own capacity is the most that the message may claim. An unknown pickup
        // leaves a limit of 1, and collectFor then refuses the message.
        const qint32 top = pickup ? std::max(pickup->capacity(), 1) : 1;
        const auto capacity = PeerInput::integer(data, QStringLiteral("cc"), 1, top);
        // Checked before collecting, so a bad value leaves the pickup on the map.
        if (!capacity) {
            drop(QStringLiteral("sc without a shield capacity of its pickup"));
            return;
        }
        if (!collectFor(code, data, Constants::COLLECTIBLE_SHIELD) || !opp)
            return;
        // The capacity is set before the state, so the shield state starts with the right value.
        opp->setShieldCapacity(*capacity);
        opp->tankStates().setState(TankStates::SHIELD_STATE);
    } else if (code == Constants::GAMEPLAY_FREEZE_COLLECTED) {
        if (!collectFor(code, data, Constants::COLLECTIBLE_FREEZE))
            return;
        if (m_gameHud)
            m_gameHud->freezeAlert(qint32(Constants::POWER_UP_TIME));
        // The opponent took the freeze, so it is the own tank that is frozen.
        if (own)
            own->tankStates().setState(TankStates::FREEZE_STATE);
    } else if (code == Constants::EXT_TANK_HEALTH) {
        if (!opp)
            return;
        const auto health = PeerInput::integer(data, QStringLiteral("h"), 0, std::max(opp->healthLimit(), 0));
        // The shield may be reported before this device knows the tank's capacity, so the limit is
        // the larger of the known capacity and the map's figure.
        const auto shield = PeerInput::integer(data, QStringLiteral("shh"), 0,
                                               std::max(opp->shieldCapacity(), shieldRecordCapacity()));
        // Health and shield are applied together or not at all.
        if (!health || !shield) {
            drop(QStringLiteral("H without a health and a shield in range"));
            return;
        }
        opp->setTankHealth(*health);
        opp->setShieldHealth(*shield);
    } else if (code == Constants::EXT_TANK_KILLED) {
        if (!opp)
            return;
        // The health goes to 0 before the demolish state is entered, so the tank does not enter it
        // with its last reported health.
        opp->setTankHealth(0);
        opp->tankStates().setState(TankStates::DEMOLISH_STATE);
    } else if (code == Constants::EXT_TANK_SPAWN) {
        const auto x = PeerInput::real(data, QStringLiteral("spx")),
                   y = PeerInput::real(data, QStringLiteral("spy"));
        if (!x || !y || !PeerInput::onMap(*x, *y)) {
            drop(QStringLiteral("SPW without a place on the battlefield"));
            return;
        }
        if (!opp)
            return;
        // Place and speed are set before the spawn state; otherwise the tank could appear where it
        // was destroyed, or move off with its old speed.
        screen->remoteOppPos().Initialise(*x, *y);
        screen->remoteOppVel().Initialise(0, 0);
        opp->tankStates().setState(TankStates::SPAWN_STATE);
        // A tank that never showed its destruction here ("tk" while frozen or shielded) comes back
        // whole all the same, as it did on its own device.
        if (!opp->isInState(TankStates::SPAWN_STATE))
            opp->enableHealth();
    } else if (code == Constants::EXT_BULLET_UPDATE) {
        const auto x = PeerInput::real(data, QStringLiteral("x")),
                   y = PeerInput::real(data, QStringLiteral("y"));
        const auto xv = PeerInput::real(data, QStringLiteral("xv")),
                   yv = PeerInput::real(data, QStringLiteral("yv"));
        // Read as a real number and then compared with its floor: 2 is a weapon and 2.5 is
        // refused. This has to happen before the value is used as an index into the weapon table.
        const auto type = PeerInput::real(data, QStringLiteral("bt"), 0, BulletData::PRIMARY_WEAPONS - 1);
        const auto factor = PeerInput::real(data, QStringLiteral("df"), 1, 2);
        bool boolOk = false;
        // Reads the flag just to learn whether it is there and is a boolean; addBullet gets the
        // whole record.
        data.getBool(QStringLiteral("bdu"), false, &boolOk);
        if (!x || !y || !xv || !yv || !type || !factor || !boolOk || *type != std::floor(*type) ||
            (*factor != 1 && *factor != 2)) {
            drop(QStringLiteral("B without a finite record of the weapon table"));
            return;
        }
        const double speed = std::hypot(*xv, *yv);
        const double weaponSpeed = BulletData::WEAPONS[int(*type)].speed;
        // The bullet may fly at 50 to 105 per cent of its weapon's speed: for a weapon speed of
        // 800, between 400 and 840.
        if (!PeerInput::onMap(*x, *y) || speed > weaponSpeed * 1.05 || speed < weaponSpeed * 0.5) {
            drop(QStringLiteral("B off the battlefield or not at its weapon's speed"));
            return;
        }
        // Asked last, so that only messages which passed the other tests use up the allowance.
        if (!m_bullets.take(now())) {
            drop(QStringLiteral("B faster than any weapon fires"));
            return;
        }
        screen->addBullet(data);
    } else if (code == Constants::EXT_TROPHY_DROP) {
        if (!isType(Constants::MATCH_TROPHY))
            return;
        const auto x = PeerInput::real(data, QStringLiteral("dtx")),
                   y = PeerInput::real(data, QStringLiteral("dty"));
        if (!x || !y || !PeerInput::onMap(*x, *y)) {
            drop(QStringLiteral("td without a place on the battlefield"));
            return;
        }
        // A player drops again only after a respawn or a round's pause, so never twice within a
        // second; every drop the sender made takes the next index here too, up to the byte's end.
        const qint64 at = now();
        // Pickups are named by one byte in the messages, so 255 is the last usable index and a
        // count of 256 means that none is left.
        if ((m_lastTrophyDrop >= 0 && at - m_lastTrophyDrop < 1000) || GameData::numOfCollectibles >= 256) {
            drop(QStringLiteral("td too soon after the last, or no pickup index left"));
            return;
        }
        // Set for accepted drops alone; a refused one does not lengthen the wait.
        m_lastTrophyDrop = at;
        trophyObject.x = *x;
        trophyObject.y = *y;
        screen->map->addCollectible(trophyObject);
    } else if (code == Constants::GAMEPLAYE_BULLET_DAMAGE_COLLECTED) {
        collectFor(code, data, Constants::COLLECTIBLE_BULLET_DAMAGE);
    } else if (code == Constants::GAMEPLAY_TANK_SPEED_COLLECTED) {
        const std::optional<quint8> index = PeerInput::byte(data, code);
        Collectible* pickup = index ? screen->map->collectibles.value(qint32(*index)) : nullptr;
        // The limit is cut down to whole seconds, so 7.9 becomes 7. A missing pickup, or a time
        // that is not finite or is below 1, leaves a limit of 1.
        const qint32 top = pickup && std::isfinite(pickup->retentionTime()) && pickup->retentionTime() >= 1
                               ? qint32(pickup->retentionTime())
                               : 1;
        const auto seconds = PeerInput::integer(data, QStringLiteral("rtime"), 1, top);
        if (!seconds) {
            drop(QStringLiteral("tsc without the retention time of its pickup"));
            return;
        }
        if (!collectFor(code, data, Constants::COLLECTIBLE_TANK_SPEED) || !opp)
            return;
        // The duration is set before the speed-up is switched on, so the effect begins with this
        // pickup's time.
        opp->speedUpDuration = *seconds;
        opp->setIsSpeedUp(true);
    } else if (code == Constants::GAMEPLAY_TANK_HEALTH_COLLECTED) {
        collectFor(code, data, Constants::COLLECTIBLE_TANK_HEALTH);
    }
}

void GamePlayState::exit() {
    log(this, QStringLiteral("exit"));
    // Raised on leaving too, so a delayed call that still fires finds a different number even if
    // no new match follows.
    ++m_entry;
    if (m_loading) {
        // Left while the store still loads: nothing is built afterwards.
        m_loading = false;
        if (m_store) {
            // Cuts the progress signal first: the store lives until the event loop deletes it and
            // could still report.
            m_store->disconnect(this);
            m_store.release()->deleteLater();
        }
        PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
    }
    if (kf::ServerClient* client = Root::sfx())
        client->removeListenersOwnedBy(this);
    // Drops the waits for the start, for the opponent's stop and for the winner's message,
    // whichever are still open.
    kf::Juggler::main().removeByOwner(this);
    if (m_gameScreen) {
        GameScreen* screen = m_gameScreen;
        // The member is cleared before the screen is taken down, so anything called back during
        // the teardown finds no screen and returns.
        m_gameScreen = nullptr;
        screen->hideScreen();
        screen->removeFromParent(true);
    }
    if (m_gameHud) {
        m_gameHud->removeFromParent(true);
        m_gameHud = nullptr;
    }
    // The screen was given a bare pointer to the camera, so the camera goes after it.
    m_camera.reset();
    if (m_countDownScreen) {
        // Removed before the count is stopped, so a countdown that ends during the teardown cannot
        // start a match that is being left.
        m_countDownScreen->removeEventListener(CountDownScreen::COMPLETE, this,
                                               &GamePlayState::onCountDownEvent);
        m_countDownScreen->stopCount();
        m_countDownScreen->removeFromParent(true);
        m_countDownScreen = nullptr;
    }
    if (PopUp* paused = PopUpManager::popUp(PopUps::PAUSED_SCREEN))
        paused->hide();
    unwire();
    // These two close update() until the next match has had its own start signal and countdown. A
    // store that finished loading stays in m_store until the next entry replaces it.
    startGame = false;
    playersHaveJoined = false;
    m_built = false;
}
