#pragma once

#include "engine/physics/Body.h"
#include "engine/physics/Space.h"
#include "game/objects/map/GameMap.h"
#include "game/objects/map/MapBot.h"
#include "game/objects/map/MapBullet.h"
#include "game/objects/map/MapTank.h"

#include <QString>
#include <QStringList>

// Minimal stand-ins for the tank, bullet and bot bodies that the map's contact rules act on.
class StandInTank : public MapTank {
public:
    StandInTank(GameMap& map, QPointF at, const QString& name = QStringLiteral("me"));
    QString playerName() const override { return name; }
    QString currentStateName() const override { return state; }
    // Only notes the request; state keeps its value until the test changes it.
    void changeState(const QString& s) override { requested << s; }
    double tankHealth() const override { return health; }
    double tankMaxHealth() const override { return maxHealth; }
    void setShieldCapacity(qint32 c) override { shieldCapacity = c; }
    void showCoinsCollectionAnim() override { ++coinAnims; }
    void addMatchCoinIDCollected(qint32 i) override { coinIds << i; }
    void hitBullet(double d) override { hits << d; }
    QPointF position() const override { return body->position(); }
    void moveTo(QPointF p) { body->setPosition(p); }

    // Created by the map's space and not deleted here.
    kf::Body* body = nullptr;
    QString name;
    QString state = QStringLiteral("idleState");
    QStringList requested;
    double health = 50;
    double maxHealth = 100;
    qint32 shieldCapacity = 0;
    int coinAnims = 0;
    QList<qint32> coinIds;
    QList<double> hits;
};

// Its hit count is stored for the map to read and write, and ready records that the map asked for
// disposal; the body is not removed by that.
class StandInBullet : public MapBullet {
public:
    StandInBullet(GameMap& map, QPointF at, QPointF velocity, bool botBullet = false, int reflections = 1);
    quint32 damageCount() const override { return damage; }
    bool enemyBullet() const override { return enemy; }
    bool isMissile() const override { return missile; }
    qint32 hitCount() const override { return hits; }
    void setHitCount(qint32 c) override { hits = c; }
    qint32 bulletReflectionsCount() const override { return reflections; }
    QPointF position() const override { return body->position(); }
    void setReadyToDispose() override { ready = true; }

    kf::Body* body = nullptr;
    quint32 damage = 5;
    bool enemy = false;
    bool missile = false;
    qint32 hits = 0;
    qint32 reflections = 1;
    bool ready = false;
};

// Steps the map by whole 1/60 s frames, advancing the main juggler with it.
void runFrames(GameMap& map, int frames);
// Loads the shipped map data records once.
void loadMapData();
QString fixture(const QString& name);
