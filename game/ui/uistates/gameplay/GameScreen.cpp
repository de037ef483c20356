/*
 * Runs the world of a match: builds the map, moves both tanks, bullets and camera frame by frame,
 * and tells the opponent what happened on this device. The constructor builds the map, the start
 * points and the round-over overlay; the two tanks are added next, and setHud comes after
 * addMyTank because the bullet manager needs the own tank. From then on updateScreen drives the
 * frame, while events of the map, the own tank and the bullet manager end up in handlers that
 * write room-variable pairs and send messages through sendGamePlayUpdate. Match type, coins,
 * deaths, trophy spawn points and the game-over flag live in GameData and are shared with other
 * classes. hideScreen tears it all down once, after which the frame step and the event handlers
 * return at once.
 */
#include "game/ui/uistates/gameplay/GameScreen.h"

#include "game/ui/hud/UpgradeButtons.h"

#include "engine/assets/AssetManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/physics/Body.h"
#include "engine/runtime/Application.h"
#include "game/core/Root.h"
#include "game/data/BulletData.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/events/GamePlayEvent.h"
#include "game/managers/BulletManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/hud/GameHud.h"
#include "game/ui/hud/UpgradeButtons.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/ui/uistates/gameplay/MatchRoomLink.h"
#include "game/ui/uistates/gameplay/PositionMessage.h"
#include "game/ui/uistates/gameplay/RoundOverScreen.h"
#include "game/utils/Log.h"

#include <QRandomGenerator>
#include <QVariantMap>

#include <cmath>
#include <stdexcept>

using kf::proto::DataObject;

namespace {
// What setHud subscribes to on the map. TROPHY_DROP_EVENT is in tankEvents too, with another
// meaning: from the map the drop point is picked among the spawn points, from the tank the event
// brings the point.
const QStringList& mapEvents() {
    static const QStringList events{
        GamePlayEvent::COIN_COLLECTION_EVENT,       GamePlayEvent::TROPHY_COLLECTION_EVENT,
        GamePlayEvent::TROPHY_DROP_EVENT,           GamePlayEvent::SHIELD_COLLECTION_EVENT,
        GamePlayEvent::FREEZE_COLLECTION_EVENT,     GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT,
        GamePlayEvent::TANK_SPEED_COLLECTION_EVENT, GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT,
    };
    return events;
}

// Subscribed on the own tank alone. The opponent's tank gets no listener here, so what happens to
// its local copy is not sent back as if it were ours.
const QStringList& tankEvents() {
    static const QStringList events{GamePlayEvent::TANK_HIT, GamePlayEvent::TANK_SPAWN,
                                    GamePlayEvent::TROPHY_DROP_EVENT, GamePlayEvent::TANK_KILLED,
                                    GamePlayEvent::SHIELD_OVER};
    return events;
}

// The codes whose message is the one byte named like the code: the pickup index (or the flag).
bool carriesByte(const QString& code) {
    // A code outside this list that is sent without data goes out as an empty message.
    static const QStringList codes{QStringLiteral("cc"),  QStringLiteral("sc"),  QStringLiteral("fc"),
                                   QStringLiteral("tc"),  QStringLiteral("bdc"), QStringLiteral("tsc"),
                                   QStringLiteral("thc"), QStringLiteral("gpp"), QStringLiteral("ildg")};
    return codes.contains(code);
}

kf::Stage* theStage() {
    Root* root = Root::root();
    return root ? root->stage() : nullptr;
}

// Keeps a NaN or infinite map size out of the boundary quad, which then gets 0 for that side.
double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}

bool isTrophyMatch() {
    return GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY);
}
} // namespace

GameScreen::GameScreen(GamePlayState* state, const QString& tmxPath, QObject* parent)
    : kf::Sprite(parent), m_state(state), m_tmxPath(tmxPath) {
    // Throws when the player's side is not set, so GameData has to be filled before a screen is
    // made.
    initArt();
}

GameScreen::~GameScreen() {
    if (!m_hidden)
        hideScreen();
}

