#pragma once

#include "engine/services/AdReport.h"

#include <QObject>
#include <QString>

namespace kf {

// The door to an ad-mediation service: the set-up of rewarded videos and of interstitials for an
// application key and a user id. What the service does afterwards arrives as reported(), always
// from the event loop, never inside the call that caused it.
class AdService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void initRewardedVideo(const QString& appKey, const QString& userId) = 0;
    virtual void initInterstitial(const QString& appKey, const QString& userId) = 0;

signals:
    void reported(const kf::AdReport& report);
};

} // namespace kf
