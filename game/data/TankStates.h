#pragma once

#include <QString>

// The names of the five states of every tank's state machine.
class TankStates {
public:
    TankStates() = delete;

    static inline const QString IDLE_STATE = QStringLiteral("idleState");
    static inline const QString SPAWN_STATE = QStringLiteral("spawnState");
    static inline const QString SHIELD_STATE = QStringLiteral("shieldState");
    static inline const QString DEMOLISH_STATE = QStringLiteral("demolishState");
    static inline const QString FREEZE_STATE = QStringLiteral("freezeState");
};
