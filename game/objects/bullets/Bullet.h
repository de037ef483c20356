#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/physics/InteractionType.h"
#include "game/utils/math/Vector2d.h"

#include <QtGlobal>

#include <memory>

namespace kf {
class Body;
class Image;
class MovieClip;
class Space;
} // namespace kf
class BulletOnMap;
class MapBullet;

// One shot: a small container with the bullet picture, the missile picture and the two
// high-damage clips, riding a fast dynamic body (10 by 10 box, group 4, mask -7: it strikes walls,
// crates, gates, machines, tanks and bots and passes through pickups, radars and other bullets).
// Bullets come from the bullet manager's pool; a pooled bullet's body is disabled and touches
// nothing. Pictures come from the current UI state's store when the bullet is made.
class Bullet : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double SIZE = 10;
    static constexpr int COLLISION_GROUP = 4;
    static constexpr int COLLISION_MASK = -7;
    static constexpr double MASS = 1;
    static constexpr double HIGH_DAMAGE_FPS = 10;

    explicit Bullet(QObject* parent = nullptr);
    ~Bullet() override;

    // The bullet a body belongs to, or nullptr.
    static Bullet* fromBody(const kf::Body& body);
    // This bullet as the battlefield's contact rules see it (the map reaches it through the body).
    MapBullet& onMap();

    quint32 hitCount = 0;
    quint32 bulletReflectionsCount = 1;
    double currentBulletSpeed = 1200;
    double rateDelayFactor = 1;

    quint32 damageCount() const { return m_damage; }
    void setDamageCount(quint32 damage) { m_damage = damage; }
    bool readyToDispose() const { return m_readyToDispose; }
    void setReadyToDispose(bool spent) { m_readyToDispose = spent; }
    bool enemyBullet() const { return m_enemyBullet; }
    bool isMissile() const { return m_isMissile; }
    void setIsMissile(bool missile);
    const Vector2d& bulletPos() const { return m_bulletPos; }
    const Vector2d& bulletVelocity() const { return m_bulletVelocity; }

    // Weapon values: ids 0 to 3 the primary weapons, 4 the missile; 5 and 6 keep the plain picture.
    void setbulletType(qint32 weaponID);
    // Who fired it, and its look: own shots show the blue high-damage clip during a damage-up, the
    // opponent's the red one; no clip of an earlier use stays.
    void isEnemyBullet(bool value, bool isDamageUp);
    // The look of a bot's shot: "GunBullet_01", no clip.
    void setBotLook();
    // A plain bullet again: no missile, damage 5, speed 1200, delay factor 1, one wall contact.
    void resetProperties();

    // Makes the body in `space` (disabled) once; the manager does it for the whole pool up front.
    void attachBody(kf::Space& space);
    void addToSpace(kf::Space& space);
    void removeFromSpace(kf::Space& space);
    // The body's interaction types become exactly this one.
    void addCollisionType(kf::InteractionType type);
    void setStartPos(double x, double y);
    void setStartVel(double vx, double vy, double forceX = 0, double forceY = 0);
    // The drawn position becomes the body's.
    void update(double elapsedTime);

    kf::Body* body() const { return m_body; }
    kf::Image* bulletImage() const { return m_bulletImg; }
    kf::Image* missileImage() const { return m_missileImg; }
    kf::MovieClip* blueClip() const { return m_blueClip; }
    kf::MovieClip* redClip() const { return m_redClip; }

private:
    void showClip(kf::MovieClip* clip, bool shown);
    void setPicture(const kf::Texture& texture, double scale);

    kf::Image* m_bulletImg;
    kf::Image* m_missileImg;
    kf::MovieClip* m_blueClip;
    kf::MovieClip* m_redClip;
    kf::Texture m_gun, m_shotgun, m_botGun;
    kf::Body* m_body = nullptr;
    std::unique_ptr<BulletOnMap> m_onMap;
    quint32 m_damage = 5;
    bool m_readyToDispose = false;
    bool m_enemyBullet = false;
    bool m_isMissile = false;
    Vector2d m_bulletPos, m_bulletVelocity;
};
