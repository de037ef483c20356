/*
 * Builds a level from a tile map and runs the physics that ties its objects together. build() sets
 * up the space and its listeners, then turns map objects into bodies, pickups, crates, gates and
 * enemy records. Later updateSpace() steps the space, which calls the contact handlers; they find
 * the game object behind a body through its user data, apply the hit or pickup, and report through
 * events and hooks. Counters, spawn points and map size are shared through GameData, which build()
 * resets and disposeMap() clears, so two maps alive at once would overwrite each other's values.
 */
#include "game/objects/map/GameMap.h"
#include "game/data/Constants.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/QuadBatch.h"
#include "engine/tmx/TileLayerView.h"
#include "engine/tmx/TmxReader.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/enemydata/PatrollingBotData.h"
#include "game/events/GamePlayEvent.h"
#include "game/objects/AnimObject.h"
#include "game/objects/collectibles/Collectible.h"
#include "game/objects/map/CrateBlock.h"
#include "game/objects/map/Gate.h"
#include "game/objects/map/MapBodies.h"
#include "game/objects/map/MapBot.h"
#include "game/objects/map/MapBullet.h"
#include "game/objects/map/MapTank.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"

#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
const QString kShieldState = QStringLiteral("shieldState");
const QString kFreezeState = QStringLiteral("freezeState");
const QString kDemolishState = QStringLiteral("demolishState");
constexpr qint32 kArmourThatIgnoresBullets = 7;

const QStringList kPickupTypes = {
    QStringLiteral("coin"),         QStringLiteral("freeze"),    QStringLiteral("mystrybox"),
    QStringLiteral("shield"),       QStringLiteral("teleport"),  QStringLiteral("trophy"),
    QStringLiteral("bulletdamage"), QStringLiteral("tankspeed"), QStringLiteral("health"),
    QStringLiteral("aichip"),       QStringLiteral("exit1"),     QStringLiteral("exit2"),
};

// NaN marks a property that is missing or not a number, which lets addEnemy() tell an absent mass
// from a given one.
double realProperty(const kf::TmxObject& object, const QString& name) {
    bool ok = false;
    const double v = object.properties.value(name).toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

quint32 uintProperty(const kf::TmxObject& object, const QString& name) {
    return toUint32(realProperty(object, name));
}

// Gives nullptr when the body carries no T*. Handlers use this to tell apart bodies that share an
// interaction type, such as a crate and a wall, or a checkpoint flag and a pickup.
template <class T> T* userData(kf::Body& body) {
    T** p = body.userDataAs<T*>();
    return p ? *p : nullptr;
}

bool singlePlayer() {
    return !GameMap::isMultiplayerType(GameData::CURRENT_MATCH_TYPE);
}
} // namespace

// Match type and map number must be set in GameData before this runs, since they pick the tile
// map. Without a store the path is empty, which build() reports as an error.
GameMap::GameMap(QObject* parent) : kf::Sprite(parent) {
    kf::AssetManager* store = Root::currentAssets();
    const QString name = mapAssetName(GameData::CURRENT_MATCH_TYPE, GameData::currentMapNumber);
    build(store ? store->getTileMapPath(name) : QString());
}

GameMap::GameMap(const QString& tmxPath, QObject* parent) : kf::Sprite(parent) {
    build(tmxPath);
}

// If disposeMap() was called earlier, this second call returns at once.
GameMap::~GameMap() {
    disposeMap();
}

// Type 4 with map 3 gives "singleplayer_map_3". The practice map ignores the number, and a type
// without a case, such as 3, gives an empty name.
QString GameMap::mapAssetName(qint32 matchType, quint32 mapNumber) {
    const QString n = QString::number(mapNumber);
    switch (matchType) {
    case 0:
        return QStringLiteral("coins_map_") + n;
    case 1:
        return QStringLiteral("trophy_map_") + n;
    case 2:
        return QStringLiteral("practice_map");
    case 4:
        return QStringLiteral("singleplayer_map_") + n;
    case 5:
        return QStringLiteral("one_on_one_map_") + n;
    default:
        return {};
    }
}