GameHud* GameScreen::gameHud() const {
    return m_hud;
}

kf::Camera* GameScreen::camera() const {
    return m_camera;
}

RoundOverScreen* GameScreen::roundOverScreen() const {
    return m_roundOver;
}

GamePlayState* GameScreen::state() const {
    return m_state;
}

// This is the shared list that dropTrophy takes points from, so it shrinks during a match; the
// full set stays in m_trophySpawns.
const QList<QPointF>& GameScreen::trophySpawnsLeft() const {
    return GameData::trophySpawnPoints;
}

// The reference is to the tank's own position while the opponent's tank exists, otherwise to the
// stored start point. Take it anew for each use: addOpponentTank and hideScreen change which
// object it names.
Vector2d& GameScreen::remoteOppPos() {
    return oppTank ? oppTank->tankPos() : m_oppTankPos;
}

void GameScreen::initArt() {
    // The side decides the start points and the exit used by the arrows, so any value but 1 or 2
    // stops the build before anything is made.
    if (GameData::I_AM_PLAYER != 1 && GameData::I_AM_PLAYER != 2)
        throw std::logic_error("[GameScreen] GameData not set at GameScreen !!");

    camContainer = new kf::Sprite;
    addChild(camContainer);

    // An explicit path wins. Otherwise the map is looked up in the match store by match type and
    // map number, and without a store the path stays empty.
    QString path = m_tmxPath;
    if (path.isEmpty()) {
        kf::AssetManager* store = GamePlayState::assets();
        const QString name = GameMap::mapAssetName(GameData::CURRENT_MATCH_TYPE, GameData::currentMapNumber);
        path = store ? store->getTileMapPath(name) : QString();
    }
    map = new GameMap(path);
    // A map that failed to build is logged and kept, so later steps test for its space and for the
    // tanks' bodies instead of assuming them.
    if (!map->buildError().isEmpty())
        log(this, QStringLiteral("map not built"), map->buildError());
    // The map reaches sounds, room variables and tanks through these hooks and needs no knowledge
    // of this screen.
    map->hooks.playEffect = [](const QString& name) { SoundsManager::playFx(name); };
    map->hooks.setGameRoomVariable = [](const QString& name, const QVariant& value) {
        MatchRoomLink::writePair(name, value.toInt());
    };
    // The hook is stored in the map, so it holds a guarded pointer: once the screen is gone the
    // lookup gives null instead of touching it.
    QPointer<GameScreen> self(this);
    map->hooks.findTank = [self](const QString& playerName) -> MapTank* {
        if (!self)
            return nullptr;
        // hideScreen sets both members to null, so from then on no name is found.
        for (Tank* t : {self->tank, self->oppTank})
            if (t && t->playerName == playerName)
                return &t->onMap();
        return nullptr;
    };
    camContainer->addChild(map);
    // A drop with no spawn point left reuses one of the map's.
    m_trophySpawns = GameData::trophySpawnPoints;

    // Invisible and untouchable, but as large as the map. It sits in camContainer and so shares
    // the map's coordinates.
    boundary = new kf::Quad(finiteOrZero(GameData::MAP_WIDTH), finiteOrZero(GameData::MAP_HEIGHT), Qt::black);
    boundary->setAlpha(0);
    boundary->setTouchable(false);
    camContainer->addChild(boundary);

    m_remoteOppVel.Initialise(0, 0);
    syncCounter = 0;
    isRoundOverUp = false;
    // The map names its two start points from player 1's side, so player 2 swaps them. Both
    // devices thus agree where each tank starts: player 1 at playerX/playerY, player 2 at
    // oppX/oppY.
    if (GameData::I_AM_PLAYER == 1) {
        m_tankPos.Initialise(map->playerX, map->playerY);
        m_oppTankPos.Initialise(map->oppX, map->oppY);
    } else {
        m_tankPos.Initialise(map->oppX, map->oppY);
        m_oppTankPos.Initialise(map->playerX, map->playerY);
    }

    // A template for dropped trophies: type and size are set once here, and dropTrophyAt fills in
    // x and y before adding it to the map.
    trophyObject = kf::TmxObject{};
    trophyObject.type = Constants::COLLECTIBLE_TROPHY;
    trophyObject.width = TROPHY_SIZE;
    trophyObject.height = TROPHY_SIZE;

    // Goes on the stage, not into this sprite, so it stays centred apart from the map. For the
    // same reason hideScreen has to remove it separately.
    auto* roundOver = new RoundOverScreen(this);
    roundOver->setPosition(kf::Stage::Width / 2.0, kf::Stage::Height / 2.0);
    m_roundOver = roundOver;
    if (kf::Stage* stage = theStage())
        stage->addChild(roundOver);
    setTouchable(false);
}

