/*
 * Builds the world of one level, steps it and takes it down again. The constructor makes the map
 * first, since the tank, the bots and the objective layer take their data from it; setHud() then
 * wires the events and makes the bullet manager, which is given the HUD. During play the handlers
 * change the shared counters before they call GameRulesManager::track(), and GameData::isGameOver
 * freezes the frame step. hideScreen() runs its teardown once, and m_hidden then turns later
 * frames and the lives and time checks into no-ops.
 */
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"

#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/TankStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/BulletManager.h"
#include "game/managers/GameRulesManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/UpgradeButtons.h"
#include "game/ui/objectives/ObjectiveLayer.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"
#include "game/utils/Log.h"

#include <QVariantMap>

#include <cmath>

namespace {
// A pickup type needs an entry here and a branch in onMapEvent(): without the entry its event is
// not wired to the screen.
const QStringList& mapEvents() {
    static const QStringList events{
        GamePlayEvent::COIN_COLLECTION_EVENT,         GamePlayEvent::SHIELD_COLLECTION_EVENT,
        GamePlayEvent::TANK_SPEED_COLLECTION_EVENT,   GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT,
        GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT, GamePlayEvent::CHECKPOINT_REACHED,
        GamePlayEvent::TROPHY_COLLECTION_EVENT,       GamePlayEvent::REACHED_EXIT,
        GamePlayEvent::AI_CHIP_COLLECTION_EVENT,      GamePlayEvent::FREEZE_COLLECTION_EVENT,
    };
    return events;
}

kf::Stage* theStage() {
    Root* root = Root::root();
    return root ? root->stage() : nullptr;
}

// NaN and infinity become 0, so the boundary gets a finite size even when the map size is not
// usable.
double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}
} // namespace

SinglePlayerScreen::SinglePlayerScreen(const QString& tmxPath, QObject* parent)
    : kf::Sprite(parent), m_tmxPath(tmxPath) {
    initArt();
}

SinglePlayerScreen::~SinglePlayerScreen() {
    if (!m_hidden)
        hideScreen();
}

ObjectiveLayer* SinglePlayerScreen::objectiveLayer() const {
    return m_objectiveLayer;
}

GameHud* SinglePlayerScreen::gameHud() const {
    return m_hud;
}

kf::Button* SinglePlayerScreen::secondaryWeaponButton() const {
    return m_weaponButton;
}

kf::Button* SinglePlayerScreen::armorButton() const {
    return m_armorButton;
}

void SinglePlayerScreen::initArt() {
    camContainer = new kf::Sprite;
    addChild(camContainer);

    QString path = m_tmxPath;
    // Without a given path the match type and level number pick the file. With no store the path
    // stays empty; the map object is made all the same, and a build error is only logged, so the
    // steps below can rely on a map pointer.
    if (path.isEmpty()) {
        kf::AssetManager* store = SinglePlayerSection::assets();
        const QString name = GameMap::mapAssetName(GameData::CURRENT_MATCH_TYPE, GameData::currentMapNumber);
        path = store ? store->getTileMapPath(name) : QString();
    }
    map = new GameMap(path);
    if (!map->buildError().isEmpty())
        log(this, QStringLiteral("map not built"), map->buildError());
    // A rule box with no usable life count leaves the default.
    if (!(GameData::totalSinglePlayerLives >= 1))
        GameData::totalSinglePlayerLives = Constants::TOTAL_DEFAULT_SINGLE_PLAYER_LIVES;
    map->hooks.trackRules = [] { GameRulesManager::track(); };
    map->hooks.playEffect = [](const QString& name) { SoundsManager::playFx(name); };
    camContainer->addChild(map);

    // Invisible and deaf to touch: the section hands it to the camera as the limit of the view.
    boundary = new kf::Quad(finiteOrZero(GameData::MAP_WIDTH), finiteOrZero(GameData::MAP_HEIGHT), Qt::black);
    boundary->setAlpha(0);
    boundary->setTouchable(false);
    camContainer->addChild(boundary);

    tank = new Tank;
    tank->primaryWeaponID = GameData::primaryWeaponID;
    tank->secondaryWeaponID = GameData::secondaryWeaponID;
    tank->setTankType(GameData::currentTankNum);
    tank->setTankPos(Vector2d(map->playerX, map->playerY));
    // With no physics space the tank gets no mechanics here, and setHud() makes no bullet manager.
    if (kf::Space* space = map->space())
        tank->initTankMechanics(*space, map->tankCollisionType);
    if (tank->tankBody())
        tank->setPosition(map->playerX, map->playerY);
    camContainer->addChild(tank);

    if (botMaker) {
        for (const auto& record : map->enemiesData) {
            // Null records and other types are passed over, and the maker may return null, so
            // m_bots can be shorter than enemiesData but keeps its order.
            if (!record || (record->type != QLatin1String("enemy_0") && record->type != QLatin1String("enemy_1")))
                continue;
            if (ScreenBot* bot = botMaker(record, *map)) {
                camContainer->addChild(bot->botDisplay());
                m_bots.append(bot);
            }
        }
    }

    kf::Stage* stage = theStage();
    // The layer hangs on the stage, not under this sprite, so removing the screen's children does
    // not reach it; hideScreen() disposes it through its own pointer, as it does the two stage
    // buttons.
    auto* layer = new ObjectiveLayer(map);
    m_objectiveLayer = layer;
    if (stage)
        stage->addChild(layer);
    layer->init();
    layer->setPosition(50, 200);
    layer->showAll();

    const UpgradeButtons::Buttons upgrades = UpgradeButtons::make(SinglePlayerSection::assets(), stage, tank);
    m_weaponButton = upgrades.weapon;
    m_armorButton = upgrades.armor;

    setTouchable(false);
}

