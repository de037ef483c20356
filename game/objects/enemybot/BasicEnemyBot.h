#pragma once

#include "engine/display/Sprite.h"
#include "game/data/GameData.h"
#include "game/data/enemydata/BasicEnemyBotData.h"
#include "game/fsm/StateMachine.h"
#include "game/objects/map/MapBot.h"
#include "game/ui/uistates/singleplayer/ScreenBot.h"
#include "game/utils/math/Vector2d.h"

#include <QList>
#include <QPointer>
#include <QPointF>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace kf {
class AssetManager;
class Body;
class DelayedCall;
class Image;
class MovieClip;
} // namespace kf
class EnemyDemolishState;
class EnemyStandNSeekState;
class GameMap;
class ProgressBar;

// An enemy bot of the single-player levels. This class is the turret bot (record type "enemy_0"):
// it never moves, sweeps its gun round while the player's tank is outside its radar circle, and
// aims and fires at its record's cadence while the tank is inside. PatrollingEnemyBot ("enemy_1")
// drives along patrol points and fires the same way.
//
// Display parts, bottom to top: red glow (shown while the tank is in range), base clip, turret,
// skull clip, health bar; the freeze clip goes on top while frozen and the destroy clip to the
// very bottom while the bot is being destroyed. Textures come from the store current when the bot
// is made (Root::currentAssets()).
//
// initTankMechanics(map) puts two bodies in the map's space, both with this bot as their MapBot*
// user data: the radar (kinematic, sensor circle of the record's damageRadius, group 2, mask -8,
// the map's enemyRadarType) and the bot body (static for a turret, dynamic for a patrolling bot;
// solid circle of half the collision width, elasticity 1, group 8, the map's enemyCollisionType).
//
// The bot's StateMachine is ticked once a frame (updateTank) with the fixed 0.06, which no state
// reads. Everything timed on the main juggler (glow fades, recoil, the freeze) is owned by the bot,
// so none of it runs after the bot is disposed or destroyed. Destroying a bot whose map is still
// alive also takes its two bodies out of the space.
class BasicEnemyBot : public kf::Sprite, public MapBot, public ScreenBot {
    Q_OBJECT
public:
    static constexpr double MAX_VELOCITY = 4;
    static constexpr double FROZEN_VELOCITY = 2;
    static constexpr double FREEZE_TICK_SECONDS = 1;
    static constexpr int FREEZE_TICKS = 5;
    static constexpr double RECOIL = 20;
    static constexpr double RECOIL_SECONDS = 0.2;
    static constexpr double MUZZLE_GAP = 15;
    static constexpr double HEALTH_BAR_RISE = 55;
    static constexpr quint32 SHOOTING_COUNTER_WRAP = 100;
    static constexpr int BODY_GROUP = 8;
    static constexpr int BODY_MASK = -1;
    static constexpr int RADAR_GROUP = 2;
    static constexpr int RADAR_MASK = -8;

    explicit BasicEnemyBot(std::shared_ptr<BasicEnemyBotData> data, QObject* parent = nullptr);
    ~BasicEnemyBot() override;

    // The bot a body belongs to (the bot or radar body), or nullptr.
    static BasicEnemyBot* fromBody(kf::Body& body);

    // The world screen's pass over its bots for one frame: from the last to the first, each bot
    // with a current state is ticked; the first one found demolished counts a kill
    // (GameData::myKills), is demolished, leaves the list, `track` runs, and the pass ends there.
    // So at most one bot leaves per frame, and the bots before it are not ticked in that frame.
    // Works on any list of bots that answer the world screen's questions (ScreenBot).
    template <class Bot> static void updateBots(QList<Bot*>& bots, const std::function<void()>& track = {}) {
        for (qsizetype i = bots.size() - 1; i >= 0; --i) {
            Bot* bot = bots.at(i);
            if (!bot)
                continue;
            if (bot->hasCurrentState())
                bot->updateTank();
            if (bot->demolitionDone()) {
                GameData::myKills += 1;
                bot->demolish();
                bots.removeAt(i);
                if (track)
                    track();
                return;
            }
        }
    }

    // The bot of one map record for the world screen: a turret for "enemy_0", a patrolling bot for
    // "enemy_1" (nothing for other types), with tankPos at the record's position and its bodies in
    // the map's space.
    static BasicEnemyBot* fromRecord(const std::shared_ptr<BasicEnemyBotData>& record, GameMap& map);

