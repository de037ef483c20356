#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class MapTank;

// The calls the battlefield makes into the rules and services around it. A new map starts with the
// application's defaults (defaults(), filled at start-up: the sound effects); the world screen that
// owns the map sets the rest. An unset hook does nothing.
struct MapHooks {
    // The hooks every new map starts with.
    static MapHooks& defaults();

    // Re-evaluates the single-player objectives (does nothing in multiplayer types).
    std::function<void()> trackRules;
    // The tank of a player by server user name, or nullptr.
    std::function<MapTank*(const QString& playerName)> findTank;
    // Plays a named sound effect.
    std::function<void(const QString& name)> playEffect;
    // Writes a room variable of the running match.
    std::function<void(const QString& name, const QVariant& value)> setGameRoomVariable;
};

inline MapHooks& MapHooks::defaults() {
    static MapHooks hooks;
    return hooks;
}