// The order matters. Bodies take the interaction types, so makeInteractions() comes before the
// objects; handleObject() adds to m_animLayer, so the layer exists by then; and addCollectible()
// numbers pickups from numOfCollectibles, so the counters are reset first.
void GameMap::build(const QString& tmxPath) {
    m_space = std::make_unique<kf::Space>();
    makeInteractions();

    m_collectiblesQB = new kf::QuadBatch();
    m_collectiblesQB->setTouchable(false);
    m_animLayer = new kf::Sprite();
    m_animLayer->setTouchable(false);
    crates.clear();
    gates.clear();

    m_assets = Root::currentAssets();
    kf::TmxReadResult read;
    if (tmxPath.isEmpty())
        read.error = QStringLiteral("no tile map for match type %1, map %2")
                         .arg(GameData::CURRENT_MATCH_TYPE)
                         .arg(GameData::currentMapNumber);
    else
        read = kf::TmxReader::readFile(tmxPath);
    // A failed read does not stop the build: the error is kept in m_buildError and logged, and the
    // steps below go on with what read.map holds.
    if (!read.ok()) {
        m_buildError = read.error;
        log(this, read.error);
    }

    collectibles.clear();
    m_animObjects.clear();
    GameData::numOfCollectibles = 0;
    GameData::myCheckPoints = 0;
    GameData::totalCheckPoints = 0;
    GameData::player1SpawnPoints.clear();
    GameData::player2SpawnPoints.clear();
    GameData::trophySpawnPoints.clear();

    GameData::MAP_WIDTH = read.map.pixelWidth();
    GameData::MAP_HEIGHT = read.map.pixelHeight();

    for (const kf::TmxObjectGroup& group : read.map.objectGroups)
        for (const kf::TmxObject& object : group.objects)
            handleObject(object);

    // The exits of a trophy match start out hidden. This has to follow the object loop, where
    // addCollectible() records their indexes; an index without a pickup gives nullptr and is
    // skipped.
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY)) {
        for (quint32 index : {GameData::indexOfExit1, GameData::indexOfExit2})
            if (Collectible* exit = collectibles.value(qint32(index)))
                exit->setIsVisible(false);
    }

    // This order sets the drawing order: tile layers at the bottom, then gates, crates and
    // animated objects, then the pickups.
    addTileLayers(read.map);
    addChild(m_animLayer);
    addChild(m_collectiblesQB);
    updateCollectiblesQB();

    // One blast clip is made here and used again for each missile strike. It belongs to the map as
    // a QObject child but stays off the display list until countBulletHit() shows it.
    m_missileBlast = new kf::MovieClip(
        m_assets ? m_assets->getTextures(QStringLiteral("anims/vehicle/Destroy/Destroy_00")) : QVector<kf::Texture>(),
        25, this);
    // The pivot is at the middle of the bottom edge, so a blast is placed by its foot and rises
    // from there.
    m_missileBlast->setPivot(m_missileBlast->size().width() / 2, m_missileBlast->size().height());
    m_missileBlast->setLoop(false);
    m_missileBlast->pause();

    setTouchable(false);
    // The flag records that the listener was really added, so disposeMap() removes it only in that
    // case.
    if (Root* root = Root::root()) {
        root->addEventListener(GamePlayEvent::OPEN_AI_GATES, this, &GameMap::onOpenAiGates);
        m_listeningForGates = true;
    }
}

// Creates the types that decide which contacts reach which handler. They must be set before any
// body is made, because bodies receive them while the objects are handled.
void GameMap::makeInteractions() {
    wallCollisionType = kf::InteractionType(QStringLiteral("wallCollisionType"));
    tankCollisionType = kf::InteractionType(QStringLiteral("tankCollisionType"));
    bulletCollisionType = kf::InteractionType(QStringLiteral("bulletCollisionType"));
    botBulletType = kf::InteractionType(QStringLiteral("botBulletType"));
    enemyCollisionType = kf::InteractionType(QStringLiteral("enemyCollisionType"));
    enemyRadarType = kf::InteractionType(QStringLiteral("enemyRadarType"));
    collectibleCollisionType = kf::InteractionType(QStringLiteral("collectibleCollisionType"));

    using K = kf::ListenerKind;
    using I = kf::Interaction;
    // Wraps a member function as a listener. The callback keeps a bare pointer to the map, which
    // stays valid because the map owns the space that holds the callbacks.
    auto bind = [this](void (GameMap::*fn)(kf::Body&, kf::Body&, kf::Arbiter&)) {
        return [this, fn](kf::Body& a, kf::Body& b, kf::Arbiter& arb) { (this->*fn)(a, b, arb); };
    };
    // The handlers count on getting their bodies in the order of the two types named here, so the
    // wall comes first and the bullet second. Crates and machines carry the wall type as well and
    // arrive through the same listener.
    m_space->addListener(K::Begin, I::Collision, wallCollisionType, bulletCollisionType, bind(&GameMap::onBulletToWall));
    m_space->addListener(K::Begin, I::Sensor, tankCollisionType, collectibleCollisionType,
                         bind(&GameMap::onTankToCollectible));
    m_space->addListener(K::Begin, I::Collision, tankCollisionType, bulletCollisionType, bind(&GameMap::onBulletToTank));
    m_space->addListener(K::Begin, I::Collision, enemyCollisionType, bulletCollisionType,
                         bind(&GameMap::onTankBulletToBot));
    m_space->addListener(K::Begin, I::Sensor, tankCollisionType, enemyRadarType, bind(&GameMap::onEnemyRadarToTankBegin));
    // Ongoing repeats while the tank stays inside a radar, so shoot() is called over and over and
    // the bot's own cadence decides when a bullet leaves.
    m_space->addListener(K::Ongoing, I::Sensor, tankCollisionType, enemyRadarType,
                         bind(&GameMap::onEnemyRadarToTankUpdate));
    m_space->addListener(K::End, I::Sensor, tankCollisionType, enemyRadarType, bind(&GameMap::onEnemyRadarToTankEnded));
    m_space->addListener(K::Begin, I::Collision, tankCollisionType, botBulletType, bind(&GameMap::onBotBulletToTank));
    m_space->addListener(K::Begin, I::Collision, wallCollisionType, botBulletType, bind(&GameMap::onBotBulletToWall));
}

