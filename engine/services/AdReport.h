#pragma once

#include <QString>

namespace kf {

// What an ad-mediation service reports, with the details that some reports carry.
struct AdReport {
    enum class Kind {
        RewardedVideoReady,         // rewarded videos set up
        RewardedVideoSetupFailed,   // rewarded-video set-up failed
        RewardedVideoFailed,        // a rewarded video failed
        RewardedVideoAvailability,  // availability changed (message)
        RewardedVideoStarted,
        RewardedVideoOpened,
        RewardedVideoClosed,
        RewardedVideoEnded,
        RewardedVideoRewarded,      // reward amount and reward name
        InterstitialReady,          // interstitials set up
        InterstitialSetupFailed,    // error code and error message
        InterstitialShown,
        InterstitialShowFailed,     // error code and error message
        InterstitialClicked,
        InterstitialAvailable,      // message
        InterstitialClosed,
    };

    Kind kind = Kind::RewardedVideoReady;
    int errorCode = 0;
    QString message;
    double rewardAmount = 0;
    QString rewardName;
};

} // namespace kf