void GameScreen::addMyTank() {
    tank = new Tank;
    tank->playerName = GameData::myUserName;
    tank->setTankPos(m_tankPos);
    tank->primaryWeaponID = GameData::primaryWeaponID;
    tank->setTankType(GameData::currentTankNum);
    tank->initTankMechanics(map);
    tank->enableHealth();
    camContainer->addChild(tank);
    // A tank gets a body only if its mechanics could be set up; without one it is not placed.
    if (tank->tankBody())
        tank->setPosition(m_tankPos.m_x, m_tankPos.m_y);
    // Listeners are attached before the spawn state is set, so an event raised on entering that
    // state already reaches onTankEvent.
    for (const QString& type : tankEvents())
        tank->addEventListener(type, this, &GameScreen::onTankEvent);
    // Keyed by the same name as playerName, which hideScreen uses to take the entry out again.
    GameData::allTanks.insert(GameData::myUserName, tank);
    tank->tankStates().setState(TankStates::SPAWN_STATE);
    tank->setTankGlowType(Tank::ME);

    const UpgradeButtons::Buttons upgrades = UpgradeButtons::make(GamePlayState::assets(), theStage(), tank);
    m_weaponButton = upgrades.weapon;
    m_armorButton = upgrades.armor;
}

void GameScreen::addOpponentTank() {
    // Weapon, tank type and name come from the opponent's own user variables, so each is checked
    // or cut before it reaches a table or the screen.
    const kf::NetUser opponent = MatchRoomLink::fromVariant(GameData::oppUser);
    const DataObject uo = opponent.variables.getObject(Constants::USER_OBJECT);
    bool ok = false;
    qint32 weapon = uo.getByte(Constants::USER_TANK_PRIMARY_WEAPON, 0, &ok);
    // A missing value and an index past the table both become 0.
    if (!ok || weapon >= BulletData::PRIMARY_WEAPONS) {
        log(this, QStringLiteral("opponent's weapon not in the weapon table, taking 0"));
        weapon = 0;
    }
    quint32 model = uo.getByte(Constants::USER_TANK_TYPE, 0, &ok);
    // With 3 tanks in the table, 0 to 2 are taken as sent and 3 becomes 0.
    if (!ok || model >= quint32(GameData::tankData.size())) {
        log(this, QStringLiteral("opponent's tank not in the tank table, taking 0"));
        model = 0;
    }
    // Another player's text: plain, no longer than a display name.
    const QString displayName = uo.getUtf(Constants::USER_DISPLAY_NAME).left(Constants::MAX_NAME_LENGTH);

    oppTank = new Tank;
    oppTank->playerName = opponent.name;
    oppTank->setTankPos(m_oppTankPos);
    oppTank->primaryWeaponID = weapon;
    oppTank->setTankType(model);
    oppTank->displayName = displayName;
    GameData::oppDisplayName = displayName;
    oppTank->initTankMechanics(map);
    oppTank->enableHealth();
    camContainer->addChild(oppTank);
    if (oppTank->tankBody())
        oppTank->setPosition(m_oppTankPos.m_x, m_oppTankPos.m_y);
    GameData::allTanks.insert(opponent.name, oppTank);
    oppTank->tankStates().setState(TankStates::SPAWN_STATE);
    oppTank->setTankGlowType(Tank::OPP);
}