void GameMap::handleObject(const kf::TmxObject& object) {
    const QString& type = object.type;
    if (type == QLatin1String("player1")) {
        // The first player's start is moved 40 right and 40 up from the object: one at (200, 300)
        // gives (240, 260). The second player's start is taken as it is.
        playerX = object.x + 40;
        playerY = object.y - 40;
    } else if (type == QLatin1String("player2")) {
        oppX = object.x;
        oppY = object.y;
    } else if (type == QLatin1String("spawn_1")) {
        GameData::player1SpawnPoints.append(QPointF(object.x, object.y));
    } else if (type == QLatin1String("spawn_2")) {
        GameData::player2SpawnPoints.append(QPointF(object.x, object.y));
    } else if (type == QLatin1String("trophy_spawn")) {
        if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_TROPHY))
            GameData::trophySpawnPoints.append(QPointF(object.x, object.y));
    } else if (type == QLatin1String("wall")) {
        addWall(object);
    } else if (type == QLatin1String("gate")) {
        auto* gate = new Gate(this, object, m_space.get());
        gates.append(gate);
        m_animLayer->addChild(gate);
    } else if (type == QLatin1String("crate")) {
        auto* crate = new CrateBlock(this, object);
        crates.append(crate);
        m_animLayer->addChild(crate);
    } else if (kPickupTypes.contains(type)) {
        addCollectible(object);
    } else if (type == QLatin1String("checkpoint")) {
        // Flags are counted while the map is read, so the total is known once build() ends.
        GameData::totalCheckPoints += 1;
        auto* flag = new AnimObject(object, m_assets);
        m_animLayer->addChild(flag->animClip());
        // The flag senses one box further right and down than its picture: centred on the
        // object's position plus its full size.
        kf::Body* body = m_space->createBody(kf::Body::Kind::Static,
                                             QPointF(object.x + object.width, object.y + object.height));
        body->addShape(kf::Shape::box(object.width, object.height).setSensor(true).setFilter(2, -8));
        body->addInteractionType(collectibleCollisionType);
        // Flags share the collectible type with pickups; the AnimObject* stored here is what lets
        // onTankToCollectible() recognise them.
        body->setUserData(flag);
        m_animObjects.append(flag);
    } else if (AnimObject::isMachineType(type)) {
        auto* machine = new AnimObject(object, m_assets);
        m_animLayer->addChild(machine->animClip());
        // The body keeps a bare pointer to this rectangle, so it lives on the heap: moving the
        // unique_ptr into m_collisionObjects leaves its address unchanged.
        auto rect = std::make_unique<CollisionObject>(
            CollisionObject{type, object.x, object.y, object.width, object.height});
        kf::Body* body = m_space->createBody(kf::Body::Kind::Static,
                                             QPointF(object.x + object.width / 2, object.y + object.height / 2));
        body->addShape(kf::Shape::box(object.width, object.height));
        body->addInteractionType(wallCollisionType);
        body->setUserData(rect.get());
        m_collisionObjects.push_back(std::move(rect));
        m_animObjects.append(machine);
    } else if (type == QLatin1String("enemy_0") || type == QLatin1String("enemy_1")) {
        addEnemy(object);
    } else if (type == QLatin1String("rulebox")) {
        readRuleBox(object);
    }
}

void GameMap::addWall(const kf::TmxObject& object) {
    auto rect = std::make_unique<CollisionObject>(
        CollisionObject{QStringLiteral("wall"), object.x, object.y, object.width, object.height});
    kf::Body* body =
        m_space->createBody(kf::Body::Kind::Static, QPointF(object.x + object.width / 2, object.y + object.height / 2));
    // As a bit mask, -3 has every bit set but 2, so walls leave out group 2, where the enemy
    // radars and checkpoint flags are.
    body->addShape(kf::Shape::box(object.width, object.height).setFilter(1, -3));
    body->addInteractionType(wallCollisionType);
    body->setUserData(rect.get());
    m_collisionObjects.push_back(std::move(rect));
}

