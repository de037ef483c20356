#pragma once

#include "engine/display/MovieClip.h"
#include "engine/display/Sprite.h"
#include "engine/physics/Space.h"
#include "engine/tmx/TmxObject.h"
#include "game/data/enemydata/BasicEnemyBotData.h"
#include "game/objects/CollisionObject.h"
#include "game/objects/map/MapHooks.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

namespace kf {
class AssetManager;
class Event;
class MovieClip;
class QuadBatch;
class TileLayerView;
struct TmxMap;
} // namespace kf
class AnimObject;
class BulletManager;
class Collectible;
class CrateBlock;
class Gate;
class GamePlayEvent;
class MapBullet;

// The arena of one match or level, built from the tile map of the current match type and map
// number: tile layers, walls, gates, crates, pickups, checkpoint flags and machines, the start and
// spawn points, the bot records and the level rules, and the zero-gravity space in which every
// body of the battle lives. The contact rules of the arena run inside updateSpace(); the map sends
// its pickup and level events (GamePlayEvent) on itself.
//
// Drawing, bottom to top: the tile layers (each painted once into a few chunk pictures), the
// animation layer (machines, flags, crates and gates in object order) and the pickup batch (glow
// under image, in index order).
//
// A map lives as long as its world screen; disposeMap() stops everything of it (respawns, trophy
// removals, tweens, clips, the "openAiGates" listener) before the screen frees the container.
class GameMap : public kf::Sprite {
    Q_OBJECT
public:
    // Builds the map of GameData's match type and map number from the current asset store.
    explicit GameMap(QObject* parent = nullptr);
    // Builds from a tile-map file (tools and tests); textures still come from the current store.
    explicit GameMap(const QString& tmxPath, QObject* parent = nullptr);
    ~GameMap() override;

    // The asset name of the tile map of a match type ("" for an unknown type).
    static QString mapAssetName(qint32 matchType, quint32 mapNumber);
    static bool isMultiplayerType(qint32 matchType) { return matchType == 0 || matchType == 1 || matchType == 5; }

    // Empty when the build went well; otherwise why the tile map could not be read.
    const QString& buildError() const { return m_buildError; }

    kf::Space* space() const { return m_space.get(); }

    kf::InteractionType wallCollisionType;
    kf::InteractionType tankCollisionType;
    kf::InteractionType bulletCollisionType;
    kf::InteractionType botBulletType;
    kf::InteractionType enemyCollisionType;
    kf::InteractionType enemyRadarType;
    kf::InteractionType collectibleCollisionType;

    // Pickup index to pickup.
    QHash<qint32, Collectible*> collectibles;

    double playerX = 0;
    double playerY = 0;
    double oppX = 0;
    double oppY = 0;

    // Bot records in creation order (BasicEnemyBotData or PatrollingBotData).
    std::vector<std::shared_ptr<BasicEnemyBotData>> enemiesData;

    QString gameRuleString;
    QString gameRuleStrForOneStar;
    QString gameRuleStrForTwoStar;
    QString gameRuleStrForThreeStar;
    quint32 gameTime = 0;
    quint32 primaryObjectiveTime = 0;

    QList<CrateBlock*> crates;
    QList<Gate*> gates;
    // Machines and checkpoint flags in object order.
    const QList<AnimObject*>& animObjects() const { return m_animObjects; }

    // Calls into the rules and services around the map; starts as MapHooks::defaults().
    MapHooks hooks = MapHooks::defaults();

    void assignBulletManager(BulletManager* bulletManager) { m_bulletManager = bulletManager; }
    BulletManager* bulletManager() const { return m_bulletManager; }

    // One physics step of the frame's elapsed time; every contact rule runs inside it.
    void updateSpace(double elapsedTime);
    // Redraws the pickup batch from the pickup table.
    void updateCollectiblesQB();
    // Makes one pickup from a map object (also a trophy dropped during a match); nullptr when the
    // object makes none (an AI chip of a level already won with three stars, an unknown type).
    Collectible* addCollectible(const kf::TmxObject& object);
    // True when no pickup of type "trophy" is left in the pickup table.
    bool noTrophyLeft() const;
    void disposeMap();
    bool isMapDisposed() const { return m_mapDisposed; }

    kf::Sprite* animationLayer() const { return m_animLayer; }
    kf::QuadBatch* collectiblesBatch() const { return m_collectiblesQB; }
    kf::MovieClip* missileBlast() const { return m_missileBlast; }
    kf::AssetManager* assets() const { return m_assets; }

private:
    void build(const QString& tmxPath);
    void makeInteractions();
    void handleObject(const kf::TmxObject& object);
    void addWall(const kf::TmxObject& object);
    void addEnemy(const kf::TmxObject& object);
    void readRuleBox(const kf::TmxObject& object);
    void addTileLayers(const kf::TmxMap& map);
    void onOpenAiGates(kf::Event& event);
    void sendEvent(GamePlayEvent& event);
    void track();

    // Contact rules.
    void onBulletToWall(kf::Body& wall, kf::Body& bullet, kf::Arbiter& arbiter);
    void onTankToCollectible(kf::Body& tank, kf::Body& sensor, kf::Arbiter& arbiter);
    void onBulletToTank(kf::Body& tank, kf::Body& bullet, kf::Arbiter& arbiter);
    void onTankBulletToBot(kf::Body& bot, kf::Body& bullet, kf::Arbiter& arbiter);
    void onEnemyRadarToTankBegin(kf::Body& tank, kf::Body& radar, kf::Arbiter& arbiter);
    void onEnemyRadarToTankUpdate(kf::Body& tank, kf::Body& radar, kf::Arbiter& arbiter);
    void onEnemyRadarToTankEnded(kf::Body& tank, kf::Body& radar, kf::Arbiter& arbiter);
    void onBotBulletToTank(kf::Body& tank, kf::Body& bullet, kf::Arbiter& arbiter);
    void onBotBulletToWall(kf::Body& wall, kf::Body& bullet, kf::Arbiter& arbiter);
    void countBulletHit(MapBullet& bullet, bool onBot);
    void collect(Collectible& pickup, class MapTank& tank);
    void reachExit(Collectible& exit);

    std::unique_ptr<kf::Space> m_space;
    kf::AssetManager* m_assets = nullptr;
    QString m_buildError;
    kf::QuadBatch* m_collectiblesQB = nullptr;
    kf::Sprite* m_animLayer = nullptr;
    QList<AnimObject*> m_animObjects;
    std::vector<std::unique_ptr<CollisionObject>> m_collisionObjects;
    QVector<kf::TileLayerView*> m_tileLayers;
    QPointer<kf::MovieClip> m_missileBlast;
    BulletManager* m_bulletManager = nullptr;
    // One event object per type, sent again each time.
    QHash<QString, GamePlayEvent*> m_events;
    bool m_listeningForGates = false;
    bool m_mapDisposed = false;
};
