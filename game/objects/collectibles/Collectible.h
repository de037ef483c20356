#pragma once

#include "engine/display/Sprite.h"
#include "engine/physics/InteractionType.h"
#include "game/objects/CollisionObject.h"

#include <QPointer>
#include <QString>

namespace kf {
class AssetManager;
class Body;
class Image;
class Space;
} // namespace kf

// One pickup of the battlefield: a static sensor box in the space and two pictures, a glow and the
// pickup's own image, which the map's pickup batch draws (the container itself is never shown).
// The container stands at the centre of the object's box. Its numbers come from the pickup
// type's record of the map data.
//
// Taking it (getCollected) disables its sensor, plays the collect animation and, unless its
// spawning time is -1, brings it back (respawn) that many seconds later. Respawning enables the
// sensor at once, so a tank that waits on it takes it again. Every timer and tween of a pickup is
// owned by it and ends with dispose().
class Collectible : public kf::Sprite {
    Q_OBJECT
public:
    Collectible(const QString& type, const CollisionObject& colRect, kf::InteractionType collectibleCollisionType,
                kf::Space* space, kf::AssetManager* assets, QObject* parent = nullptr);
    ~Collectible() override;

    void getCollected();
    void respawn();

    const QString& collectibleType() const { return m_type; }
    CollisionObject& collisionRect() { return m_rect; }
    const CollisionObject& collisionRect() const { return m_rect; }
    double retentionTime() const { return m_retentionTime; }
    qint32 capacity() const { return m_capacity; }
    double spawningTime() const { return m_spawningTime; }
    void setSpawningTime(double seconds) { m_spawningTime = seconds; }
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool visible);

    kf::Image* glow() const { return m_glow; }
    kf::Image* img() const { return m_img; }
    kf::Body* body() const { return m_body; }
    // Takes the sensor out of the space for good (the pickup leaves the map). The space owns the
    // body, so a pickup never touches it from its destructor.
    void removeBody();
    bool hasRecord() const { return m_hasRecord; }

private:
    void startBobbing();

    QString m_type;
    CollisionObject m_rect;
    double m_spawningTime = -1;
    double m_retentionTime = -1;
    qint32 m_capacity = -1;
    bool m_isVisible = true;
    bool m_hasRecord = false;
    double m_imgRestY = 0;
    double m_glowRotationBase = 0;
    kf::Image* m_glow = nullptr;
    kf::Image* m_img = nullptr;
    kf::Space* m_space = nullptr;
    kf::Body* m_body = nullptr;
    // The respawn and collect animations of the pickup run owned by this helper, so that a
    // respawn can cancel a collect animation still running without touching the glow's turn.
    QPointer<QObject> m_phaseOwner;
};
