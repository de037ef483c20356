/*
 * Answers both set-up calls with a failure report.
 */
#include "engine/services/UnavailableAdService.h"

#include <QTimer>

namespace kf {

void UnavailableAdService::initRewardedVideo(const QString&, const QString&) {
    reportLater({AdReport::Kind::RewardedVideoSetupFailed, 0, {}, 0, {}});
}

void UnavailableAdService::initInterstitial(const QString&, const QString&) {
    reportLater({AdReport::Kind::InterstitialSetupFailed, ErrorCode, QString::fromLatin1(ErrorMessage), 0, {}});
}

void UnavailableAdService::reportLater(const AdReport& report) {
    // The report is captured by copy because the caller's temporary is gone when the timer fires;
    // destroying the service first cancels the delivery.
    QTimer::singleShot(0, this, [this, report] { emit reported(report); });
}

} // namespace kf
