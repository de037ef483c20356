/*
 * Builds the display tree of the menu map and carries out the requests that change it as a whole:
 * connection lamps, glow, unlocked pop-up, rating prompt and grey-out. The constructor makes just
 * the container, the glow and the buttons layer; menuMap, the tanks and the camera target stay
 * null until initMapAndTank has run, so that call must come before a camera is set up on this map.
 * The two overlays are put on the stage instead of into this tree, which is why they are held by
 * guarded pointers and disposed by a call of their own.
 */
#include "game/ui/GameUI.h"

#include "engine/anim/Pop.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIData.h"
#include "game/managers/PopUpManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/menumap/MenuMap.h"

namespace {
constexpr double kGlowIn = 0.3;
constexpr double kGlowOut = 0.2;
} // namespace

GameUI::GameUI(QObject* parent) : kf::Sprite(parent) {
    setName(QStringLiteral("gameUI"));
    sections = new kf::Sprite;
    sections->setName(QStringLiteral("sections"));
    addChild(sections);
    // Without an asset store the glow gets an empty texture, so the image exists in either case
    // and showGlow and hideGlow need no null check.
    m_glow = new kf::Image(Root::assets() ? Root::assets()->getTexture(QStringLiteral("BlueEffect"))
                                          : kf::Texture());
    m_glow->setName(QStringLiteral("glow"));
    m_glow->setTouchable(false);
    addChild(m_glow);
    m_buttonsLayer = new ButtonsLayer(Root::assets());
    addChild(m_buttonsLayer);
}

// The overlays are not children of this sprite, so its own teardown does not reach them. After an
// earlier disposeOverlays both slots are null and this call does nothing.
GameUI::~GameUI() {
    disposeOverlays();
}

// A hook, once set, decides alone and the client is not asked. Without a hook, a missing client
// counts as not ready.
bool GameUI::isUdpReady() {
    if (ServiceHooks::isUdpReady)
        return ServiceHooks::isUdpReady();
    kf::ServerClient* client = Root::sfx();
    return client && client->isUdpReady();
}

void GameUI::initMapAndTank() {
    m_mapFilter = kf::ColorMatrixFilter();
    menuMap = new MenuMap(Root::assets());
    sections->addChild(menuMap);

    m_buttonsLayer->initMenuSectionButtons();
    m_buttonsLayer->initGarageSectionButtons();
    m_buttonsLayer->initLobbySectionButtons();

    // The weapon first, so that the tank type builds the matching turret.
    playerTank = new Tank;
    playerTank->setName(QStringLiteral("playerTank"));
    playerTank->primaryWeaponID = GameData::primaryWeaponID;
    playerTank->setTankType(GameData::currentTankNum);
    playerTank->setTankGlowType(Tank::DUMMY);
    playerTank->displayName = GameData::playerProfile ? GameData::playerProfile->displayName() : QString();
    playerTank->setPosition(UIData::playerStartPos.x(), UIData::playerStartPos.y());
    sections->addChild(playerTank);

    dummyCamera = new kf::Sprite;
    dummyCamera->setName(QStringLiteral("dummyCamera"));
    // The quad is 2 * 50 = 100 units a side and shifted by -50 on both axes, so the origin of the
    // camera target is the middle of its area.
    auto* area = new kf::Quad(2 * DUMMY_CAMERA_RADIUS, 2 * DUMMY_CAMERA_RADIUS, Qt::transparent);
    area->setPosition(-DUMMY_CAMERA_RADIUS, -DUMMY_CAMERA_RADIUS);
    dummyCamera->addChild(area);
    dummyCamera->setTouchable(false);
    dummyCamera->setPosition(UIData::playerStartPos.x(), UIData::playerStartPos.y());
    sections->addChild(dummyCamera);

    dummyTank = new Tank;
    dummyTank->setName(QStringLiteral("dummyTank"));
    dummyTank->setTankGlowType(Tank::DUMMY);
    dummyTank->setPosition(DUMMY_TANK_START.x(), DUMMY_TANK_START.y());
    dummyTank->setVisible(false);
    sections->addChild(dummyTank);

    addOverlay(m_infoScreen, infoScreenMaker);
    addOverlay(m_unlockedPopUp, unlockedPopUpMaker);
}

// The slot stays as it was when the maker is unset or returns null. An overlay that was made is
// stored even if there is no stage to put it on, so disposeOverlays can still reach it.
void GameUI::addOverlay(QPointer<kf::Sprite>& slot, const std::function<kf::Sprite*()>& maker) {
    if (!maker)
        return;
    kf::Sprite* overlay = maker();
    if (!overlay)
        return;
    overlay->setPosition(Constants::STAGE_WIDTH / 2.0, Constants::STAGE_HEIGHT / 2.0);
    overlay->setVisible(false);
    if (Root* root = Root::root())
        if (kf::Stage* stage = root->stage())
            stage->addChild(overlay);
    slot = overlay;
}

void GameUI::disposeOverlays() {
    for (QPointer<kf::Sprite>* slot : {&m_infoScreen, &m_unlockedPopUp}) {
        if (*slot)
            (*slot)->dispose();
        *slot = nullptr;
    }
}

void GameUI::initMapButtons() {
    m_buttonsLayer->initGameOptions();
}

// The state is read once, so both lamps are set from the same answer. A lamp the layer does not
// have is skipped.
void GameUI::updateConnectionBoard() {
    const bool ready = isUdpReady();
    if (kf::Image* lamp = m_buttonsLayer->getImage(Constants::IMG_CONNECTED))
        lamp->setVisible(ready);
    if (kf::Image* lamp = m_buttonsLayer->getImage(Constants::IMG_NOT_CONNECTED))
        lamp->setVisible(!ready);
}

void GameUI::showGlow() {
    kf::Pop::fade(m_glow, 1, kGlowIn);
}

void GameUI::hideGlow() {
    kf::Pop::fade(m_glow, 0, kGlowOut);
}

// Making the pop-up visible is left to `showUnlocked`: it was created hidden, and here it is just
// moved up the stage.
void GameUI::showUnlockedPopup(quint32 achID) {
    kf::Sprite* popup = m_unlockedPopUp;
    if (!popup)
        return;
    if (Root* root = Root::root())
        if (kf::Stage* stage = root->stage())
            stage->addChild(popup); // to the top, above pop-ups opened since the build
    if (showUnlocked)
        showUnlocked(popup, achID);
}

void GameUI::showRatePopUp() {
    if (GameData::isRatedByUser)
        return;
    PopUpManager::initPopUp(PopUps::RATE_APP_POPUP);
    PopUpManager::showPopUp(PopUps::RATE_APP_POPUP);
}

// The flag has no reset in this class. A rebuilt map is a new GameUI, which is how it starts again
// with the flag false and a fresh filter.
void GameUI::fadeOutLayer() {
    m_mapFilter = kf::ColorMatrixFilter::desaturated();
    if (menuMap)
        menuMap->setPictureFilter(m_mapFilter);
    m_buttonsLayer->fadeOutLayer();
    m_greyedOut = true;
}
