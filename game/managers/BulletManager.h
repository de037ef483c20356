#pragma once

#include "engine/event/EventDispatcher.h"
#include "engine/physics/InteractionType.h"
#include "game/events/GamePlayEvent.h"
#include "game/objects/tank/HudTankControls.h"
#include "game/utils/DisplayObjectPool.h"
#include "game/utils/math/Vector2d.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QVector>
#include <QtGlobal>

#include <memory>

namespace kf {
class DelayedCall;
class DisplayObject;
class Space;
} // namespace kf
class Bullet;
class GameMap;
class Root;
class GameHud;
class Tank;
class TankControls;

// Every bullet of one battle: the player's own shots while the aim is held, the missile on
// "upgradeTriggered" (data id "1", on the root object), the opponent's shots from their bullet
// records and the bots' shots. All come from one pool of 50 bullets whose bodies are made in the
// map's space with the manager; nothing is made while firing. A firing operation finding the pool
// empty skips that shot with a trace line.
//
// Own and others' bullets are kept in two lists in firing order. updateBullets fires, then moves
// each list's bullets up to the first spent one, which it returns to the pool (one per list per
// frame).
//
// Event "bulletShot" (GamePlayEvent, one object sent again) for every own shot: bulletStartPos,
// bulletVelocity, bulletDamageUp, bulletType, damageFactor.
class BulletManager : public QObject, public kf::EventDispatcher {
    Q_OBJECT
public:
    static constexpr double BULLET_GUN_OFFSET = 55;

    BulletManager(kf::Space& space, kf::InteractionType bulletCollisionType,
                  kf::InteractionType botBulletType, kf::DisplayObject* container, GameHud* gameHud,
                  Tank* tank, QObject* parent = nullptr);
    // The same in a built map's space with the map's two bullet interaction types. The map is not
    // told of the manager: the screen that lets bots fire hands it over (assignBulletManager).
    BulletManager(GameMap* map, kf::DisplayObject* container, GameHud* gameHud, Tank* tank,
                  QObject* parent = nullptr);
    ~BulletManager() override;

    // Reads the controls from elsewhere than the HUD (tests, tools).
    void setControls(TankControls* controls);

    void updateBullets(double elapsedTime);
    void addMyBullet(double deflectionDegrees = 0);
    // A record {"x", "y", "xv", "yv", "bdu", "bt", "df"}; one with a value out of range or not a
    // finite number is dropped with a trace line.
    void addOppBullet(const QVariantMap& record);
    void addBotBullet(double x, double y, double velocityX, double velocityY, double damage);
    void fireMissile();

    bool isDamageUp() const { return m_damageUp; }
    void setIsDamageUp(bool value);
    double damageFactor() const { return m_damageFactor; }
    qint32 bulletDamageRetentionTime = 0;

    // Stops listening, empties the own list and releases the pool.
    void despose();

    const QVector<Bullet*>& myBullets() const { return m_mine; }
    const QVector<Bullet*>& otherBullets() const { return m_others; }
    DisplayObjectPool* pool() { return m_pool.get(); }

private:
    void onUpgradeTriggered(kf::Event& event);
    Bullet* takeBullet();
    void launch(Bullet* bullet, const Vector2d& start, const Vector2d& velocity, const Vector2d& force);
    bool aimHeld() const;
    // The unit vector of the aim; with no deflection, the way the turret faces.
    void unitAim(const QPointF& aim);
    void stepList(QVector<Bullet*>& list, double elapsedTime);
    // An own shot: interaction type, into the space, own look, weapon values, the own list.
    void prepareOwn(Bullet* bullet, qint32 weaponID);
    // Start point at the muzzle along the unit aim, and the drawn rotation.
    void atMuzzle(Bullet* bullet);
    void sendShot(const Vector2d& velocity, qint32 type);

    kf::Space& m_space;
    kf::InteractionType m_bulletType;
    kf::InteractionType m_botBulletType;
    QPointer<kf::DisplayObject> m_container;
    QPointer<Tank> m_tank;
    HudTankControls m_hudControls;
    TankControls* m_controls;
    std::unique_ptr<DisplayObjectPool> m_pool;
    QVector<Bullet*> m_mine;
    QVector<Bullet*> m_others;
    bool m_damageUp = false;
    double m_damageFactor = 1;
    QPointer<kf::DelayedCall> m_damageUpEnd;
    QPointer<Root> m_triggerSource;
    Vector2d m_start, m_aim, m_direction, m_force;
    GamePlayEvent m_shotEvent{GamePlayEvent::BULLET_SHOT};
};