void GameScreen::setCamera(kf::Camera* camera) {
    // Borrowed: the state owns the camera, and hideScreen merely forgets it.
    m_camera = camera;
}

// Call it once, after addMyTank. It wires the map's events and makes the bullet manager; without a
// map space or an own tank there is no manager, and the code using it tests for that.
void GameScreen::setHud(GameHud* hud) {
    m_hud = hud;
    if (hud)
        hud->showHud();
    for (const QString& type : mapEvents())
        map->addEventListener(type, this, &GameScreen::onMapEvent);
    if (map->space() && tank) {
        bulletManager = new BulletManager(map, camContainer, hud, tank, this);
        bulletManager->addEventListener(GamePlayEvent::BULLET_SHOT, this, &GameScreen::onBulletShot);
    }
}

void GameScreen::broadcastExtension(const QString& name, const DataObject& data, bool udp) {
    MatchRoomLink::sendExtension(name, data, udp);
}

void GameScreen::sendGamePlayUpdate(const QString& code, qint32 collectibleIndex,
                                    const std::optional<DataObject>& data) {
    // Given data is sent as it is and the index argument is then ignored. Otherwise a code from
    // carriesByte gets the index as one byte, clamped to its range: -1 becomes 0 and 300 becomes
    // 255.
    DataObject message;
    if (data) {
        message = *data;
    } else if (carriesByte(code)) {
        message.putByte(code, quint8(std::clamp(collectibleIndex, 0, 255)));
    }
    // The code is part of the command name, appended to the common prefix, and the message asks
    // for the UDP channel.
    broadcastExtension(Constants::EXT_GAMEPLAY_UPDATE + code, message, true);
}

void GameScreen::sendHealth() {
    // Needs the own tank; both event handlers return early when there is none. Health and shield
    // go together as absolute values, so a later message replaces an earlier one.
    DataObject h;
    h.putInt(QStringLiteral("h"), tank->tankHealth());
    h.putInt(QStringLiteral("shh"), tank->shieldHealth());
    sendGamePlayUpdate(Constants::EXT_TANK_HEALTH, 0, h);
}

