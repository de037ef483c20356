#pragma once

#include "engine/assets/AssetManager.h"
#include "engine/display/Sprite.h"
#include "engine/physics/InteractionType.h"
#include "game/events/GamePlayEvent.h"
#include "game/fsm/StateMachine.h"
#include "game/objects/tank/TankData.h"
#include "game/utils/math/Vector2d.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

namespace kf {
class Body;
class DelayedCall;
class Image;
class MovieClip;
class Space;
} // namespace kf
class GameHud;
class ProgressBar;
class TankControls;
class GameMap;
class MapTank;
class TankDemolishState;
class TankFreezeState;
class TankIdleState;
class TankOnMap;
class TankShieldState;
class TankSpawnState;

// The one tank object: the player's battle tank, the opponent's tank in a match, and the display
// tanks of the menu map, the lobby and the garage.
//
// A display container with the parts glow, hull clip, turret, nitrous clip, health bar, four
// direction arrows and the coin-collect clip (the play-state parts only when built in
// "gameState" or "singlePlayerSectionState"), a StateMachine of the five TankStates, and, after
// initTankMechanics, a dynamic circle body of radius 40 whose velocity it sets every frame from
// its own kinematics. Its textures come from the store of the UI state it was built in.
//
// Angles are radians, 0 along +x, clockwise on screen. moveTankTo and moveTurretTo draw exactly 0
// as -pi/2 (facing up), so a tank that has never moved faces up.
//
// Events on the tank (GamePlayEvent, one object per type, sent again each time): "tankHit",
// "tankKilled" (once per death), "trophyDropEvent" (after "tankKilled" while the player holds the
// trophy; dropPoint), "shieldOver", and "tankSpawn" (spawnPoint) from the demolish state.
class Tank : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString DUMMY = QStringLiteral("dummy");
    static inline const QString ME = QStringLiteral("me");
    static inline const QString OPP = QStringLiteral("opp");

    static constexpr double BODY_RADIUS = 40;
    static constexpr int COLLISION_GROUP = 8;
    static constexpr int COLLISION_MASK = -1;
    static constexpr double FRICTION = 0.8;
    static constexpr double RECOIL = 20;
    static constexpr double HEALTH_BAR_RISE = 55;

    explicit Tank(QObject* parent = nullptr);
    ~Tank() override;

    // The tank a body belongs to, or nullptr (not a tank's body, or the tank is gone).
    static Tank* fromBody(const kf::Body& body);
    // This tank as the battlefield's contact rules see it (the map reaches it through the body).
    MapTank& onMap();

    // --- set-up
    qint32 primaryWeaponID = 0;
    qint32 secondaryWeaponID = -1;
    qint32 armorID = -1;
    double rateOfFire = 0.2;
    qint32 speedUpDuration = 0;
    QList<qint32> matchCoinIDsCollected;

    quint32 tankType() const { return m_modelId; }
    // Rebuilds the model's parts; an id outside the tank table falls back to model 0.
    void setTankType(quint32 id);
    // A body in `space` at tankPos with the tank interaction type; velocity zero, full health,
    // able to shoot, no speed-up. Called once.
    void initTankMechanics(kf::Space& space, kf::InteractionType tankCollisionType);
    // The same in the map's space with the map's tank interaction type.
    void initTankMechanics(GameMap* map);
    // Moves the body to (x, y) and the tank to the body's position; needs the body.
    void setPosition(double x, double y);

    Vector2d& tankPos() { return m_tankPos; }
    const Vector2d& tankPos() const { return m_tankPos; }
    void setTankPos(const Vector2d& pos) { m_tankPos = pos; }

    QString tankGlowType() const { return m_glowType; }
    void setTankGlowType(const QString& type);
    QString displayName, playerName;

    // Frees every part (before a model change).
    void disposeTank();

    // --- per frame
    // Ticks the state machine once with the fixed 0.06.
    void updateTank();
    // The own tank's kinematics from the HUD's sticks (or the pad); nothing while destroyed.
    void updateTankMechanics(double elapsedTime, GameHud* gameHud);
    void updateTankMechanics(double elapsedTime, TankControls& controls);
    // Dead reckoning of the opponent's tank; damps `velocity` in place.
    void updateTankByVelocity(double elapsedTime, Vector2d& velocity);

    // --- angles and looks
    void moveTankTo(double angle);
    void moveTurretTo(double angle);
    void setTurretDirection(double angle);
    double getTurretDirection() const;
    double getBaseDirection() const;
    // The turret's recoil against `direction`.
    void shoot(const Vector2d& direction);
    void appear();
    void disappear(bool instantly);
    void showCoinsCollectionAnim();
    void updateArrows(const QPointF& oppPos, const QPointF& trophyPoint, const QPointF& exitPoint);

    // --- health, shield, speed, shooting
    qint32 tankHealth() const { return m_health; }
    void setTankHealth(qint32 value);
    qint32 tankMaxHealth() const { return m_maxHealth; }
    void setTankMaxHealth(qint32 value);
    qint32 healthLimit() const { return m_healthLimit; }
    void enableHealth();
    void disableHealth();
    qint32 shieldCapacity() const { return m_shieldCapacity; }
    void setShieldCapacity(qint32 value);
    qint32 shieldHealth() const { return m_shieldHealth; }
    void setShieldHealth(qint32 value);
    bool isSpeedUp() const { return m_speedUp; }
    void setIsSpeedUp(bool value);
    double freezeDamp() const { return m_freezeDamp; }
    void setFreezeDamp(double value) { m_freezeDamp = value; }
    double friction() const { return m_friction; }
    void setFriction(double value) { m_friction = value; }
    bool isAbleToShoot() const { return m_ableToShoot; }
    void setIsAbleToShoot(bool value) { m_ableToShoot = value; }
    double maxSpeed() const { return m_maxSpeed; }
    double speedLimit() const { return m_speedLimit; }
    void hitBullet(qint32 damage);
    // A lethal hit came while the machine could not enter "demolishState" (spawning, frozen): the
    // tank is destroyed as soon as it idles, and ignores hits until then.
    bool isDeathPending() const { return m_deathPending; }

    // --- read-only
    StateMachine& tankStates() { return m_states; }
    const StateMachine& tankStates() const { return m_states; }
    bool isInState(const QString& name) const { return m_states.current == name; }
    const TankData& tankData() const { return m_data; }
    kf::AssetManager* assets() const { return m_assets; }
    kf::Body* tankBody() const { return m_body; }
    Vector2d& tankVelocity() { return m_velocity; }

    // The parts, for the states, the screens and tests (null where not built).
    kf::MovieClip* hull() const { return m_hull; }
    kf::Image* turret() const { return m_turret; }
    kf::Image* glow() const { return m_glow; }
    kf::MovieClip* nitrous() const { return m_nitrous; }
    ProgressBar* healthBar() const { return m_healthBar; }
    enum Arrow { OppArrow, TrophyArrow, OppWithTrophyArrow, ExitArrow };
    kf::Image* arrow(Arrow which) const { return m_arrows[which]; }
    kf::MovieClip* coinClip() const { return m_coinClip; }

