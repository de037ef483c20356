/*
 * Brings the game up in one ordered pass, start(), and then drives it frame by frame. start()
 * takes the loaded asset store, wires the services and managers, reads the data files, builds the
 * UI and the connection machine, and only then turns on the frames and the sleep and wake
 * listeners. The current Root, its store and the multiplayer client sit in static pointers, which
 * other classes reach through root(), assets() and sfx(). onFrame() updates the camera and the UI
 * state machine; onSleep() saves and silences, and onWake() looks at the connection again.
 */
#include "game/core/Root.h"

#include "engine/anim/FrameClock.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/UnavailableAdService.h"
#include "game/core/CommunityWiring.h"
#include "game/core/GATracker.h"
#include "game/core/OnlineWiring.h"
#include "game/core/ServiceHooks.h"
#include "game/core/SinglePlayerWiring.h"
#include "game/core/SocialInterface.h"
#include "game/core/SocialWiring.h"
#include "game/data/DataFiles.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/AdsManager.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PlayerManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/map/MapHooks.h"
#include "game/objects/tank/TankLinks.h"
#include "game/states/LobbyState.h"
#include "game/states/NotConnectedState.h"
#include "game/states/RoomState.h"
#include "game/states/States.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QDir>
#include <QJsonDocument>
#include <QPointer>

namespace {
// These pointers own nothing and become null by themselves when their object is destroyed, so the
// accessors can return null.
QPointer<Root> s_root;
QPointer<kf::AssetManager> s_assets;
QPointer<kf::ServerClient> s_sfx;
} // namespace

Root::Root(QObject* parent) : kf::Sprite(parent) {}

Root::~Root() {
    // Only this Root's own registration is cleared: setRoot() or another Root's start() may have
    // put a different one there.
    if (s_root == this)
        s_root = nullptr;
    pauseUpdate();
    // A Root whose start() never ran has added no listeners, so it leaves the Application instance
    // alone.
    if (m_started)
        kf::Application::instance()->removeListenersOwnedBy(this);
}

Root* Root::root() {
    return s_root;
}

kf::AssetManager* Root::assets() {
    return s_assets;
}

kf::ServerClient* Root::sfx() {
    return s_sfx;
}

// Chooses the store by the current UI state: in the single-player section and in the game the
// playStateAssets hook is asked first. If the hook is unset or returns null, or if no UI manager
// is known yet, the answer is the shared store.
kf::AssetManager* Root::currentAssets() {
    Root* root = s_root;
    if (!root || !root->m_uiManager)
        return s_assets;
    const QString& state = root->m_uiManager->uiMachine().current;
    if ((state == UIStates::SINGLEPLAYER_SECTION_STATE || state == UIStates::GAME_STATE) && playStateAssets) {
        if (kf::AssetManager* store = playStateAssets(state))
            return store;
    }
    return s_assets;
}

void Root::setRoot(Root* root) {
    s_root = root;
}

void Root::setAssets(kf::AssetManager* assets) {
    s_assets = assets;
}

void Root::setSocialInterface(std::unique_ptr<SocialInterface> social) {
    m_socialInterface = std::move(social);
}

void Root::setAnalyticsManager(std::unique_ptr<AnalyticsManager> analytics) {
    m_analyticsManager = std::move(analytics);
}

// A client set here before start() is kept; start() creates its own only when there is none.
// Ownership stays with the caller.
void Root::setSfx(kf::ServerClient* client) {
    s_sfx = client;
}

GameUI* Root::gameUI() const {
    return m_uiManager ? m_uiManager->gameUI() : nullptr;
}

void Root::setFrameClock(kf::FrameClock* clock) {
    // The frame connection belongs to the old clock, so it is dropped and made again on the new
    // one. A Root that was paused stays paused.
    const bool wasUpdating = isUpdating();
    pauseUpdate();
    m_clock = clock;
    if (wasUpdating)
        resumeUpdate();
}

// Moves the data from the shared store into the game's own structures. The text, match and map
// documents are removed from the store once read, while the garage and rank documents stay in it.
void Root::readDataFiles() {
    kf::AssetManager* store = s_assets;
    // 10. game texts
    m_gameText = DataFiles::readGameText(QJsonDocument(store->getObject(QStringLiteral("GameText")).toObject()));
    store->removeObject(QStringLiteral("GameText"));
    // 11. match types (one statistics record per type in the profile needs them)
    DataFiles::readMatchData(store->getXml(QStringLiteral("MatchData")));
    store->removeXml(QStringLiteral("MatchData"));
    // 12. achievements (the local store restores their values)
    AchievementsManager::readData();
    // 13. the local store: settings, equipment and the profile
    Utils::readSO();
    // 14. garage (kept: the garage reads it on every entry), map data, player ranks
    DataFiles::readGarageData(store->getXml(QStringLiteral("GarageData")));
    DataFiles::readMapData(store->getXml(QStringLiteral("MapData")));
    store->removeXml(QStringLiteral("MapData"));
    DataFiles::readPlayerRanks(store->getXml(QStringLiteral("PlayerRanks")));
}