void GameScreen::onMapEvent(kf::Event& event) {
    // Pickups are ignored once teardown has begun, when the tank and the HUD are no longer there.
    if (m_hidden || !tank)
        return;
    auto* e = dynamic_cast<GamePlayEvent*>(&event);
    if (!e)
        return;
    const QString& type = event.type();
    if (type == GamePlayEvent::COIN_COLLECTION_EVENT) {
        // The room variable gets the new total, not a step of one, while the message names the
        // coin that was taken.
        GameData::myClientCoins += 1;
        MatchRoomLink::writePair(Constants::ROOM_PLAYER_COINS, qint32(GameData::myClientCoins));
        sendGamePlayUpdate(Constants::GAMEPLAY_COIN_COLLECTED, e->coinIndex);
    } else if (type == GamePlayEvent::TROPHY_COLLECTION_EVENT) {
        // 1 marks the trophy as held by this player; dropTrophyAt writes 0 again.
        MatchRoomLink::writePair(Constants::ROOM_PLAYER_TROPHY, 1);
        sendGamePlayUpdate(Constants::GAMEPLAY_TROPHY_COLLECTED, e->coinIndex);
    } else if (type == GamePlayEvent::TROPHY_DROP_EVENT) {
        dropTrophy();
    } else if (type == GamePlayEvent::SHIELD_COLLECTION_EVENT) {
        // Needs two values, so the message is built here. The key "cc" inside it is the shield's
        // capacity, although "cc" is also a message code of its own in carriesByte.
        DataObject sc;
        sc.putByte(Constants::GAMEPLAY_SHIELD_COLLECTED, quint8(std::clamp(e->coinIndex, 0, 255)));
        sc.putInt(QStringLiteral("cc"), e->capacity);
        sendGamePlayUpdate(Constants::GAMEPLAY_SHIELD_COLLECTED, e->coinIndex, sc);
        if (m_hud)
            m_hud->showPowerup(GameHud::SHIELD_BUBBLE, e->retentionTime);
    } else if (type == GamePlayEvent::FREEZE_COLLECTION_EVENT) {
        sendGamePlayUpdate(Constants::GAMEPLAY_FREEZE_COLLECTED, e->coinIndex);
    } else if (type == GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT) {
        // A second damage pickup during a running boost is dropped whole: the time is not extended
        // and nothing is sent.
        if (!bulletManager || bulletManager->isDamageUp())
            return;
        bulletManager->bulletDamageRetentionTime = e->retentionTime;
        bulletManager->setIsDamageUp(true);
        sendGamePlayUpdate(Constants::GAMEPLAYE_BULLET_DAMAGE_COLLECTED, e->collectibleIndex);
        if (m_hud)
            m_hud->showPowerup(GameHud::BULLET_DAMAGE_BUBBLE, e->retentionTime);
    } else if (type == GamePlayEvent::TANK_SPEED_COLLECTION_EVENT) {
        // As with the damage boost, a pickup taken while the speed is already up changes nothing.
        if (tank->isSpeedUp())
            return;
        tank->speedUpDuration = e->retentionTime;
        tank->setIsSpeedUp(true);
        DataObject tsc;
        // The duration travels with the index, so the message holds both the pickup and how long
        // the boost runs.
        tsc.putInt(QStringLiteral("rtime"), e->retentionTime);
        tsc.putByte(Constants::GAMEPLAY_TANK_SPEED_COLLECTED,
                    quint8(std::clamp(e->collectibleIndex, 0, 255)));
        sendGamePlayUpdate(Constants::GAMEPLAY_TANK_SPEED_COLLECTED, e->collectibleIndex, tsc);
        if (m_hud)
            m_hud->showPowerup(GameHud::TANK_SPEED_BUBBLE, e->retentionTime);
    } else if (type == GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT) {
        // Adds half the tank type's armor, with the fraction cut: armor 75 gives 37. sendHealth
        // comes after, so it reports the health the tank really has now.
        tank->setTankHealth(tank->tankHealth() + qint32(tank->tankData().armor / 2));
        sendHealth();
        sendGamePlayUpdate(Constants::GAMEPLAY_TANK_HEALTH_COLLECTED, e->collectibleIndex);
    }
}

void GameScreen::onTankEvent(kf::Event& event) {
    if (m_hidden || !tank)
        return;
    // May be null. Hit, kill and shield-over need no payload and go on without it; the drop and
    // the spawn read a point and test it first.
    auto* e = dynamic_cast<GamePlayEvent*>(&event);
    const QString& type = event.type();
    if (type == GamePlayEvent::TANK_HIT) {
        if (m_hud)
            m_hud->redAlert();
        sendHealth();
    } else if (type == GamePlayEvent::TANK_KILLED) {
        // In a coins match a destroyed tank loses its coins. With coins 4 and 9 collected, both
        // respawn on the map, the total goes to 0 and the opponent gets the ids 4 and 9.
        if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_COINS)) {
            QVector<qint32> ids;
            for (qint32 index : std::as_const(tank->matchCoinIDsCollected)) {
                // An index the map does not know is skipped here but still listed in the message.
                if (Collectible* coin = map->collectibles.value(index))
                    coin->respawn();
                ids.append(index);
            }
            GameData::myClientCoins = 0;
            MatchRoomLink::writePair(Constants::ROOM_PLAYER_COINS, 0);
            DataObject tcids;
            tcids.putIntArray(QStringLiteral("ids"), ids);
            sendGamePlayUpdate(Constants::EXT_TANK_COIN_IDS, 0, tcids);
            // Cleared last, after the ids were copied, so the next death does not return the same
            // coins again.
            tank->matchCoinIDsCollected.clear();
        }
        sendGamePlayUpdate(Constants::EXT_TANK_KILLED);
        GameData::myClientDeaths += 1;
        MatchRoomLink::writePair(Constants::ROOM_PLAYER_DEATHS, qint32(GameData::myClientDeaths));
    } else if (type == GamePlayEvent::TROPHY_DROP_EVENT) {
        // The trophy falls at the event's point and, unlike in dropTrophy, the round goes on:
        // isRoundOverUp is not touched.
        if (e)
            dropTrophyAt(e->dropPoint.x(), e->dropPoint.y());
    } else if (type == GamePlayEvent::TANK_SPAWN) {
        if (!e)
            return;
        DataObject spw;
        spw.putDouble(QStringLiteral("spx"), e->spawnPoint.x());
        spw.putDouble(QStringLiteral("spy"), e->spawnPoint.y());
        sendGamePlayUpdate(Constants::EXT_TANK_SPAWN, 0, spw);
    } else if (type == GamePlayEvent::SHIELD_OVER) {
        if (m_hud)
            m_hud->hidePowerUp(GameHud::SHIELD_BUBBLE);
    }
}