// Turns enemy objects into records; no bot is created here. Patrolling objects with the same
// enemyID describe one bot: the first makes the record with position, health and firing values,
// and later ones add a patrol point to it. Three "enemy_1" objects with ID 5 thus give one record
// with three points.
void GameMap::addEnemy(const kf::TmxObject& object) {
    const qint32 id = toInt32(realProperty(object, QStringLiteral("enemyID")));
    const bool patrolling = object.type == QLatin1String("enemy_1");
    if (patrolling) {
        for (const auto& record : enemiesData) {
            if (record->type != QLatin1String("enemy_1") || record->id != id)
                continue;
            // The cast holds because the "enemy_1" records made below are PatrollingBotData
            // objects.
            auto* bot = static_cast<PatrollingBotData*>(record.get());
            // A later point is the centre of its object, while the first is the object's own
            // position: a 40 by 40 object at (100, 100) gives (120, 120) here but (100, 100) as
            // the first.
            bot->checkPoints.append(QPointF(object.x + object.width / 2, object.y + object.height / 2));
            bot->speedOfMovement = realProperty(object, QStringLiteral("speedOfMovement"));
            // A further patrol point without a mass keeps the mass the route has.
            const double mass = realProperty(object, QStringLiteral("mass"));
            if (std::isfinite(mass))
                bot->mass = mass;
            return;
        }
    }
    std::shared_ptr<BasicEnemyBotData> record;
    if (patrolling) {
        auto bot = std::make_shared<PatrollingBotData>();
        bot->mass = realProperty(object, QStringLiteral("mass"));
        bot->speedOfMovement = realProperty(object, QStringLiteral("speedOfMovement"));
        bot->checkPoints.append(QPointF(object.x, object.y));
        record = bot;
    } else {
        record = std::make_shared<BasicEnemyBotData>();
    }
    // Both kinds fill the same base fields. A number missing from the map stays NaN in the record,
    // so code that reads these fields has to expect it.
    record->id = id;
    record->type = object.type;
    record->pos = QPointF(object.x, object.y);
    record->damageRadius = realProperty(object, QStringLiteral("damageRadius"));
    record->rateOfFire = realProperty(object, QStringLiteral("rateOfFire"));
    record->damageCapacity = realProperty(object, QStringLiteral("damageCapacity"));
    record->bulletSpeed = realProperty(object, QStringLiteral("bulletSpeed"));
    record->health = realProperty(object, QStringLiteral("health"));
    record->collisionArea = object.rect();
    enemiesData.push_back(record);
}

// Copies the level's texts, times and objectives from a single object. A second rule box on the
// same map would replace the values of the first.
void GameMap::readRuleBox(const kf::TmxObject& object) {
    const kf::TmxProperties& p = object.properties;
    gameRuleString = p.string(QStringLiteral("levelcompletion"));
    gameRuleStrForOneStar = p.string(QStringLiteral("1starstring"));
    gameRuleStrForTwoStar = p.string(QStringLiteral("2starstring"));
    gameRuleStrForThreeStar = p.string(QStringLiteral("3starstring"));
    gameTime = uintProperty(object, QStringLiteral("gametime"));
    primaryObjectiveTime = uintProperty(object, QStringLiteral("primaryObjTime"));
    // Without this property the number of lives already in GameData stays in force, whereas the
    // times above are assigned either way.
    if (p.contains(QStringLiteral("playerLives")))
        GameData::totalSinglePlayerLives = uintProperty(object, QStringLiteral("playerLives"));

    // Objective numbers in text order (so "10" comes before "2").
    QStringList numbers;
    for (const kf::TmxProperty& prop : p.all())
        if (prop.name.contains(QLatin1String("obj")))
            numbers.append(QString::number(prop.name.mid(prop.name.indexOf(QLatin1String("obj_")) + 4).toInt()));
    numbers.removeDuplicates();
    std::sort(numbers.begin(), numbers.end());
    QVariantMap objectives;
    for (const QString& n : numbers)
        objectives.insert(n, p.string(QStringLiteral("obj_") + n));
    QVariantMap labels;
    for (const char* key : {"label1star", "label2star", "label3star"})
        labels.insert(QString::fromLatin1(key), p.string(QString::fromLatin1(key)));
    // The result is a map of two maps: "objectives" goes from number to text, "labels" from label
    // name to text.
    GameData::singlePlayerObjectives = QVariantMap{{QStringLiteral("objectives"), objectives},
                                                   {QStringLiteral("labels"), labels}};
}

void GameMap::addTileLayers(const kf::TmxMap& map) {
    QHash<QString, QPixmap> looseImages;
    // The tiles are sub-textures of the store's "map" atlas; a map whose tileset is not in the
    // store (tools, other tilesets) is drawn from the tileset's own image.
    auto tilePicture = [this, &looseImages](const kf::TmxTileset& set, int local) {
        kf::Texture texture;
        // The number is padded to four digits, so tile 7 of a set named "map" is looked up as
        // "map/tile_0007".
        if (m_assets)
            texture = m_assets->getTexture(QStringLiteral("%1/tile_%2").arg(set.name).arg(local, 4, 10, QLatin1Char('0')));
        if (texture.isNull() && !set.imagePath.isEmpty()) {
            // The image is cached by path even when loading failed, so a missing file is tried
            // once per call and not once per tile.
            if (!looseImages.contains(set.imagePath))
                looseImages.insert(set.imagePath, QPixmap(set.imagePath));
            const QPixmap& image = looseImages[set.imagePath];
            // tileRect() takes the number used across the whole map, so the tile's number within
            // its set is shifted by firstGid: with a firstGid of 101, local tile 4 becomes 105.
            if (!image.isNull())
                texture = kf::Texture(image, set.tileRect(set.firstGid + quint32(local)));
        }
        return texture;
    };
    // Each layer is painted once into chunk pictures; a frame draws a handful of them.
    int layerIndex = 0;
    for (const kf::TmxTileLayer& layer : map.tileLayers) {
        auto* view = new kf::TileLayerView(map, layer, tilePicture);
        view->setTouchable(false);
        m_tileLayers.append(view);
        addChildAt(view, layerIndex++);
    }
}

