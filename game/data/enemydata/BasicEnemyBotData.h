#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

// What the battlefield reads from a bot's map object and the bot reads back.
class BasicEnemyBotData {
public:
    virtual ~BasicEnemyBotData() = default;

    qint32 id = 0;
    QString type; // "enemy_0" turret bot, "enemy_1" patrolling bot
    QPointF pos;
    double damageRadius = 0; // radar circle; the player inside it is in range
    double rateOfFire = 0;   // shots per 60 shooting steps while the player is in range
    double damageCapacity = 0;
    double bulletSpeed = 0;
    double mass = 0; // divisor of a patrolling bot's steering
    double health = 0;
    QRectF collisionArea; // half its width is the body's radius
};