void GameScreen::onBulletShot(kf::Event& event) {
    auto* e = dynamic_cast<GamePlayEvent*>(&event);
    if (!e || m_hidden)
        return;
    // The keys must match those addBullet reads on the other device. The bullet type goes as a
    // double because it is read back as one.
    DataObject b;
    b.putDouble(QStringLiteral("x"), e->bulletStartPos.m_x);
    b.putDouble(QStringLiteral("y"), e->bulletStartPos.m_y);
    b.putDouble(QStringLiteral("xv"), e->bulletVelocity.m_x);
    b.putDouble(QStringLiteral("yv"), e->bulletVelocity.m_y);
    b.putBool(QStringLiteral("bdu"), e->bulletDamageUp);
    b.putDouble(QStringLiteral("bt"), e->bulletType);
    b.putDouble(QStringLiteral("df"), e->damageFactor);
    sendGamePlayUpdate(Constants::EXT_BULLET_UPDATE, 0, b);
}

void GameScreen::addBullet(const DataObject& record) {
    // Without a bullet manager the shot is ignored altogether, including the opponent tank's
    // shooting.
    if (!bulletManager)
        return;
    QVariantMap r;
    for (const char* key : {"x", "y", "xv", "yv", "bt", "df"})
        r.insert(QString::fromLatin1(key), record.getDouble(QString::fromLatin1(key)));
    r.insert(QStringLiteral("bdu"), record.getBool(QStringLiteral("bdu")));
    bulletManager->addOppBullet(r);
    // The bullet's velocity gives the opponent's tank the direction of its shot.
    if (oppTank)
        oppTank->shoot(
            Vector2d(record.getDouble(QStringLiteral("xv")), record.getDouble(QStringLiteral("yv"))));
}

void GameScreen::sendPosition() {
    // Milliseconds since the start time, not a wall clock; 32 bits last for more than 24 days.
    const qint32 t = qint32(kf::Application::millis() - m_startTime);
    // Made on the first send, when the room's id is needed, and reused for every later position.
    if (!m_position)
        m_position = std::make_unique<PositionMessage>(MatchRoomLink::room().id);
    const QByteArray& encoded =
        m_position->fill(tank->x(), tank->y(), tank->tankVelocity().m_x, tank->tankVelocity().m_y,
                         tank->getTurretDirection(), qint32(syncCounter), t);
    // True means the encoded message went out and the frame's position is done; false leads to the
    // slower path below.
    if (MatchRoomLink::sendEncodedPosition(encoded))
        return;
    // Without the UDP channel (or to a stand-in), the same message through the client's encoder.
    m_tankUpdate.putDouble(QStringLiteral("x"), tank->x());
    // The record is a member with fixed keys, so each send overwrites the values of the previous
    // one.
    m_tankUpdate.putDouble(QStringLiteral("y"), tank->y());
    m_tankUpdate.putDouble(QStringLiteral("xv"), tank->tankVelocity().m_x);
    m_tankUpdate.putDouble(QStringLiteral("yv"), tank->tankVelocity().m_y);
    m_tankUpdate.putDouble(QStringLiteral("tr"), tank->getTurretDirection());
    m_tankUpdate.putInt(QStringLiteral("sc"), qint32(syncCounter));
    m_tankUpdate.putInt(QStringLiteral("t"), t);
    broadcastExtension(Constants::EXT_SPACECRAFT_UPDATE, m_tankUpdate, true);
}

