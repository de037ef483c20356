/*
 * Runs the life cycle of the menu map and sets up the UI state machine. The constructor builds a
 * first map, transparent and invisible; showUIMap fades the current map in or replaces it, and
 * hideUIMap either fades it out and keeps it or destroys it and releases its textures. showUIMap
 * sets up a camera just for a map it rebuilds, so the one built at construction needs a separate
 * setupCamera call. The per-frame functions obey the hidden and stop flags, and the camera has to
 * go before the map whose sprites it was given.
 */
#include "game/ui/UIManager.h"

#include "engine/anim/Pop.h"
#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "game/core/Root.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/Tank.h"
#include "game/states/NotConnectedState.h"
#include "game/ui/GameUI.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/menumap/MenuMap.h"
#include "game/ui/modeselection/ModeSelectionBox.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/tutorial/TutorialPopUp.h"
#include "game/ui/uistates/garage/GarageSection.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/ui/uistates/lobby/LobbySection.h"
#include "game/ui/uistates/menu/MenuSection.h"
#include "game/ui/uistates/menu/PlaceholderState.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"
#include "game/utils/Log.h"

UIManager::UIManager() {
    ModeSelectionBox::registerPopUps();
    // The tutorial greys out whichever map is current when it closes at the practice step.
    TutorialPopUp::fadeOutMenuLayer = [] {
        // The map is looked up at each call and no pointer is kept, because hideUIMap and
        // showUIMap replace the GameUI. The null checks also cover the time before
        // Root::uiManager() is set.
        Root* root = Root::root();
        if (GameUI* ui = root && root->uiManager() ? root->uiManager()->gameUI() : nullptr)
            ui->fadeOutLayer();
    };
    // Entering "notConnectedState" refreshes the board of whichever map exists.
    NotConnectedState::updateConnectionBoard = [] {
        Root* root = Root::root();
        if (GameUI* ui = root ? root->gameUI() : nullptr)
            ui->updateConnectionBoard();
    };
    buildMap();
    PopUpManager::initPopUp(PopUps::LOGIN_SCREEN);
}

// The camera goes first, since it was given pointers to sprites of the map. The map itself is not
// disposed here, just its overlays, which sit on the stage.
UIManager::~UIManager() {
    m_camera.reset();
    if (m_gameUI)
        m_gameUI->disposeOverlays();
}

// The list is built on the first call, so it does not have to be initialised in step with the
// names in MenuMap at program start.
const QStringList& UIManager::mapTextures() {
    static const QStringList names{QStringLiteral("extra1"), QStringLiteral("extra2"),
                                   MenuMap::GARAGE,          MenuMap::MENU,
                                   MenuMap::MULTIPLAYER,     MenuMap::USER_DETAILS};
    return names;
}

void UIManager::initUIStateMachine() {
    m_states.clear();
    // m_states owns the state objects, while the machine gets a plain pointer to the same object.
    // The vector therefore has to keep them as long as the machine may use them.
    auto add = [this](const QString& name, IState* state, const QStringList& from) {
        m_states.emplace_back(state);
        m_uiMachine.addState(name, state, from);
    };
    // Also kept under its own type, because isMenuAtRest needs isAtRest(); ownership stays with
    // m_states.
    m_menuSection = new MenuSection(this);
    add(UIStates::MENU_SECTION_STATE, m_menuSection,
        {UIStates::SINGLEPLAYER_SECTION_STATE, UIStates::GARAGE_SECTION_STATE, UIStates::LOBBY_SECTION_STATE,
         UIStates::GAME_STATE});
    add(UIStates::SINGLEPLAYER_SECTION_STATE, new SinglePlayerSection, {UIStates::MENU_SECTION_STATE});
    add(UIStates::GARAGE_SECTION_STATE, new GarageSection(this),
        {UIStates::MENU_SECTION_STATE, UIStates::LOBBY_SECTION_STATE});
    add(UIStates::LOBBY_SECTION_STATE, new LobbySection(this),
        {UIStates::MENU_SECTION_STATE, UIStates::GARAGE_SECTION_STATE, UIStates::GAME_STATE});
    // A match is entered from the lobby alone, but both the lobby and the menu list the game state
    // as a source, so a match can lead back to either.
    add(UIStates::GAME_STATE, new GamePlayState, {UIStates::LOBBY_SECTION_STATE});
}

IState* UIManager::state(const QString& name) const {
    return m_uiMachine.getState(name);
}

// False until initUIStateMachine has run, as m_menuSection is null before that.
bool UIManager::isMenuAtRest() const {
    return m_menuSection && m_uiMachine.current == UIStates::MENU_SECTION_STATE && m_menuSection->isAtRest();
}

void UIManager::buildMap() {
    auto* ui = new GameUI;
    m_gameUI = ui;
    if (Root* root = Root::root())
        root->addChild(ui);
    ui->initMapAndTank();
    ui->initMapButtons();
    // The flags return to their starting values, so a stop set for the previous map does not
    // freeze the new one. The opponent's tank stays unturned until a caller clears
    // stopDummyUpdate.
    m_isHidden = true;
    m_stopUIUpdate = false;
    m_stopDummyUpdate = true;
    ui->setAlpha(0);
    ui->setVisible(false);
}

