#pragma once

#include <QPointF>
#include <QtGlobal>

// What the battlefield's contact rules need of a bullet. A bullet's physics body carries a
// MapBullet* as its user data.
class MapBullet {
public:
    virtual ~MapBullet() = default;

    virtual quint32 damageCount() const = 0;
    // True for the opponent's and the bots' bullets.
    virtual bool enemyBullet() const = 0;
    virtual bool isMissile() const = 0;
    virtual qint32 hitCount() const = 0;
    virtual void setHitCount(qint32 count) = 0;
    virtual qint32 bulletReflectionsCount() const = 0;
    virtual QPointF position() const = 0;
    // Marks the bullet spent; its manager takes it out of the space and off the screen.
    virtual void setReadyToDispose() = 0;
};