// The section calls this before setHud(), so a TANK_SPAWN sent from inside this call has no
// listener here yet.
void SinglePlayerScreen::showScreen() {
    if (tank)
        tank->tankStates().setState(TankStates::SPAWN_STATE);
    for (ScreenBot* bot : std::as_const(m_bots))
        bot->setNativeState();
}

// Needs the map and the tank of initArt(). With a null HUD the map and tank events are still
// wired, and only the time-over listener is left out.
void SinglePlayerScreen::setHud(GameHud* gameHud) {
    m_hud = gameHud;
    if (gameHud) {
        gameHud->showHud();
        gameHud->addEventListener(GameHud::COMPLETE, this, &SinglePlayerScreen::onTimeComplete);
    }
    for (const QString& type : mapEvents())
        map->addEventListener(type, this, &SinglePlayerScreen::onMapEvent);
    tank->addEventListener(GamePlayEvent::TANK_SPAWN, this, &SinglePlayerScreen::onTankSpawn);
    tank->addEventListener(GamePlayEvent::SHIELD_OVER, this, &SinglePlayerScreen::onShieldOver);

    if (kf::Space* space = map->space()) {
        m_bulletManager = new BulletManager(*space, map->bulletCollisionType, map->botBulletType, camContainer,
                                            gameHud, tank, this);
        map->assignBulletManager(m_bulletManager);
    }
}

void SinglePlayerScreen::setCamera(kf::Camera* camera) {
    m_camera = camera;
}

void SinglePlayerScreen::onMapEvent(kf::Event& event) {
    const QString& type = event.type();
    auto* play = dynamic_cast<GamePlayEvent*>(&event);
    const qint32 retention = play ? play->retentionTime : 0;
    bool runTrack = false;
    if (type == GamePlayEvent::COIN_COLLECTION_EVENT) {
        ++GameData::myCoins;
        if (m_hud)
            m_hud->updateHud();
        runTrack = true;
    } else if (type == GamePlayEvent::CHECKPOINT_REACHED) {
        ++GameData::myCheckPoints;
        runTrack = true;
    } else if (type == GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT) {
        // Half the armour value is added, cut to a whole number: an armour of 75 gives 37.
        tank->setTankHealth(tank->tankHealth() + qint32(tank->tankData().armor / 2));
        runTrack = true;
    } else if (type == GamePlayEvent::TROPHY_COLLECTION_EVENT || type == GamePlayEvent::REACHED_EXIT) {
        runTrack = true;
    } else if (type == GamePlayEvent::AI_CHIP_COLLECTION_EVENT) {
        ++GameData::myChips;
        log(this, QStringLiteral("AI Chip collected !!"));
    } else if (type == GamePlayEvent::FREEZE_COLLECTION_EVENT) {
        for (ScreenBot* bot : std::as_const(m_bots))
            bot->setIsFreezed(true);
    } else if (type == GamePlayEvent::SHIELD_COLLECTION_EVENT) {
        if (m_hud)
            m_hud->showPowerup(GameHud::SHIELD_BUBBLE, retention);
    } else if (type == GamePlayEvent::TANK_SPEED_COLLECTION_EVENT) {
        // While a speed-up runs, another pickup leaves its duration and flag as they are; the
        // damage pickup below works the same way.
        if (!tank->isSpeedUp()) {
            tank->speedUpDuration = retention;
            tank->setIsSpeedUp(true);
        }
        if (m_hud)
            m_hud->showPowerup(GameHud::TANK_SPEED_BUBBLE, retention);
    } else if (type == GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT) {
        if (m_bulletManager && !m_bulletManager->isDamageUp()) {
            m_bulletManager->bulletDamageRetentionTime = retention;
            m_bulletManager->setIsDamageUp(true);
        }
        if (m_hud)
            m_hud->showPowerup(GameHud::BULLET_DAMAGE_BUBBLE, retention);
    }
    // Comes last, so the rules run with the counters and the health already changed.
    if (runTrack)
        GameRulesManager::track();
}