void UIManager::setupCamera() {
    GameUI* ui = m_gameUI;
    if (!ui)
        return;
    m_camera = std::make_unique<kf::Camera>(ui->sections, ui->playerTank, true);
    m_camera->addLayer(QStringLiteral("sections"), ui->menuMap);
    m_camera->addLayer(QStringLiteral("playertank"), ui->playerTank);
    m_camera->addLayer(QStringLiteral("buttonsLayer"), ui->buttonsLayer());
    m_camera->setBoundary(ui->menuMap);
    m_camera->setZoom(1);
    // Recording where both tanks stand now makes the first displacement zero. With places left
    // over from an earlier map, the first frame would turn the tanks towards a motion that never
    // took place.
    m_lastTankX = ui->playerTank->x();
    m_lastTankY = ui->playerTank->y();
    m_lastDummyX = ui->dummyTank->x();
    m_lastDummyY = ui->dummyTank->y();
    ui->buttonsLayer()->setPosition(ui->sections->x(), ui->sections->y());
}

void UIManager::updateUICamera() {
    GameUI* ui = m_gameUI;
    if (!ui || m_isHidden || m_stopUIUpdate)
        return;
    // The buttons layer is not a child of `sections`, so its place is copied every frame to keep
    // the buttons over the map.
    ui->buttonsLayer()->setPosition(ui->sections->x(), ui->sections->y());
    turnToMotion(ui->playerTank, m_lastTankX, m_lastTankY, m_tankVelocity);
    if (m_camera)
        m_camera->update();
}

// m_isHidden is not tested here; hideUIMap sets the stop flag as well, which halts this function
// too.
void UIManager::dummyUpdate() {
    GameUI* ui = m_gameUI;
    if (!ui || m_stopDummyUpdate)
        return;
    turnToMotion(ui->dummyTank, m_lastDummyX, m_lastDummyY, m_dummyVelocity);
}

// A tank that moved 3.2 units to the right gives 3.2 / 0.016 = 200 units per second. Both
// components are divided by the same nominal time, so a longer or shorter real frame does not
// change the direction. The velocity must be taken before the last place is overwritten.
void UIManager::turnToMotion(Tank* tank, double& lastX, double& lastY, Vector2d& velocity) {
    velocity.Initialise((tank->x() - lastX) / FRAME_TIME, (tank->y() - lastY) / FRAME_TIME);
    lastX = tank->x();
    lastY = tank->y();
    const double angle = velocity.ToAngle();
    tank->moveTankTo(angle);
    tank->moveTurretTo(angle);
}

void UIManager::showUIMap(bool initUI) {
    if (initUI) {
        if (m_gameUI) {
            log(this, "a map still stood: it goes before the rebuild");
            // destroyMap leaves the textures alone, unlike hideUIMap, because the new map is about
            // to use the atlas the caller has just loaded.
            destroyMap();
        }
        buildMap();
        setupCamera();
    }
    GameUI* ui = m_gameUI;
    if (!ui)
        return;
    m_isHidden = false;
    ui->showGlow();
    ui->setVisible(true);
    kf::Pop::fade(ui, 1, FADE_SECONDS);
    if (Root* root = Root::root())
        if (NotificationManager* bubbles = root->notificationManager())
            bubbles->showProfileBubble();
}

void UIManager::hideUIMap(bool disposeMenu) {
    if (Root* root = Root::root())
        if (NotificationManager* bubbles = root->notificationManager())
            bubbles->hideProfileBubble();
    // Set before the null check, so the per-frame functions stop even when there is no map.
    m_isHidden = true;
    m_stopDummyUpdate = true;
    GameUI* ui = m_gameUI;
    if (!ui)
        return;
    // On this path the map, its camera and its textures stay, so showUIMap() without a rebuild can
    // bring it back.
    if (!disposeMenu) {
        ui->hideGlow();
        kf::Pop::fade(ui, 0, FADE_SECONDS);
        return;
    }
    // The map goes before its textures, so that no image on display loses the texture it draws.
    destroyMap();
    releaseMapTextures();
    log(this, "all texture disposed");
}

void UIManager::destroyMap() {
    m_camera.reset();
    GameUI* ui = m_gameUI;
    // Cleared before the disposal, so code that asks for gameUI() meanwhile gets null and not a
    // map being taken apart.
    m_gameUI = nullptr;
    if (!ui)
        return;
    ui->disposeOverlays();
    ui->removeFromParent();
    ui->dispose();
}

void UIManager::releaseMapTextures() {
    kf::AssetManager* store = Root::assets();
    if (!store)
        return;
    // Every page of the atlas, should it grow beyond one.
    store->removeTextureAtlas(MAP_ATLAS);
    // Further pages end in _2, _3 and so on, and the loop stops at the first number not found:
    // with _2 and _3 loaded it removes both and ends at _4. A gap in the numbering would leave
    // later pages loaded.
    for (int page = 2; store->hasTextureAtlas(MAP_ATLAS + QStringLiteral("_%1").arg(page)); ++page)
        store->removeTextureAtlas(MAP_ATLAS + QStringLiteral("_%1").arg(page));
    for (const QString& name : mapTextures())
        store->removeTexture(name);
}
