#pragma once

#include "game/data/enemydata/PatrollingBotData.h"
#include "game/objects/enemybot/BasicEnemyBot.h"

#include <memory>

class EnemyWanderState;

// The patrolling bot (record type "enemy_1"): drives back and forth along its patrol points (its
// own position first) with a seek-and-arrive rule, and aims and fires as a turret bot does. It
// moves its dynamic body by placing it every tick; nothing the physics does to the body is read
// back, so walls do not stop it.
class PatrollingEnemyBot : public BasicEnemyBot {
    Q_OBJECT
public:
    explicit PatrollingEnemyBot(std::shared_ptr<PatrollingBotData> data, QObject* parent = nullptr);
    ~PatrollingEnemyBot() override;

    const PatrollingBotData& patrollBotData() const { return *m_patrollData; }
    // Enters "wanderState".
    void setNativeState() override;

protected:
    void initTankStates() override;

private:
    static std::shared_ptr<BasicEnemyBotData> baseRecord(const PatrollingBotData& data);

    std::shared_ptr<PatrollingBotData> m_patrollData;
    std::unique_ptr<EnemyWanderState> m_wanderState;
};