// Returns nullptr when a pickup has no record or is held back. Both cases leave before the counter
// moves, so the indexes run from 0 upwards without gaps while the map is built.
Collectible* GameMap::addCollectible(const kf::TmxObject& object) {
    if (!GameData::mapData.getCollectibleData(object.type)) {
        log(this, QStringLiteral("No pickup record for"), object.type);
        return nullptr;
    }
    if (object.type == QLatin1String("aichip") && GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_INFILTRATE)) {
        // Map 1 reads entry 0. The signed 64-bit type makes map 0 come out as -1, which the range
        // check rejects; an unsigned subtraction would wrap to a huge number.
        const qint64 level = qint64(GameData::currentMapNumber) - 1;
        if (GameData::playerProfile && level >= 0 && level < GameData::playerProfile->singlePlayerLevels().size() &&
            GameData::playerProfile->singlePlayerLevels().at(level) >= 3) {
            log(this, QStringLiteral("Already collected AI chips, not spawning again !!"));
            return nullptr;
        }
    }
    const qint32 index = qint32(GameData::numOfCollectibles);
    // The index travels in the rectangle as its id, and collect() later sends that id with the
    // events.
    CollisionObject rect{object.type, object.x, object.y, object.width, object.height, index};
    auto* pickup = new Collectible(object.type, rect, collectibleCollisionType, m_space.get(), m_assets, this);
    collectibles.insert(index, pickup);
    if (object.type == QLatin1String("exit1"))
        GameData::indexOfExit1 = quint32(index);
    else if (object.type == QLatin1String("exit2"))
        GameData::indexOfExit2 = quint32(index);
    GameData::numOfCollectibles += 1;
    if (GameData::CURRENT_MATCH_TYPE == qint32(Constants::MATCH_PRACTICE) &&
        (object.type == QLatin1String("freeze") || object.type == QLatin1String("health")))
        pickup->setSpawningTime(-1);
    return pickup;
}

// A trophy counts until it leaves collectibles, and collect() removes it half a second after it
// was taken. During that time the single-player exit still does not respond.
bool GameMap::noTrophyLeft() const {
    for (const Collectible* c : collectibles)
        if (c && c->collectibleType() == QLatin1String("trophy"))
            return false;
    return true;
}

void GameMap::updateSpace(double elapsedTime) {
    // The space outlives disposeMap(), and its bodies would still lead the handlers to flags and
    // crates that are gone.
    if (m_mapDisposed)
        return;
    m_space->step(elapsedTime);
    // The finished blast is taken off the juggler and the display list but not disposed, so the
    // next missile can use it again.
    if (m_missileBlast && m_missileBlast->isComplete()) {
        m_missileBlast->stop();
        m_missileBlast->pause();
        kf::Juggler::main().remove(m_missileBlast);
        if (m_missileBlast->parent())
            m_missileBlast->removeFromParent(false);
    }
}

// Rebuilds the whole batch from the pickups' present state.
void GameMap::updateCollectiblesQB() {
    if (!m_collectiblesQB)
        return;
    m_collectiblesQB->reset();
    // Walking the indexes gives a fixed drawing order. A trophy that was taken out leaves an index
    // without a pickup, which is skipped; numOfCollectibles is not lowered for it, so later
    // pickups are still reached.
    for (quint32 i = 0; i < GameData::numOfCollectibles; ++i) {
        Collectible* c = collectibles.value(qint32(i));
        if (!c || !c->isVisible())
            continue;
        const QTransform base = c->transformationMatrix();
        // The glow goes in first so that it lies under the picture.
        for (kf::Image* image : {c->glow(), c->img()}) {
            // Qt applies the left matrix first: the image is placed within its pickup, and the
            // result is then placed on the map.
            const QTransform m = image->transformationMatrix() * base;
            m_collectiblesQB->addImage(image, &m, image->alpha());
        }
    }
}

void GameMap::onOpenAiGates(kf::Event&) {
    for (Gate* gate : gates)
        gate->openGate();
}

void GameMap::sendEvent(GamePlayEvent& event) {
    dispatchEvent(event);
}

// Lets the level rules look at the state after something they may count. Outside single-player
// matches, or without the hook, it does nothing, so handlers call it without checking.
void GameMap::track() {
    if (singlePlayer() && hooks.trackRules)
        hooks.trackRules();
}

namespace {
// Makes one event per type on first use and hands out the same object afterwards. A field set for
// an earlier send keeps its value until it is written again, so callers fill in the fields that
// matter before sending.
GamePlayEvent& eventOf(QHash<QString, GamePlayEvent*>& events, const QString& type) {
    GamePlayEvent*& e = events[type];
    if (!e)
        e = new GamePlayEvent(type);
    return *e;
}
} // namespace

