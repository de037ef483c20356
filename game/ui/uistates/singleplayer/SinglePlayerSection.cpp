/*
 * Runs the single-player state from loading to removal. enter() fills a new asset store, whose
 * progress signal leads to loadGameScreen(); that builds the screen, the camera, the HUD and the
 * rules in this order. startLevel() and onObjectivePopup() then set the flag that lets update()
 * step the world. The reload and next-match events repeat the build on the store already loaded.
 * m_buildCount numbers the builds, so that a delayed callback of an earlier one does nothing.
 */
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"

#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/GameRulesManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/TankLinks.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/HudLinks.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/objectives/ObjectivesPopUp.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "engine/display/Quad.h"
#include "game/objects/tank/Tank.h"
#include "game/utils/Log.h"

#include <QRandomGenerator>
#include <QVariantMap>

namespace {
// Looked up on each use instead of kept, since the pop-up can be destroyed in between; null when
// there is none.
AssetsLoadingPopUp* loader() {
    return qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
}

StateMachine* uiMachine() {
    Root* root = Root::root();
    return root && root->uiManager() ? &root->uiManager()->uiMachine() : nullptr;
}
} // namespace

const QStringList& SinglePlayerSection::assetFolders() {
    static const QStringList folders{QStringLiteral("assets/singleplayercontent"),
                                     QStringLiteral("assets/multiplaycontent"), QStringLiteral("assets/maps"),
                                     QStringLiteral("assets/game_effects_layers")};
    return folders;
}

kf::AssetManager* SinglePlayerSection::assets() {
    // The section's own store stays alive after exit(), until the next entry replaces it or the
    // section goes.
    if (singlePlayerAssets)
        return singlePlayerAssets;
    return Root::currentAssets();
}

SinglePlayerSection::SinglePlayerSection(QObject* parent) : QObject(parent) {
    ObjectivesPopUp::registerMaker();
    installLinks();
}

SinglePlayerSection::~SinglePlayerSection() {
    removeGameScreen();
}

SinglePlayerScreen* SinglePlayerSection::screen() const {
    return m_screen;
}

GameHud* SinglePlayerSection::hud() const {
    return m_hud;
}

// The links tested with "if" keep a function set earlier, the others are overwritten.
// playStateAssets is wrapped instead, so states other than this one still reach the function set
// before. The store links read singlePlayerAssets when they are called and so follow the store
// that each entry replaces.
void SinglePlayerSection::installLinks() {
    // While this state is current its store is the current one.
    Root::playStateAssets = [previous = Root::playStateAssets](const QString& state) -> kf::AssetManager* {
        if (state == UIStates::SINGLEPLAYER_SECTION_STATE)
            return singlePlayerAssets;
        return previous ? previous(state) : nullptr;
    };
    HudLinks::singlePlayerAssets = [] { return static_cast<kf::AssetManager*>(singlePlayerAssets); };
    if (!HudLinks::currentUIState)
        HudLinks::currentUIState = [] {
            StateMachine* machine = uiMachine();
            return machine ? machine->current : QString();
        };
    if (!HudLinks::enterUIState)
        HudLinks::enterUIState = [](const QString& state) {
            if (StateMachine* machine = uiMachine())
                machine->setState(state);
        };
    TankLinks::trackRules = [] { GameRulesManager::track(); };
    if (!TankLinks::playFx)
        TankLinks::playFx = [](const QString& name) { SoundsManager::playFx(name); };
}

void SinglePlayerSection::showLoader() {
    PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                            QVariantMap{{QStringLiteral("type"), AssetsLoadingPopUp::GAMEPLAY_LOADER}});
    PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
}

void SinglePlayerSection::enter() {
    log(this, QStringLiteral("Entered"));
    // Keeps update() idle until the new level starts.
    m_isGameScreenLoaded = false;
    GameData::isGameOver = false;
    showLoader();
    if (Root* root = Root::root())
        if (UIManager* ui = root->uiManager())
            ui->hideUIMap(); // the menu section builds the map again on return

    log(this, QStringLiteral("loading started.."));
    m_loadingDone = false;
    Root* root = Root::root();
    auto store = std::make_unique<kf::AssetManager>(root ? root->scaleFactor() : 1.0);
    for (const QString& folder : assetFolders() + extraFolders)
        store->enqueue(folder);
    connect(store.get(), &kf::AssetManager::progress, this, &SinglePlayerSection::onProgress);
    // The previous entry's store goes once the new one takes its place (textures are shared, so
    // nothing that still shows one of its pictures dangles).
    singlePlayerAssets = store.get();
    m_store = std::move(store);
    // Started last: onProgress() accepts only signals of m_store, so a progress sent from inside
    // this call would be dropped if the store were not yet connected and in its place.
    m_store->loadQueue();
}

