#pragma once

namespace kf {
class ServiceSettings;
}

// Joins the menu's community pop-ups to the start-up: the makers of the settings, credits, share,
// leaderboard, rate and feedback pop-ups, the profile badge, the options fan of the map's buttons
// layer and the map's confirmation box, the multiplayer result's shareable picture, and the store
// links from the settings' "store" section ("host": the store's web host; "reviewLink": the start
// of the review link, empty for the store's web page).
class CommunityWiring {
public:
    CommunityWiring() = delete;

    static void install(const kf::ServiceSettings& services);
};
