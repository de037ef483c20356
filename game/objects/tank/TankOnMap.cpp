/*
 * Forwards the battlefield's reads and changes to the wrapped tank and keeps no state of its own,
 * so a change made here is seen by the tank's other users at once.
 */
#include "game/objects/tank/TankOnMap.h"

#include "engine/physics/Body.h"
#include "game/objects/tank/Tank.h"
#include "game/utils/NumberConversion.h"

QString TankOnMap::playerName() const {
    return m_tank.playerName;
}

QString TankOnMap::currentStateName() const {
    return m_tank.tankStates().current;
}

void TankOnMap::changeState(const QString& stateName) {
    m_tank.tankStates().setState(stateName);
}

double TankOnMap::tankHealth() const {
    return m_tank.tankHealth();
}

double TankOnMap::tankMaxHealth() const {
    return m_tank.tankMaxHealth();
}

void TankOnMap::setShieldCapacity(qint32 capacity) {
    m_tank.setShieldCapacity(capacity);
}

void TankOnMap::showCoinsCollectionAnim() {
    m_tank.showCoinsCollectionAnim();
}

void TankOnMap::addMatchCoinIDCollected(qint32 index) {
    m_tank.matchCoinIDsCollected.append(index);
}

void TankOnMap::hitBullet(double damage) {
    // A hit of 12.9 arrives as 12, and one of 0.9 as 0.
    m_tank.hitBullet(toInt32(damage));
}

QPointF TankOnMap::position() const {
    // Before the body exists, tankPos is the only position there is.
    if (const kf::Body* body = m_tank.tankBody())
        return body->position();
    return QPointF(m_tank.tankPos().m_x, m_tank.tankPos().m_y);
}
