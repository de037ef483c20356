#include "game/objects/enemybot/PatrollingEnemyBot.h"

#include "game/objects/enemybot/EnemyStates.h"
#include "game/objects/enemybot/EnemyWanderState.h"

#include <cmath>

PatrollingEnemyBot::PatrollingEnemyBot(std::shared_ptr<PatrollingBotData> data, QObject* parent)
    : BasicEnemyBot(baseRecord(data ? *data : PatrollingBotData()), parent),
      m_patrollData(data ? std::move(data) : std::make_shared<PatrollingBotData>()) {
    // A route whose objects give no usable mass keeps the default divisor: a NaN or zero one
    // would stop the steering for good.
    if (std::isfinite(m_patrollData->mass) && m_patrollData->mass > 0)
        mass = m_patrollData->mass;
    PatrollingEnemyBot::initTankStates();
}

PatrollingEnemyBot::~PatrollingEnemyBot() = default;

std::shared_ptr<BasicEnemyBotData> PatrollingEnemyBot::baseRecord(const PatrollingBotData& data) {
    auto record = std::make_shared<BasicEnemyBotData>();
    record->id = data.id;
    record->pos = data.pos;
    record->type = data.type.isEmpty() ? QStringLiteral("enemy_1") : data.type;
    record->rateOfFire = data.rateOfFire;
    record->health = data.health;
    record->damageRadius = data.damageRadius;
    record->damageCapacity = data.damageCapacity;
    record->bulletSpeed = data.bulletSpeed;
    record->collisionArea = data.collisionArea;
    return record;
}

void PatrollingEnemyBot::initTankStates() {
    // The base has registered the stand-and-seek and demolish states already.
    m_wanderState = std::make_unique<EnemyWanderState>(this);
    tankStates().addState(EnemyStates::WANDER_STATE, m_wanderState.get());
}

void PatrollingEnemyBot::setNativeState() {
    tankStates().setState(EnemyStates::WANDER_STATE);
}