private:
    friend class TankDemolishState;
    void buildPlayParts();
    void applyGlowLook();
    void fadeParts(double alpha, double seconds);
    void dispatch(GamePlayEvent& event) { dispatchEvent(event); }

    QPointer<kf::AssetManager> m_assets;
    quint32 m_modelId = 0;
    TankData m_data;
    kf::MovieClip* m_hull = nullptr;
    kf::Image* m_turret = nullptr;
    QPointF m_turretHome;
    kf::Image* m_glow = nullptr;
    QString m_glowType = DUMMY;
    kf::MovieClip* m_nitrous = nullptr;
    ProgressBar* m_healthBar = nullptr;
    std::array<kf::Image*, 4> m_arrows{};
    kf::MovieClip* m_coinClip = nullptr;
    bool m_coinShowing = false;

    Vector2d m_velocity, m_acceleration, m_force, m_tankPos, m_aim;
    double m_friction = FRICTION;
    double m_freezeDamp = 1;
    double m_maxSpeed;
    double m_speedLimit;
    qint32 m_health = 0, m_healthLimit = 0, m_maxHealth = 0;
    qint32 m_shieldCapacity = 0, m_shieldHealth = 0;
    bool m_ableToShoot = true;
    bool m_speedUp = false;
    bool m_deathPending = false;
    QPointer<kf::DelayedCall> m_speedUpEnd;
    kf::Body* m_body = nullptr;
    std::unique_ptr<TankOnMap> m_onMap;

    StateMachine m_states;
    std::unique_ptr<TankSpawnState> m_spawnState;
    std::unique_ptr<TankIdleState> m_idleState;
    std::unique_ptr<TankShieldState> m_shieldState;
    std::unique_ptr<TankFreezeState> m_freezeState;
    std::unique_ptr<TankDemolishState> m_demolishState;

    GamePlayEvent m_hitEvent{GamePlayEvent::TANK_HIT};
    GamePlayEvent m_killedEvent{GamePlayEvent::TANK_KILLED};
    GamePlayEvent m_trophyDropEvent{GamePlayEvent::TROPHY_DROP_EVENT};
    GamePlayEvent m_shieldOverEvent{GamePlayEvent::SHIELD_OVER};
};
