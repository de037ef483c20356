#pragma once

#include <memory>

namespace kf {
class BackendService;
class ServiceSettings;
} // namespace kf
class SocialInterface;

// Joins the social network, the backend statistics and the achievements' views to the rest of the
// game at start-up: the backend's saved profile (its source and DBManager's queued save), the
// achievement values of the profile record, the social login resumed at a lobby entry, the scores
// of a booked match, the achievements list and unlocked pop-up, and the square profile pictures
// of other players (the settings' picture host).
class SocialWiring {
public:
    SocialWiring() = delete;

    // The backend door of these settings: over the server's HTTP API when the backend is
    // configured, otherwise one that sends nothing.
    static std::shared_ptr<kf::BackendService> makeBackend(const kf::ServiceSettings& services);
    // The social interface over the provider of these settings: OAuth2 when one is configured,
    // otherwise not supported.
    static std::unique_ptr<SocialInterface> makeSocialInterface(const kf::ServiceSettings& services);

    // Fills the join points; the managers are reached through Root when called.
    static void install(const std::shared_ptr<kf::BackendService>& backend, const kf::ServiceSettings& services);
};
