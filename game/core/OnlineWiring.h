#pragma once

// Joins the core to the database commands at start-up: the profile's server save
// (ServiceHooks::saveProfileToServer) and the single-player result's player-activity request
// (GameOverLinks::getPlayerActivity) go to DBManager.
class OnlineWiring {
public:
    OnlineWiring() = delete;
    static void install();
};
