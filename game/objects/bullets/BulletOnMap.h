#pragma once

#include "game/objects/map/MapBullet.h"

class Bullet;

// A bullet as the battlefield's contact rules see it: wall, crate, tank and bot contacts count its
// hits and spend it through this view. Every bullet owns one (Bullet::onMap()).
class BulletOnMap : public MapBullet {
public:
    explicit BulletOnMap(Bullet& bullet) : m_bullet(bullet) {}

    quint32 damageCount() const override;
    bool enemyBullet() const override;
    bool isMissile() const override;
    qint32 hitCount() const override;
    // A negative count is taken as none.
    void setHitCount(qint32 count) override;
    qint32 bulletReflectionsCount() const override;
    // The body's position once the bullet has one, else the drawn position.
    QPointF position() const override;
    void setReadyToDispose() override;

private:
    Bullet& m_bullet;
};
