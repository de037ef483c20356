#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>

// What the battlefield's contact rules need of a tank. A tank's physics body carries a MapTank*
// as its user data.
class MapTank {
public:
    virtual ~MapTank() = default;

    // The owning player's server user name.
    virtual QString playerName() const = 0;
    // The name of the state the tank is in ("shieldState", "freezeState", "demolishState", ...).
    virtual QString currentStateName() const = 0;
    // Asks the tank's state machine for a state; a change it does not allow is ignored there.
    virtual void changeState(const QString& stateName) = 0;
    virtual double tankHealth() const = 0;
    virtual double tankMaxHealth() const = 0;
    // Refills the shield with this strength.
    virtual void setShieldCapacity(qint32 capacity) = 0;
    virtual void showCoinsCollectionAnim() = 0;
    // Appends to the tank's list of coin indexes taken in this match.
    virtual void addMatchCoinIDCollected(qint32 index) = 0;
    // A bullet's damage: wears the shield while shielded, ignored while being destroyed.
    virtual void hitBullet(double damage) = 0;
    virtual QPointF position() const = 0;
};