void Root::start(kf::AssetManager* assets) {
    // A second call changes nothing, and the store passed to it is not used.
    if (m_started) {
        log(this, "start-up already ran");
        return;
    }
    m_started = true;
    // 1.
    s_root = this;
    s_assets = assets;
    m_scaleFactor = assets ? assets->scaleFactor() : 1.0;
    if (!assets) {
        log(this, "no asset store: starting with an empty one");
        // As a child of this Root the substitute is deleted with it. It also lets the steps below
        // use the store without testing for null.
        s_assets = new kf::AssetManager(1.0, this);
    }
    kf::AssetManager* store = s_assets;

    // 2. the white background under everything
    addChildAt(new kf::Quad(kf::Stage::Width, kf::Stage::Height, Qt::white), 0);

    // 3. the doors to the outside services, with their settings; then the backend statistics
    const kf::ServiceSettings services = kf::ServiceSettings::load(
        QDir(kf::AssetManager::assetsRoot()).filePath(QString::fromLatin1(kf::ServiceSettings::FileName)));
    // The player manager, the analytics manager and the social wiring are all given this same
    // backend, so it has to be made before them.
    m_backendService = SocialWiring::makeBackend(services);
    m_playerManager = std::make_unique<PlayerManager>(m_backendService);

    // 4. the music starts with the next frame, when the stored setting has been read
    SoundsManager::initSounds(store);
    SoundsManager::playMenuSound();

    // 5. the display-name filter
    const QStringList words = DataFiles::readBadWords(store->getXml(QStringLiteral("BadWords")));
    // value() gives an empty string for an index past the end, so a list of fewer than three
    // entries is accepted without reading out of range.
    Utils::initProfanityFilter(words.value(0), words.value(1), words.value(2));
    store->removeXml(QStringLiteral("BadWords"));

    // 6. analytics
    GATracker tracker(services.analytics());
    // The local tracker above has already put its client in static state; a report made before
    // that construction would have been dropped.
    GATracker::trackPageView(GATracker::ROOT_GA_ON);
    m_analyticsManager = std::make_unique<AnalyticsManager>(m_backendService, services.backend());
    m_analyticsManager->init();

    // 7. the social interface, not started yet
    m_socialInterface = SocialWiring::makeSocialInterface(services);

    // 8. the multiplayer client
    if (!s_sfx)
        s_sfx = new kf::ServerClient(this);
    ConnectionManager::install();

    // 9. bubbles, listening to the client
    m_notificationManager = std::make_unique<NotificationManager>(s_sfx.data());

    // 10. - 14.
    SinglePlayerWiring::install();
    CommunityWiring::install(services);
    LoginScreen::registerPopUps();
    // The hooks are filled before readDataFiles(), so that any profile code running while the
    // local store is read already finds them set.
    ServiceHooks::setAchievementsFromData = [] { AchievementsManager::setAchievementsFromData(); };
    ServiceHooks::trackAchievements = [](int type, double num) { AchievementsManager::trackAchievements(type, num); };
    OnlineWiring::install();
    SocialWiring::install(m_backendService, services);
    readDataFiles();

    // 15. ads, for this installation's own id (not the social id); no ad network on a desktop
    m_adsManager = std::make_unique<AdsManager>(std::make_unique<kf::UnavailableAdService>(), services.ads());
    m_adsManager->initAds();

    // 16. the UI: built before it is known as Root's UI manager
    m_ownedUIManager = std::make_unique<UIManager>();
    // Until this assignment gameUI() returns null and currentAssets() falls back to the shared
    // store, also for calls made from inside the UIManager constructor.
    m_uiManager = m_ownedUIManager.get();
    m_uiManager->initUIStateMachine();
    m_uiManager->setupCamera();
    // Linked before the first UI state is entered, so that the code of that state can already use
    // the links.
    linkBattleWorld();
    m_uiManager->uiMachine().setState(UIStates::MENU_SECTION_STATE);

    // 17. the connection machine
    auto addConnectionState = [this](const QString& name, IState* state, const QStringList& from) {
        // One pointer goes to two places: m_connectionStates keeps the state object, and the
        // machine gets it under its name with the list of states it may be entered from. A room
        // follows the lobby alone, while each of the other two states can follow either of the
        // remaining ones.
        m_connectionStates.emplace_back(state);
        m_connectionState.addState(name, state, from);
    };
    addConnectionState(States::NOT_CONNECTED_STATE, new NotConnectedState,
                       {States::LOBBY_STATE, States::ROOM_STATE});
    addConnectionState(States::LOBBY_STATE, new LobbyState, {States::NOT_CONNECTED_STATE, States::ROOM_STATE});
    addConnectionState(States::ROOM_STATE, new RoomState, {States::LOBBY_STATE});
    m_connectionState.setState(States::NOT_CONNECTED_STATE);

    // 18. the frame loop
    m_lastFrameTime = double(kf::Application::millis());
    resumeUpdate();

    // 19.
    m_socialInterface->initSocial();

    // 20.
    kf::Application* app = kf::Application::instance();
    // Listening starts last, so neither handler meets a half-built Root. A sleep during the
    // splash, for example, does not write the local store before readDataFiles() has read it.
    app->addEventListener(QString::fromLatin1(kf::Application::ActivateEvent), this, &Root::onWake);
    app->addEventListener(QString::fromLatin1(kf::Application::DeactivateEvent), this, &Root::onSleep);
}

