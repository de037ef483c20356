#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The join points where the single-player result reaches subsystems that fill them when they
// start: the database requests, the onboarding tutorial and the social network's picture host.
// An empty hook does nothing, so the result also runs on its own.
class GameOverLinks {
public:
    GameOverLinks() = delete;

    // DBManager::getPlayerActivity(): asks the server for the player-activity rows (the answer
    // arrives as the extension response "dbr" with "id" 3).
    static inline std::function<void()> getPlayerActivity;
    // PracticeManager::setCompletedObjective(objective).
    static inline std::function<void(quint32)> setCompletedObjective;
    // The address of a public square profile picture, with "{id}" where the social id goes
    // (e.g. "https://<picture host>/{id}/picture?type=square"); empty: no pictures are fetched.
    static inline QString profilePictureAddress;

    static void reset() {
        getPlayerActivity = {};
        setCompletedObjective = {};
        profilePictureAddress.clear();
    }
};
