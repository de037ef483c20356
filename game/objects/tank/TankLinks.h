#pragma once

#include <QString>

#include <functional>

// The join points where the tank reaches parts of the game that are not the battle world's: the
// sound effects, the single-player objective rules and the id of the current UI state. Their
// owners fill the hooks when they start; an empty hook does nothing (the UI state then reads as
// the HUD's link has it, or empty).
class TankLinks {
public:
    TankLinks() = delete;

    // SoundsManager::playFx(name).
    static inline std::function<void(const QString&)> playFx;
    // GameRulesManager::track(): re-evaluates the single-player objectives.
    static inline std::function<void()> trackRules;

    static void fx(const QString& name) {
        if (playFx)
            playFx(name);
    }
    static void track() {
        if (trackRules)
            trackRules();
    }
    // The current UI state's id (UIStates).
    static QString uiState();
    static bool inPlayState();

    static void reset() {
        playFx = {};
        trackRules = {};
    }
};