void SinglePlayerScreen::onShieldOver(kf::Event&) {
    if (m_hud)
        m_hud->hidePowerUp(GameHud::SHIELD_BUBBLE);
}

void SinglePlayerScreen::onTankSpawn(kf::Event&) {
    if (m_hud)
        m_hud->updateHud();
    livesCheck();
}

// Runs on each respawn. With 3 lives, deaths 1 and 2 play on and death 3 ends the level. A NaN
// life count would fail the comparison and end the level at the first respawn; the negated >= test
// in initArt() replaces such a value by the default.
void SinglePlayerScreen::livesCheck() {
    if (m_hidden || GameData::isGameOver)
        return;
    // Deaths count only in infiltration; the level ends once they reach the lives.
    if (double(GameData::myDeaths) < GameData::totalSinglePlayerLives)
        return;
    // Set before the pop-up, so the world stands still behind it and a further respawn cannot open
    // a second one.
    GameData::isGameOver = true;
    const QVariantMap data{{QStringLiteral("numOfStars"), 0}};
    PopUpManager::initPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, data);
    PopUpManager::showPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, data);
}

void SinglePlayerScreen::onTimeComplete(kf::Event&) {
    if (m_hidden || GameData::isGameOver)
        return;
    // Running out of time does not end the level by itself here: the flag is raised first, then
    // the rules run with it in place.
    GameData::isMatchTimeOver = true;
    GameRulesManager::track();
}

void SinglePlayerScreen::updateScreen(double elapsedTime) {
    if (GameData::isGameOver || m_hidden)
        return;
    map->updateSpace(elapsedTime);
    // A level that ended inside the step (a pickup or a hit met the rules) still finishes this
    // frame; it stands still from the next one. Only a screen removed meanwhile stops here.
    if (m_hidden)
        return;
    map->updateCollectiblesQB();
    tank->updateTankMechanics(elapsedTime, m_hud.data());
    tank->updateTank();
    runBotPass();
    if (m_bulletManager)
        m_bulletManager->updateBullets(elapsedTime);
    // Updated after the tank has moved, so the camera follows this frame's position.
    if (m_camera)
        m_camera->update();
}

void SinglePlayerScreen::runBotPass() {
    BasicEnemyBot::updateBots(m_bots, [] { GameRulesManager::track(); });
}

void SinglePlayerScreen::hideScreen() {
    if (m_hidden)
        return;
    // Set first, so that a lives or time check called during the teardown returns at once.
    m_hidden = true;
    if (m_objectiveLayer)
        m_objectiveLayer->dispose();
    if (tank) {
        tank->dispose();
        tank = nullptr;
    }
    // Only the pointers go: the bots belong to camContainer, which is disposed below.
    m_bots.clear();
    if (map) {
        map->disposeMap();
        map->dispose();
        map = nullptr;
    }
    if (camContainer) {
        camContainer->dispose();
        camContainer = nullptr;
        boundary = nullptr;
    }
    if (m_bulletManager) {
        m_bulletManager->despose();
        // Deletion waits for the event loop, so a hide called from inside the manager's own code
        // still returns to a live object.
        m_bulletManager->deleteLater();
        m_bulletManager = nullptr;
    }
    removeChildren(true);
    if (m_weaponButton)
        m_weaponButton->dispose();
    if (m_armorButton)
        m_armorButton->dispose();
    // The section owns the HUD and the camera; the screen just lets go of them.
    m_hud = nullptr;
    m_camera = nullptr;
    SoundsManager::stopSound();
    SoundsManager::playMenuSound(2);
}
