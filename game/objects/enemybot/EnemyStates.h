#pragma once

#include <QString>

// The names of the bot states.
class EnemyStates {
public:
    EnemyStates() = delete;

    // A turret bot's first state: sweeps its gun, or aims while the tank is in its radar.
    static inline const QString STAND_AND_SEEK_STATE = QStringLiteral("standAndSeekState");
    // A patrolling bot's first state: drives along its patrol points and aims like a turret.
    static inline const QString WANDER_STATE = QStringLiteral("wanderState");
    // Out of health: the destroy clip plays, then the bot is ready to leave the world.
    static inline const QString DEMOLISH_STATE = QStringLiteral("demolishState");
};