// Counts one strike against the bullet's allowance of reflections. With an allowance of 3, the
// first two wall hits leave it flying and the third marks it for disposal. A strike on a bot
// raises the count to the allowance at once, so any bullet is spent there.
void GameMap::countBulletHit(MapBullet& bullet, bool onBot) {
    if (bullet.isMissile() && m_missileBlast) {
        const QPointF at = bullet.position();
        // As the clip's pivot is at its foot, the blast stands 30 points below the bullet's
        // position and covers it.
        m_missileBlast->setPosition(at.x(), at.y() + 30);
        m_missileBlast->setLoop(false);
        if (m_missileBlast->isComplete())
            m_missileBlast->stop();
        m_missileBlast->play();
        // With a single clip, a second missile moves the running blast to the new place instead of
        // showing two.
        kf::Juggler::main().add(m_missileBlast, m_missileBlast);
        addChild(m_missileBlast);
    }
    if (onBot)
        bullet.setHitCount(bullet.bulletReflectionsCount());
    else
        bullet.setHitCount(bullet.hitCount() + 1);
    if (bullet.hitCount() == bullet.bulletReflectionsCount())
        bullet.setReadyToDispose();
}

void GameMap::onBulletToWall(kf::Body& wall, kf::Body& bulletBody, kf::Arbiter& arbiter) {
    MapBullet* bullet = MapBodies::bullet(bulletBody);
    if (!bullet)
        return;
    // A plain wall or a machine holds a CollisionObject* instead, so it gives nullptr here and
    // goes straight to the count.
    if (CrateBlock* crate = userData<CrateBlock>(wall)) {
        // A bullet that still reports a crate broken by another one is not counted either.
        if (crate->isDestroyed())
            return;
        crate->getHit(bullet->damageCount());
        if (crate->isDestroyed()) {
            // The breaking shot is not counted: the bullet flies on through where the crate was.
            arbiter.ignore();
            return;
        }
    }
    countBulletHit(*bullet, false);
}

// The wall's body is not looked at: a bot's bullet does no damage to a crate and just uses up one
// reflection.
void GameMap::onBotBulletToWall(kf::Body&, kf::Body& bulletBody, kf::Arbiter&) {
    if (MapBullet* bullet = MapBodies::bullet(bulletBody))
        countBulletHit(*bullet, false);
}

void GameMap::onTankBulletToBot(kf::Body& botBody, kf::Body& bulletBody, kf::Arbiter&) {
    MapBot* bot = MapBodies::bot(botBody);
    MapBullet* bullet = MapBodies::bullet(bulletBody);
    if (!bot || !bullet)
        return;
    // The result of getHit() is not needed, since a bot starts its own destruction on the hit that
    // empties it. The rules are checked last, when both the damage and the bullet's count are up
    // to date.
    bot->getHit(bullet->damageCount());
    countBulletHit(*bullet, true);
    track();
}

// Handles tank against tank in multiplayer matches. Damage is applied here only to this player's
// own tank; a hit on the opponent's tank merely removes the bullet. A player's own bullet touching
// that player's tank matches neither branch and has no effect.
void GameMap::onBulletToTank(kf::Body& tankBody, kf::Body& bulletBody, kf::Arbiter&) {
    if (singlePlayer()) {
        log(this, QStringLiteral("Singleplayer mode, collision ignored"));
        return;
    }
    MapTank* tank = MapBodies::tank(tankBody);
    MapBullet* bullet = MapBodies::bullet(bulletBody);
    if (!tank || !bullet)
        return;
    const bool shielded = tank->currentStateName() == kShieldState;
    if (tank->playerName() == GameData::myUserName && bullet->enemyBullet()) {
        // Leaving here keeps the bullet as well as the tank untouched, so the bullet is not marked
        // for disposal.
        if (GameData::armorID == kArmourThatIgnoresBullets)
            return;
        // A shield keeps the bullet in play, yet hitBullet() below still receives the damage,
        // shield or not.
        if (!shielded)
            bullet->setReadyToDispose();
        tank->hitBullet(bullet->damageCount());
    } else if (tank->playerName() == GameData::oppName && !bullet->enemyBullet()) {
        if (!shielded)
            bullet->setReadyToDispose();
    }
}

// Works in any match type and for any tank, with no check of the player's name. Special armour
// returns before the bullet or the tank is changed, while a shield just spares the bullet.
void GameMap::onBotBulletToTank(kf::Body& tankBody, kf::Body& bulletBody, kf::Arbiter&) {
    MapTank* tank = MapBodies::tank(tankBody);
    MapBullet* bullet = MapBodies::bullet(bulletBody);
    if (!tank || !bullet || GameData::armorID == kArmourThatIgnoresBullets)
        return;
    if (tank->currentStateName() != kShieldState)
        bullet->setReadyToDispose();
    tank->hitBullet(bullet->damageCount());
    track();
}

void GameMap::onEnemyRadarToTankBegin(kf::Body&, kf::Body& radar, kf::Arbiter&) {
    // shoot() does nothing while the bot thinks the tank is out of range, so this flag must be set
    // before the ongoing contact can lead to a shot.
    if (MapBot* bot = MapBodies::bot(radar))
        bot->setEnemyInRange(true);
}

void GameMap::onEnemyRadarToTankUpdate(kf::Body& tankBody, kf::Body& radar, kf::Arbiter&) {
    MapTank* tank = MapBodies::tank(tankBody);
    MapBot* bot = MapBodies::bot(radar);
    // A tank that is being destroyed is no longer fired at, although the bot still has it in range
    // until the contact ends.
    if (!tank || !bot || tank->currentStateName() == kDemolishState)
        return;
    const QPointF at = tank->position();
    bot->shoot(m_bulletManager, at.x(), at.y());
}

