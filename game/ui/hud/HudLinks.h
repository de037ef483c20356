#pragma once
#include <QString>
#include <functional>

namespace kf {
class AssetManager;
}

// The join points where the HUD reaches the parts of the game that own the UI states, the match's
// battlefield and the analytics. Their owners fill the hooks when they start; an empty hook does
// nothing (and a getter gives its default), so the HUD also runs on its own.
class HudLinks {
public:
    HudLinks() = delete;

    // The id of the UI machine's current state (UIStates), and a request to enter another one.
    static inline std::function<QString()> currentUIState;
    static inline std::function<void(const QString&)> enterUIState;

    // The pickups of the current match's map, by pickup index: whether one exists, and showing or
    // hiding it (the exits of a trophy match).
    static inline std::function<bool(quint32 index)> hasPickup;
    static inline std::function<void(quint32 index, bool visible)> setPickupVisible;

    // A screen view for analytics.
    static inline std::function<void(const QString&)> trackPageView;

    // The single-player state's own asset store (the life icons of the infiltration bar); the
    // current store is used while it is not set.
    static inline std::function<kf::AssetManager*()> singlePlayerAssets;

    static QString uiState() { return currentUIState ? currentUIState() : QString(); }

    static void reset() {
        currentUIState = {};
        enterUIState = {};
        hasPickup = {};
        setPickupVisible = {};
        trackPageView = {};
        singlePlayerAssets = {};
    }
};