void SinglePlayerSection::onProgress(double ratio) {
    // Signals of a replaced store are ignored, and a second ratio of 1 builds no second level.
    if (m_loadingDone || sender() != m_store.get())
        return;
    if (AssetsLoadingPopUp* popup = loader())
        popup->setProgress(ratio);
    if (ratio < 1)
        return;
    m_loadingDone = true;
    log(this, QStringLiteral("Loading completed"));
    loadGameScreen();
}

void SinglePlayerSection::loadGameScreen() {
    // Marks this build; callbacks of an earlier one compare the number and give up.
    ++m_buildCount;
    GameData::myCoins = GameData::totalCoins = GameData::myDeaths = GameData::myKills = GameData::myChips = 0;
    // The default goes in before the map is built, because a rule box of the map may set its own
    // life count, which a later reset would overwrite.
    GameData::totalSinglePlayerLives = Constants::TOTAL_DEFAULT_SINGLE_PLAYER_LIVES;
    GameData::isExitReached = GameData::iLeftTheGame = GameData::isMatchTimeOver = false;

    Root* root = Root::root();
    auto* screen = new SinglePlayerScreen();
    m_screen = screen;
    if (root)
        root->addChild(screen);
    screen->showScreen();

    if (root && !m_listening) {
        root->addEventListener(GamePlayEvent::RELOAD_MATCH, this, &SinglePlayerSection::onReloadMatch);
        root->addEventListener(GamePlayEvent::NEXT_MATCH, this, &SinglePlayerSection::onNextMatch);
        m_listening = true;
    }

    // The camera takes the container, the tank and the boundary that the screen's constructor
    // made, so it cannot be made earlier.
    m_camera = std::make_unique<kf::Camera>(screen->camContainer, screen->tank, false);
    m_camera->addLayer(QStringLiteral("background"), screen->map, 0);
    m_camera->addLayer(QStringLiteral("character"), screen->tank, 0);
    m_camera->setBoundary(screen->boundary);
    m_camera->setZoom(0.8);
    m_camera->start();

    // Added to the root after the screen, and so drawn above it.
    auto* hud = new GameHud();
    m_hud = hud;
    if (root)
        root->addChild(hud);
    screen->setHud(hud);
    screen->setCamera(m_camera.get());

    GameRulesManager::init(screen);

    if (AssetsLoadingPopUp* popup = loader()) {
        const double ratio = random ? random() : QRandomGenerator::global()->generateDouble();
        // Kept below 1, which the delayed call sets: a draw of 0.9996 becomes 0.999.
        popup->setProgress(std::clamp(ratio, 0.0, 0.999));
        const quint32 build = m_buildCount;
        QPointer<SinglePlayerSection> self(this);
        kf::Juggler::main().delayedCall(
            1, [self, build] {
                // A reload within the second removes this level and builds another, so m_screen
                // alone proves nothing: if this call holds build 3 and the count is now 4, it must
                // not start the new level early.
                if (!self || build != self->m_buildCount || !self->m_screen)
                    return;
                if (AssetsLoadingPopUp* popup = loader())
                    popup->setProgress(1);
                self->startLevel();
            },
            screen);
    } else {
        startLevel();
    }
}

void SinglePlayerSection::startLevel() {
    if (!m_screen)
        return;
    // Practice has no objectives card and starts at once; other match types wait for the card to
    // close.
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_PRACTICE)) {
        onObjectivePopup();
        return;
    }
    PopUpManager::initPopUp(PopUps::OBJECTIVES_POPUP);
    PopUp* popup = PopUpManager::popUp(PopUps::OBJECTIVES_POPUP);
    PopUpManager::showPopUp(PopUps::OBJECTIVES_POPUP);
    if (!popup)
        return;
    const quint32 build = m_buildCount;
    QPointer<SinglePlayerSection> self(this);
    popup->addEventListener(
        PopUp::CLOSE,
        [self, build](kf::Event&) {
            // A close that arrives after a rebuild must not start the newer level.
            if (self && build == self->m_buildCount && self->m_screen)
                self->onObjectivePopup();
        },
        m_screen.data());
}

