#pragma once

#include "game/objects/map/MapTank.h"

class Tank;

// The battle tank as the battlefield's contact rules see it: pickups, hits and the radar read and
// change the tank through this view. Every tank owns one (Tank::onMap()).
class TankOnMap : public MapTank {
public:
    explicit TankOnMap(Tank& tank) : m_tank(tank) {}

    QString playerName() const override;
    QString currentStateName() const override;
    void changeState(const QString& stateName) override;
    double tankHealth() const override;
    double tankMaxHealth() const override;
    void setShieldCapacity(qint32 capacity) override;
    void showCoinsCollectionAnim() override;
    void addMatchCoinIDCollected(qint32 index) override;
    // The damage's fraction is cut, as for every counter of the tank.
    void hitBullet(double damage) override;
    // The body's position once the tank has one, else tankPos.
    QPointF position() const override;

private:
    Tank& m_tank;
};
