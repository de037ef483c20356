/*
 * Steers a bot along its route on a position and velocity of its own, which it writes to the bot
 * each tick. enter() must run first: it loads the route and the starting values that update()
 * carries on from.
 */
#include "game/objects/enemybot/EnemyWanderState.h"

#include "engine/physics/Body.h"
#include "game/objects/enemybot/PatrollingEnemyBot.h"

#include <cmath>

void EnemyWanderState::enter() {
    m_path = EnemyPath();
    m_path.radius = ARRIVAL_RADIUS;
    for (const QPointF& point : m_bot->patrollBotData().checkPoints)
        m_path.addNode(Vector2d(point.x(), point.y()));
    m_currentNode = 0;
    m_pathDir = 1;
    m_bot->setMaxVelocity(MAX_VELOCITY);

    const QList<Vector2d>& nodes = m_path.getNodes();
    m_position.Initialise(m_bot->x(), m_bot->y());
    // Without patrol points the bot seeks the spot it stands on.
    m_target = nodes.isEmpty() ? m_position : nodes.first();
    const QPointF v = m_bot->tankBody() ? m_bot->tankBody()->velocity() : QPointF();
    m_velocity.Initialise(v.x(), v.y());
    m_previous = m_position;
}

void EnemyWanderState::update(double) {
    const QList<Vector2d>& nodes = m_path.getNodes();
    if (!nodes.isEmpty()) {
        // The node may move on here, but this tick still seeks the point it started with.
        m_target = nodes.at(m_currentNode);
        if (std::hypot(m_target.m_x - m_position.m_x, m_target.m_y - m_position.m_y) <= m_path.radius) {
            m_currentNode += m_pathDir;
            // With three points, index 2 steps to 3, the direction turns to -1 and the index comes
            // back to 2. A single point returns to 0 in the same way.
            if (m_currentNode >= nodes.size() || m_currentNode < 0) {
                m_pathDir = -m_pathDir;
                m_currentNode += m_pathDir;
            }
        }
    }

    m_desiredVelocity.Initialise(m_target.m_x - m_position.m_x, m_target.m_y - m_position.m_y);
    m_desiredVelocity.UnitTo().MulScalarTo(MAX_VELOCITY);
    m_steering.Initialise(m_desiredVelocity.m_x - m_velocity.m_x, m_desiredVelocity.m_y - m_velocity.m_y);
    m_steering.ClampMagnitude(MAX_FORCE);
    // At a mass of 30 the largest force of 5 changes the velocity by about 0.17 per tick, so the
    // bot turns in wide arcs.
    m_steering.MulScalarTo(1.0 / m_bot->mass);
    m_velocity.AddTo(m_steering).ClampMagnitude(m_bot->maxVelocity());
    m_position.AddTo(m_velocity);
    m_bot->setPosition(m_position.m_x, m_position.m_y);

    const double heading = std::atan2(m_bot->y() - m_previous.m_y, m_bot->x() - m_previous.m_x);
    m_bot->moveTankTo(heading);
    if (!m_bot->isEnemyInRange())
        m_bot->moveTurretTo(heading);
    m_previous.Initialise(m_bot->x(), m_bot->y());
}