    // --- set-up
    // Where both bodies are first placed; set before initTankMechanics.
    Vector2d tankPos;
    // Divisor of the patrolling steering.
    double mass = 30;
    // True once the destroy clip has finished.
    bool isDemolished = false;

    void initTankMechanics(GameMap& map);
    // Enters the bot's first state ("standAndSeekState"; "wanderState" for a patrolling bot).
    void setNativeState() override;

    // --- per frame
    // One tick of the state machine.
    void updateTank() override;
    // Aims at the point and, on the cadence, fires a bot bullet through the manager; nothing while
    // out of range or being destroyed.
    void shoot(BulletManager* bulletManager, double tankX, double tankY) override;
    // A bullet's damage (cut to a 32-bit integer); true when the bot is now, or already was, out
    // of health. The hit that empties it starts the destruction.
    bool getHit(double damage) override;
    // Takes both bodies out of the map's space, then leaves the display list and is disposed.
    void demolish() override;

    // --- what the world screen asks
    kf::DisplayObject* botDisplay() override { return this; }
    QString botType() const override { return m_data->type; }
    bool hasCurrentState() const override { return !m_states.current.isEmpty(); }
    bool demolitionDone() const override { return isDemolished; }

    // --- placement and looks
    // Moves both bodies to (x, y) and the bot to the bot body's position.
    void setPosition(double x, double y);
    void moveTankTo(double angle);
    // An angle of exactly 0 is drawn as -pi/2: the gun points up the screen.
    void moveTurretTo(double angle);
    double getTurretAngle() const;
    // Fades base, turret, skull and health bar to alpha 0 (at once, or over 0.5 s).
    void disappear(bool instantly);

    bool isEnemyInRange() const { return m_enemyInRange; }
    // True fades the glow in over 0.5 s, false out over 0.3 s.
    void setEnemyInRange(bool inRange) override;
    bool isFreezed() const { return m_freezed; }
    // True: speed limit 2, the freeze clip on top, and after 5 ticks of 1 s the freeze ends by
    // itself; a freeze while frozen starts the 5 s again. False: speed limit 4, clip and timer gone.
    void setIsFreezed(bool freezed) override;
    double maxVelocity() const { return m_maxVelocity; }
    void setMaxVelocity(double v) { m_maxVelocity = v; }

    // --- read-only
    double health() const { return m_health; }
    quint32 shootingCounter() const { return m_shootingCounter; }
    const BasicEnemyBotData& botData() const { return *m_data; }
    StateMachine& tankStates() { return m_states; }
    const StateMachine& tankStates() const { return m_states; }
    kf::Body* tankBody() const { return m_body; }
    kf::Body* radarBody() const { return m_radar; }
    kf::AssetManager* assets() const;
    GameMap* map() const;
    QPointF turretHome() const { return m_turretHome; }

    kf::Image* glow() const { return m_glow; }
    kf::MovieClip* baseClip() const { return m_base; }
    kf::Image* turret() const { return m_turret; }
    kf::MovieClip* skull() const { return m_skull; }
    ProgressBar* healthBar() const { return m_healthBar; }
    kf::MovieClip* freezeClip() const;

protected:
    // Registers the states of the kind. The base registers "standAndSeekState" and "demolishState"
    // (from the constructor); a subclass adds its own from its constructor.
    virtual void initTankStates();

    kf::MovieClip* makeClip(const QString& prefix, double fps, bool loop);

private:
    void buildParts();
    void removeBodies();

    std::shared_ptr<BasicEnemyBotData> m_data;
    QPointer<kf::AssetManager> m_assets;
    QPointer<GameMap> m_map;
    kf::Body* m_body = nullptr;
    kf::Body* m_radar = nullptr;
    double m_health = 0;
    bool m_enemyInRange = false;
    bool m_freezed = false;
    double m_maxVelocity = MAX_VELOCITY;
    quint32 m_shootingCounter = 0;

    kf::Image* m_glow = nullptr;
    kf::MovieClip* m_base = nullptr;
    kf::Image* m_turret = nullptr;
    QPointF m_turretHome;
    kf::MovieClip* m_skull = nullptr;
    ProgressBar* m_healthBar = nullptr;
    QPointer<kf::MovieClip> m_freezeClip;
    QPointer<kf::DelayedCall> m_freezeCall;

    StateMachine m_states;
    std::unique_ptr<EnemyStandNSeekState> m_standNSeekState;
    std::unique_ptr<EnemyDemolishState> m_demolishState;
};