void Root::linkBattleWorld() {
    // The links outlive nothing: once this Root is gone they answer as unset ones do.
    QPointer<Root> self(this);
    // Without a living Root or its UI manager this link answers with an empty state name, and
    // enterUIState below does nothing.
    HudLinks::currentUIState = [self] {
        return self && self->m_uiManager ? self->m_uiManager->uiMachine().current : QString();
    };
    HudLinks::enterUIState = [self](const QString& state) {
        if (self && self->m_uiManager)
            self->m_uiManager->uiMachine().setState(state);
    };
    HudLinks::trackPageView = [](const QString& view) { GATracker::trackPageView(view); };
    // The playStateAssets hook is looked up on each call, not when the link is made, so it may be
    // set or changed later.
    HudLinks::singlePlayerAssets = [] {
        return playStateAssets ? playStateAssets(UIStates::SINGLEPLAYER_SECTION_STATE) : nullptr;
    };
    TankLinks::playFx = [](const QString& name) { SoundsManager::playFx(name); };
    MapHooks::defaults().playEffect = [](const QString& name) { SoundsManager::playFx(name); };
}

void Root::pauseUpdate() {
    // Pausing twice, or before the first resume, is harmless because the handle is tested first.
    if (m_frameConnection)
        QObject::disconnect(m_frameConnection);
    m_frameConnection = {};
}

void Root::resumeUpdate() {
    // A second connection would run onFrame() twice for every tick of the clock.
    if (m_frameConnection)
        return;
    // With no clock given, or after the given one was destroyed, Root makes a real-time clock of
    // its own and owns it as its parent.
    if (!m_clock) {
        m_clock = new kf::FrameClock(kf::FrameClock::Mode::Real, this);
    }
    // The clock's own argument is ignored, as onFrame() measures the elapsed time itself.
    m_frameConnection = connect(m_clock, &kf::FrameClock::frame, this, [this](double) { onFrame(); });
}

void Root::onFrame() {
    if (m_uiManager) {
        m_uiManager->updateUICamera();
        m_uiManager->dummyUpdate();
    }
    const double now = double(kf::Application::millis());
    const double elapsed = now - m_lastFrameTime;
    // Stored on every frame, even when no state is updated, so that the first update after such
    // frames covers only one frame's time.
    m_lastFrameTime = now;
    // An empty name means that no state has been entered yet. The machine takes seconds: 16 ms
    // since the last frame are passed as 0.016.
    if (m_uiManager && !m_uiManager->uiMachine().current.isEmpty())
        m_uiManager->uiMachine().update(elapsed / 1000.0);
}

void Root::onSleep(kf::Event&) {
    log(this, "Game went to sleep !!");
    Utils::writeSO();
    SoundsManager::pauseAll();
}

void Root::onWake(kf::Event&) {
    const bool udp = s_sfx && s_sfx->isUdpReady();
    // The clientConnected hook, when set, decides alone; otherwise the client is asked, and having
    // no client counts as not connected. The UDP flag above only goes into the log line.
    const bool connected = clientConnected ? clientConnected() : (s_sfx && s_sfx->isConnected());
    log(this, "Game Woke Up !! UDP:", udp, "Connection:", connected);
    // The bubble depends on the network alone and is shown even if the client still counts itself
    // as connected.
    if (!kf::NetworkInfo::isAvailable() && m_notificationManager)
        m_notificationManager->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {BubbleNotifications::WIFI_ERROR});
    if (!connected) {
        if (GameUI* ui = gameUI()) {
            // Only in the menu with its tank at rest at the start: in another section, or while a
            // drive runs, enabled gates would let a second drive start on the same tank.
            if (m_uiManager->isMenuAtRest()) {
                ui->buttonsLayer()->enableMenuSection();
                ui->buttonsLayer()->showGatesClosed();
            }
            // Dispatched before the connection machine changes state, so the listeners on the UI
            // hear of the loss first.
            CustomSFXEvent lost(CustomSFXEvent::CONNECTION_LOST);
            ui->dispatchEvent(lost);
        }
        // Outside the test for the UI, so the machine returns to the unconnected state even when
        // there is no GameUI to tell.
        m_connectionState.setState(States::NOT_CONNECTED_STATE);
    }
    // onSleep() paused the sounds whatever this flag said; they are resumed only if it is set, and
    // stay paused otherwise.
    if (GameData::isMusicPlaying)
        SoundsManager::resumeAll();
}