// Lets update() step the world from the next frame. The timer starts here and not in
// loadGameScreen(), so loading and reading the card cost the player no time; it runs in
// infiltration only.
void SinglePlayerSection::onObjectivePopup() {
    if (!m_screen)
        return;
    GameData::isGameOver = false;
    m_isGameScreenLoaded = true;
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_INFILTRATE) && m_hud && m_screen->map)
        m_hud->setTimerAndStart(m_screen->map->gameTime);
}

void SinglePlayerSection::update(double elapsedTime) {
    if (!m_isGameScreenLoaded || !m_screen)
        return;
    // updateScreen() updates the camera too, but returns early once the game is over; this call
    // keeps the camera going then.
    if (m_camera)
        m_camera->update();
    m_screen->updateScreen(elapsedTime);
}

void SinglePlayerSection::onReloadMatch(kf::Event&) {
    // Shown first, because loadGameScreen() looks for the loader to choose between its one-second
    // wait and an immediate start. The store is not loaded again.
    showLoader();
    removeGameScreen();
    loadGameScreen();
}

void SinglePlayerSection::onNextMatch(kf::Event&) {
    showLoader();
    removeGameScreen();
    // The limit is the level count of the record with id 4, the infiltration match type. With 20
    // levels, 19 steps to 20, while 20 stays and the same level is built again. Without such a
    // record the limit is 0 and the number does not change.
    quint32 bound = 0;
    // The smaller of the stated count and the list's size, so the index stays inside the list.
    const qsizetype n = std::min<qsizetype>(GameData::totalSinglePlayerMatches, GameData::singlePlayerMatches.size());
    for (qsizetype i = 0; i < n; ++i)
        if (GameData::singlePlayerMatches.at(i).id == 4)
            bound = GameData::singlePlayerMatches.at(i).totalLevels;
    if (GameData::currentMapNumber < bound)
        ++GameData::currentMapNumber;
    loadGameScreen();
}

// With no level built this only resets flags, so exit() and the destructor can both call it.
void SinglePlayerSection::removeGameScreen() {
    if (m_listening) {
        if (Root* root = Root::root()) {
            root->removeEventListener(GamePlayEvent::RELOAD_MATCH, this, &SinglePlayerSection::onReloadMatch);
            root->removeEventListener(GamePlayEvent::NEXT_MATCH, this, &SinglePlayerSection::onNextMatch);
        }
        m_listening = false;
    }
    m_isGameScreenLoaded = false;
    GameData::isGameOver = false;
    if (m_screen) {
        SinglePlayerScreen* screen = m_screen;
        // Cleared before the teardown, so that callbacks run by it find no level.
        m_screen = nullptr;
        screen->hideScreen();
        screen->dispose();
    }
    if (m_hud) {
        m_hud->dispose();
        m_hud = nullptr;
    }
    m_camera.reset();
}

void SinglePlayerSection::exit() {
    log(this, QStringLiteral("exit"));
    // Leaving while the store still loads: no level is built afterwards, and the loader and the
    // objectives card go with the section.
    m_loadingDone = true;
    PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
    PopUpManager::destroyPopUp(PopUps::OBJECTIVES_POPUP);
    removeGameScreen();
    // The step uses no section pointer, so it does not need the section to exist four seconds
    // later.
    kf::Juggler::main().delayedCall(4, [] { rateStep(); }, Root::root());
}

void SinglePlayerSection::rateStep() {
    // The offer goes through the menu root of the moment; without one (its load still running)
    // the count still steps and the offer is skipped.
    Root* root = Root::root();
    // Counting from 0, four exits raise the counter to 4; the fifth sets it back to 0 and makes
    // the offer.
    if (GameData::rateAppCounter >= 4) {
        GameData::rateAppCounter = 0;
        if (GameUI* ui = root ? root->gameUI() : nullptr)
            ui->showRatePopUp();
    } else {
        ++GameData::rateAppCounter;
    }
}
