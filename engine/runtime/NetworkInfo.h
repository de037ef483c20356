#pragma once

#include <optional>

namespace kf {

// Whether the device has Wi-Fi or any other network. Asks the platform's network-information
// backend when one loads and knows the answer; otherwise looks for an interface that is up,
// running and not a loopback. Tests force the answer.
class NetworkInfo {
public:
    static bool isAvailable();
    // The interface scan alone (the fallback of isAvailable()).
    static bool hasActiveInterface();

    // A forced answer for isAvailable(); std::nullopt asks the device again.
    static void setForcedAnswer(std::optional<bool> answer);
    static std::optional<bool> forcedAnswer();
};

} // namespace kf
