#pragma once

// Joins the core to the online services at start-up: the profile's server save and the
// single-player result's activity request go to DBManager, and the core's view of the player's
// user variable "uo" (ServiceHooks::isUdpReady, ownUserObject, sendUserObject) to the multiplayer
// client Root::sfx().
class OnlineWiring {
public:
    OnlineWiring() = delete;
    static void install();
};