void GameMap::onEnemyRadarToTankEnded(kf::Body&, kf::Body& radar, kf::Arbiter&) {
    if (MapBot* bot = MapBodies::bot(radar))
        bot->setEnemyInRange(false);
}

// Decides whether a contact counts as taking something. Each refusal returns before collect(), so
// the pickup stays on the map for a later contact.
void GameMap::onTankToCollectible(kf::Body& tankBody, kf::Body& sensor, kf::Arbiter&) {
    MapTank* tank = MapBodies::tank(tankBody);
    if (!tank)
        return;
    const bool multiplayer = !singlePlayer();
    // In multiplayer matches this side handles just its own player's tank; contacts of the other
    // tank are ignored.
    if (multiplayer && tank->playerName() != GameData::myUserName)
        return;
    if (AnimObject* flag = userData<AnimObject>(sensor)) {
        // The check lets a flag send its event once, however often the tank drives over it.
        if (!flag->isCollected()) {
            flag->getCollected();
            sendEvent(eventOf(m_events, GamePlayEvent::CHECKPOINT_REACHED));
        }
        return;
    }
    Collectible* pickup = userData<Collectible>(sensor);
    if (!pickup)
        return;
    const QString& type = pickup->collectibleType();
    const QString state = tank->currentStateName();
    if (type == QLatin1String("shield") && state == kShieldState)
        return;
    if (state == kDemolishState)
        return;
    if (multiplayer && type == QLatin1String("freeze")) {
        // When the opponent's tank cannot be found, the freeze may still be taken; it is refused
        // only while that tank is known to be frozen or shielded.
        MapTank* opp = hooks.findTank ? hooks.findTank(GameData::oppName) : nullptr;
        if (opp && (opp->currentStateName() == kFreezeState || opp->currentStateName() == kShieldState)) {
            log(this, QStringLiteral("Freeze cannot be collected !!"));
            return;
        }
    }
    // At full health the pickup is left lying for when it is of use.
    if (type == QLatin1String("health") && tank->tankHealth() >= tank->tankMaxHealth())
        return;
    if (!pickup->collisionRect().isCollidable) {
        log(this, QStringLiteral("Not collectible"));
        return;
    }
    if (type == QLatin1String("exit1") || type == QLatin1String("exit2")) {
        // An exit does not pass through collect(), so it is not used up: a tank that arrives too
        // early can come back once the condition is met.
        reachExit(*pickup);
        return;
    }
    collect(*pickup, *tank);
    track();
}

// Marks the pickup as taken, then acts by type. The event goes out before the tank's state
// changes, so listeners still see the tank as it was.
void GameMap::collect(Collectible& pickup, MapTank& tank) {
    const bool multiplayer = !singlePlayer();
    // Type and index are copied first, so they stay valid whatever getCollected() does to the
    // pickup.
    const QString type = pickup.collectibleType();
    const qint32 index = pickup.collisionRect().id;
    pickup.getCollected();
    auto sfx = [this](const char* name) {
        if (hooks.playEffect)
            hooks.playEffect(QString::fromLatin1(name));
    };
    if (type == QLatin1String("coin")) {
        sfx("Coins");
        GamePlayEvent& e = eventOf(m_events, GamePlayEvent::COIN_COLLECTION_EVENT);
        if (multiplayer)
            e.coinIndex = index;
        sendEvent(e);
        tank.showCoinsCollectionAnim();
        if (multiplayer)
            tank.addMatchCoinIDCollected(index);
    } else if (type == QLatin1String("shield")) {
        sfx("shield");
        GamePlayEvent& e = eventOf(m_events, GamePlayEvent::SHIELD_COLLECTION_EVENT);
        e.coinIndex = index;
        e.capacity = pickup.capacity();
        e.retentionTime = qint32(pickup.retentionTime());
        sendEvent(e);
        // The capacity is stored before the state change, so it is in place when the shield state
        // begins.
        tank.setShieldCapacity(pickup.capacity());
        tank.changeState(kShieldState);
    } else if (type == QLatin1String("freeze")) {
        sfx("Freeze");
        GamePlayEvent& e = eventOf(m_events, GamePlayEvent::FREEZE_COLLECTION_EVENT);
        e.coinIndex = index;
        sendEvent(e);
        // In a multiplayer match the opponent's tank is frozen directly. In single player the
        // event is the sole effect here.
        if (multiplayer && hooks.findTank)
            if (MapTank* opp = hooks.findTank(GameData::oppName))
                opp->changeState(kFreezeState);
    } else if (type == QLatin1String("trophy")) {
        sfx("trophycollect");
        GamePlayEvent& e = eventOf(m_events, GamePlayEvent::TROPHY_COLLECTION_EVENT);
        e.coinIndex = index;
        sendEvent(e);
        // The pickup stays for half a second after being taken and is then removed for good. The
        // callback looks it up again by index and take() removes it from the container before it
        // is disposed, so no dangling entry remains.
        kf::Juggler::main().delayedCall(
            0.5,
            [this, index] {
                if (Collectible* c = collectibles.take(index)) {
                    c->removeBody();
                    c->dispose();
                }
            },
            &pickup);
    } else if (type == QLatin1String("bulletdamage") || type == QLatin1String("tankspeed")) {
        // Both boosts work alike and differ just in the event they send; the effect on the tank is
        // left to the listeners.
        GamePlayEvent& e = eventOf(m_events, type == QLatin1String("bulletdamage")
                                                 ? GamePlayEvent::BULLET_DAMAGE_COLLECTION_EVENT
                                                 : GamePlayEvent::TANK_SPEED_COLLECTION_EVENT);
        e.retentionTime = qint32(pickup.retentionTime());
        if (multiplayer)
            e.collectibleIndex = index;
        sendEvent(e);
    } else if (type == QLatin1String("health")) {
        GamePlayEvent& e = eventOf(m_events, GamePlayEvent::TANK_HEALTH_COLLECTION_EVENT);
        if (multiplayer)
            e.collectibleIndex = index;
        sendEvent(e);
    } else if (type == QLatin1String("aichip") && !multiplayer) {
        sendEvent(eventOf(m_events, GamePlayEvent::AI_CHIP_COLLECTION_EVENT));
    }
}

