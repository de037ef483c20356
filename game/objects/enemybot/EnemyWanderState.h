#pragma once

#include "game/fsm/IState.h"
#include "game/objects/enemybot/EnemyPath.h"
#include "game/utils/math/Vector2d.h"

#include <QtGlobal>

class PatrollingEnemyBot;

// A patrolling bot's drive along its patrol points, in points per tick (the frame's time is not
// used, so the bot moves a fixed distance per frame). Each tick it seeks patrol point
// `currentNode`: the steering towards it is cut to MAX_FORCE, divided by the bot's mass and added
// to the velocity, which is cut to the bot's maxVelocity (4, or 2 while frozen). Arriving within
// the path's radius moves to the next point; past either end the direction turns and the end
// point is sought once more, so points A, B, C are sought A, B, C, C, B, A, A, B, ...
// The base faces the way the bot moved this tick, and so does the gun while no tank is in range.
class EnemyWanderState : public IState {
public:
    static constexpr double MAX_VELOCITY = 4;
    static constexpr double MAX_FORCE = 5;
    static constexpr double ARRIVAL_RADIUS = 50;

    explicit EnemyWanderState(PatrollingEnemyBot* bot) : m_bot(bot) {}

    void enter() override;
    void update(double elapsed) override;
    void exit() override {}

    const EnemyPath& path() const { return m_path; }
    qint32 currentNode() const { return m_currentNode; }
    qint32 pathDir() const { return m_pathDir; }
    const Vector2d& target() const { return m_target; }
    const Vector2d& velocity() const { return m_velocity; }

private:
    PatrollingEnemyBot* m_bot;
    EnemyPath m_path;
    qint32 m_currentNode = 0;
    qint32 m_pathDir = 1;
    Vector2d m_position, m_velocity, m_target, m_desiredVelocity, m_steering, m_previous;
};
