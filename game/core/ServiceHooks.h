#pragma once

#include <QVariantMap>

#include <functional>
#include <optional>

// The join points where the core calls into the online services, the achievements and the
// tutorial. Those subsystems fill the hooks when they start; an empty hook does nothing (and a
// getter gives its default), so the core runs on its own.
class ServiceHooks {
public:
    ServiceHooks() = delete;

    // AchievementsManager::trackAchievements(type, num).
    static inline std::function<void(int type, double num)> trackAchievements;
    // AchievementsManager::setAchievementsFromData(), after the stored profile is read.
    static inline std::function<void()> setAchievementsFromData;
    // PlayerManager::postScore() of the backend statistics.
    static inline std::function<void()> postScore;
    // DBManager::saveProfileToServer().
    static inline std::function<void()> saveProfileToServer;

    // The tutorial's step (PracticeManager::currentObjective), kept in the local store.
    static inline std::function<quint32()> practiceObjective;
    static inline std::function<void(quint32)> setPracticeObjective;

    // The multiplayer client: whether the UDP channel is set up, the value of the player's own
    // user variable "uo" (none when it or its value is missing), and sending "uo" with a value.
    static inline std::function<bool()> isUdpReady;
    static inline std::function<std::optional<QVariantMap>()> ownUserObject;
    static inline std::function<void(const QVariantMap&)> sendUserObject;

    // Clears every hook (tests; a fresh start).
    static void reset() {
        trackAchievements = {};
        setAchievementsFromData = {};
        postScore = {};
        saveProfileToServer = {};
        practiceObjective = {};
        setPracticeObjective = {};
        isUdpReady = {};
        ownUserObject = {};
        sendUserObject = {};
    }
};
