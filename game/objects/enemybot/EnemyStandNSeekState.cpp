/*
 * Turns a bot's gun one step per tick, keeping the angle in degrees while the bot takes and gives
 * radians.
 */
#include "game/objects/enemybot/EnemyStandNSeekState.h"

#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/utils/math/MathUtils.h"

void EnemyStandNSeekState::enter() {
    m_sweepAngle = 0;
}

void EnemyStandNSeekState::update(double) {
    if (m_bot->isEnemyInRange()) {
        m_sweepAngle = MathUtils::rad2deg(m_bot->getTurretAngle());
        return;
    }
    m_sweepAngle += 1;
    m_bot->moveTurretTo(MathUtils::deg2rad(m_sweepAngle));
    // The full turn is drawn before the wrap; the next tick draws 1.
    if (m_sweepAngle >= 360)
        m_sweepAngle = 0;
}