void GameScreen::updateScreen(double elapsedTime) {
    // While the round-over flag is up nothing moves and no position is sent.
    if (m_hidden || GameData::isGameOver || isRoundOverUp)
        return;
    map->updateSpace(elapsedTime);
    // The physics step can raise events whose handlers end the match or hide the screen.
    // hideScreen sets map and tanks to null, so this is tested again before they are used.
    if (GameData::isGameOver || m_hidden)
        return;
    if (tank) {
        // The own tank moves before its position is sent, so the message holds this frame's place
        // and not the last one's.
        tank->updateTankMechanics(elapsedTime, m_hud.data());
        tank->updateTank();
        sendPosition();
    }
    if (oppTank) {
        // Moved by the stored remote velocity, so the opponent keeps gliding in frames without
        // fresh data.
        oppTank->updateTankByVelocity(elapsedTime, m_remoteOppVel);
        oppTank->updateTank();
    }
    // Counted after the send, so the numbers sent run from 0 to 999 and then start at 0 again.
    syncCounter += 1;
    if (syncCounter >= 1000)
        syncCounter = 0;
    if (bulletManager)
        bulletManager->updateBullets(elapsedTime);
    if (isTrophyMatch()) {
        // The first trophy found gives the arrow's target. With none on the map, trophyPoint keeps
        // its last value.
        for (Collectible* c : std::as_const(map->collectibles)) {
            if (c && c->collectibleType() == Constants::COLLECTIBLE_TROPHY) {
                trophyPoint = QPointF(c->x(), c->y());
                break;
            }
        }
        // Each player has an own exit, held as an index into the map's collectibles.
        const quint32 exit = GameData::I_AM_PLAYER == 1 ? GameData::indexOfExit1 : GameData::indexOfExit2;
        if (Collectible* c = map->collectibles.value(qint32(exit)))
            exitPoint = QPointF(c->x(), c->y());
    }
    if (GameData::isGameOver)
        return;
    // Read after the opponent was moved, so the arrows point at its place in this frame.
    if (oppTank)
        oppPos = QPointF(oppTank->x(), oppTank->y());
    if (tank)
        tank->updateArrows(oppPos, trophyPoint, exitPoint);
    map->updateCollectiblesQB();
    // Last, so the camera sees the positions this frame ended with.
    if (m_camera)
        m_camera->update();
}

void GameScreen::dropTrophy() {
    // Stops updateScreen from the next frame on; nothing in this class clears it apart from the
    // set-up.
    isRoundOverUp = true;
    // A reference to the shared list: taking a point or refilling from m_trophySpawns changes
    // GameData itself.
    QList<QPointF>& points = GameData::trophySpawnPoints;
    // No point left (a map with one): drop at one of the map's points again.
    if (points.isEmpty())
        points = m_trophySpawns;
    if (points.isEmpty()) {
        log(this,
            QStringLiteral("no trophy spawn point on this map: the trophy is dropped at the own start"));
        dropTrophyAt(m_tankPos.m_x, m_tankPos.m_y);
        return;
    }
    // The random member, when set, replaces the generator, which makes the choice repeatable.
    const double r = random ? random() : QRandomGenerator::global()->generateDouble();
    // With 3 points, 0.5 gives floor(1.5) = 1. The clamp covers a replaced source that returns
    // 1.0: floor(3) = 3 would be past the end and becomes 2.
    const qsizetype index =
        std::clamp<qsizetype>(qsizetype(std::floor(points.size() * r)), 0, points.size() - 1);
    // Taken out of the list, so a point does not come up again until the list has run empty and is
    // refilled.
    const QPointF at = points.takeAt(index);
    dropTrophyAt(at.x(), at.y());
}

