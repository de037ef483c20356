/*
 * Presents a bullet's unsigned counters as the signed ones the contact rules use, and passes the
 * other calls on. It keeps no state but a reference to the bullet that owns it.
 */
#include "game/objects/bullets/BulletOnMap.h"

#include "engine/physics/Body.h"
#include "game/objects/bullets/Bullet.h"

#include <algorithm>
#include <limits>

namespace {
// Caps at 2147483647, since a plain cast would turn a larger count negative.
qint32 toCount(quint32 value) {
    return qint32(std::min<quint32>(value, quint32(std::numeric_limits<qint32>::max())));
}
} // namespace

quint32 BulletOnMap::damageCount() const {
    return m_bullet.damageCount();
}

bool BulletOnMap::enemyBullet() const {
    return m_bullet.enemyBullet();
}

bool BulletOnMap::isMissile() const {
    return m_bullet.isMissile();
}

qint32 BulletOnMap::hitCount() const {
    return toCount(m_bullet.hitCount);
}

// Without the floor, -1 would be stored as 4294967295.
void BulletOnMap::setHitCount(qint32 count) {
    m_bullet.hitCount = quint32(std::max(count, 0));
}

qint32 BulletOnMap::bulletReflectionsCount() const {
    return toCount(m_bullet.bulletReflectionsCount);
}

QPointF BulletOnMap::position() const {
    if (const kf::Body* body = m_bullet.body())
        return body->position();
    return QPointF(m_bullet.x(), m_bullet.y());
}

void BulletOnMap::setReadyToDispose() {
    m_bullet.setReadyToDispose(true);
}
