#pragma once

#include <QtGlobal>

class BulletManager;

// What the battlefield's contact rules need of an enemy bot. A bot's body and its radar body
// carry a MapBot* as their user data.
class MapBot {
public:
    virtual ~MapBot() = default;

    // Takes a bullet's damage; true when this hit or an earlier one has destroyed the bot.
    virtual bool getHit(double damage) = 0;
    virtual void setEnemyInRange(bool inRange) = 0;
    // Fires at the point through the bullet manager, at the bot's own rate, while in range.
    virtual void shoot(BulletManager* bulletManager, double targetX, double targetY) = 0;
};