void GameMap::reachExit(Collectible& exit) {
    const QString& type = exit.collectibleType();
    if (singlePlayer()) {
        // Single-player levels end at "exit1" alone, and only with no trophy left. The flag is set
        // before the event, so a listener can already read it.
        if (type == QLatin1String("exit1") && noTrophyLeft()) {
            GameData::isExitReached = true;
            sendEvent(eventOf(m_events, GamePlayEvent::REACHED_EXIT));
        }
        return;
    }
    // Player 1 scores at "exit1" and player 2 at "exit2"; reaching the other one changes nothing.
    const bool own = (GameData::I_AM_PLAYER == 1 && type == QLatin1String("exit1")) ||
                     (GameData::I_AM_PLAYER == 2 && type == QLatin1String("exit2"));
    if (!own || !GameData::iHaveTrophy)
        return;
    GameData::myClientTrophyScore += 1;
    // Giving up the trophy here stops a second contact with the same exit from scoring again.
    GameData::iHaveTrophy = false;
    if (hooks.setGameRoomVariable)
        hooks.setGameRoomVariable(QStringLiteral("rpts"), GameData::myClientTrophyScore);
    // The round that reaches MATCH_ROUNDS drops no new trophy. With 3 rounds, scores 1 and 2 send
    // the event and score 3 does not.
    if (GameData::myClientTrophyScore < Constants::MATCH_ROUNDS)
        sendEvent(eventOf(m_events, GamePlayEvent::TROPHY_DROP_EVENT));
}

// Takes the map apart once; the flag set at the start turns later calls into no-ops. The space and
// its remaining bodies stay until the map object itself is destroyed.
void GameMap::disposeMap() {
    if (m_mapDisposed)
        return;
    m_mapDisposed = true;
    if (m_listeningForGates) {
        if (Root* root = Root::root())
            root->removeEventListener(GamePlayEvent::OPEN_AI_GATES, this, &GameMap::onOpenAiGates);
        m_listeningForGates = false;
    }
    for (kf::TileLayerView* layer : m_tileLayers)
        layer->removeChildren(true);
    if (m_collectiblesQB) {
        m_collectiblesQB->removeFromParent(true);
        m_collectiblesQB = nullptr;
    }
    // The animations are stopped while their clips still exist. The clips then go with
    // m_animLayer, and the AnimObjects, which are not display children, are deleted afterwards.
    for (AnimObject* a : m_animObjects)
        a->stop();
    if (m_animLayer) {
        m_animLayer->removeFromParent(true);
        m_animLayer = nullptr;
    }
    for (AnimObject* a : m_animObjects)
        delete a;
    m_animObjects.clear();
    // The crates and gates were children of m_animLayer and went with it, so these lists would now
    // hold dead pointers.
    crates.clear();
    gates.clear();
    // Disposing a pickup cancels its respawn and a pending trophy removal with it.
    for (Collectible* c : std::as_const(collectibles))
        if (c) {
            // A pickup's body lies in the space and not in the display tree, so it has to be
            // removed separately.
            c->removeBody();
            c->dispose();
        }
    collectibles.clear();
    kf::Juggler::main().removeByOwner(this);
    GameData::numOfCollectibles = 0;
    GameData::player1SpawnPoints.clear();
    GameData::player2SpawnPoints.clear();
    GameData::trophySpawnPoints.clear();
    GameData::MAP_WIDTH = 0;
    GameData::MAP_HEIGHT = 0;
    // The blast was put on the juggler under itself and not under the map, so the removal by owner
    // above does not cover it.
    if (m_missileBlast) {
        kf::Juggler::main().remove(m_missileBlast);
        m_missileBlast->stop();
    }
    removeChildren(true);
    m_tileLayers.clear();
    // The map owns the reused events, so they are freed here, once nothing in this method can send
    // one any more.
    qDeleteAll(m_events);
    m_events.clear();
}
