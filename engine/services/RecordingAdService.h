#pragma once

#include "engine/services/AdService.h"

#include <QList>

namespace kf {

// An ad door that records the set-up calls and sends the reports a test gives it (tests).
class RecordingAdService final : public AdService {
    Q_OBJECT
public:
    struct Init {
        bool rewardedVideo = false; // false: interstitials
        QString appKey;
        QString userId;
    };

    using AdService::AdService;

    void initRewardedVideo(const QString& appKey, const QString& userId) override {
        inits.append({true, appKey, userId});
    }
    void initInterstitial(const QString& appKey, const QString& userId) override {
        inits.append({false, appKey, userId});
    }
    // Sends a report now, as the service would.
    void report(const AdReport& r) { emit reported(r); }

    QList<Init> inits;
};

} // namespace kf