void GameScreen::dropTrophyAt(double x, double y) {
    // Shared end of both kinds of drop: the opponent gets the point, the own trophy mark goes to
    // 0, then the trophy is put on the local map.
    DataObject td;
    td.putDouble(QStringLiteral("dtx"), x);
    td.putDouble(QStringLiteral("dty"), y);
    sendGamePlayUpdate(Constants::EXT_TROPHY_DROP, 0, td);
    MatchRoomLink::writePair(Constants::ROOM_PLAYER_TROPHY, 0);
    trophyObject.x = x;
    trophyObject.y = y;
    // A pickup index travels as one byte, so 0 to 255 are all there are and a 257th pickup could
    // not be named.
    if (GameData::numOfCollectibles >= 256) {
        log(this, QStringLiteral("no pickup index left for a dropped trophy"));
        return;
    }
    map->addCollectible(trophyObject);
}

void GameScreen::showRoundOverScreen() {
    // Resets the field between rounds: crates come back and both tanks return to the start points
    // kept since the build.
    for (CrateBlock* crate : std::as_const(map->crates))
        crate->respawn();
    if (tank) {
        tank->setTankPos(m_tankPos);
        // Without this the tank would leave its start point with the speed it had when the round
        // ended.
        tank->tankVelocity().Initialise(0, 0);
        if (tank->tankBody())
            tank->setPosition(m_tankPos.m_x, m_tankPos.m_y);
        // Tells the opponent's device to put its copy of this tank at the same start point.
        DataObject spw;
        spw.putDouble(QStringLiteral("spx"), m_tankPos.m_x);
        spw.putDouble(QStringLiteral("spy"), m_tankPos.m_y);
        sendGamePlayUpdate(Constants::EXT_TANK_SPAWN, 0, spw);
    }
    if (oppTank) {
        oppTank->setTankPos(m_oppTankPos);
        // The opponent's copy is driven by this velocity, so a leftover value would move it off
        // its start once frames run again.
        m_remoteOppVel.Initialise(0, 0);
        if (oppTank->tankBody())
            oppTank->setPosition(m_oppTankPos.m_x, m_oppTankPos.m_y);
    }
    if (m_roundOver)
        m_roundOver->show();
}

void GameScreen::hideScreen() {
    if (m_hidden)
        return;
    // Set before anything is torn down, so events raised by the teardown find the handlers closed.
    m_hidden = true;
    // Goes through the addresses of the members so that the members themselves become null, not
    // copies of them.
    for (Tank** t : {&tank, &oppTank}) {
        if (!*t)
            continue;
        // The name is read from the tank, so its entry has to go before the tank does.
        GameData::allTanks.remove((*t)->playerName);
        (*t)->removeListenersOwnedBy(this);
        (*t)->removeFromParent(true);
        *t = nullptr;
    }
    // The map is a child of camContainer and is taken down before it, while the container still
    // exists.
    if (map) {
        map->disposeMap();
        map->dispose();
        map = nullptr;
    }
    if (camContainer) {
        camContainer->dispose();
        camContainer = nullptr;
        // The quad goes with its container, so the pointer is only cleared.
        boundary = nullptr;
    }
    removeChildren(true);
    if (bulletManager) {
        bulletManager->despose();
        // Deleted from the event loop, so a call still running inside the manager can return
        // first.
        bulletManager->deleteLater();
        bulletManager = nullptr;
    }
    m_camera = nullptr;
    m_hud = nullptr;
    // The buttons were made for the stage, so they are disposed one by one and not left to
    // removeChildren.
    if (m_weaponButton)
        m_weaponButton->dispose();
    if (m_armorButton)
        m_armorButton->dispose();
    if (m_roundOver) {
        // Stopped before it is removed, since it lives on the stage and would otherwise outlast
        // this screen.
        m_roundOver->stop();
        m_roundOver->removeFromParent(true);
        m_roundOver = nullptr;
    }
}
