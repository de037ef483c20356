#pragma once

#include "engine/services/AdService.h"

namespace kf {

// The ad service of a platform without an ad network (the desktop): every set-up fails. Each
// initialisation is answered, from the event loop, by its set-up failure: RewardedVideoSetupFailed
// and InterstitialSetupFailed with ErrorCode and ErrorMessage.
class UnavailableAdService final : public AdService {
    Q_OBJECT
public:
    static constexpr int ErrorCode = 501;
    static constexpr const char* ErrorMessage = "no ad network on this platform";

    using AdService::AdService;

    void initRewardedVideo(const QString& appKey, const QString& userId) override;
    void initInterstitial(const QString& appKey, const QString& userId) override;

private:
    void reportLater(const AdReport& report);
};

} // namespace kf
