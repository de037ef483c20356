/*
 * Turns the ad service's reports into trace lines and game events. initAds connects onReport to
 * the service and then starts both kinds of ad; from there on the service drives the flow, one
 * report at a time. Most reports end as a trace line, while the closed, ended and rewarded ones
 * also dispatch an event on the manager. The two event objects are made once and reused for each
 * dispatch.
 */
#include "game/managers/AdsManager.h"

#include "engine/services/AdService.h"
#include "engine/services/InstallId.h"
#include "engine/services/UnavailableAdService.h"
#include "game/events/GameEvent.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

// Cuts a service text to its first MAX_MESSAGE_LENGTH characters: 500 become 200, and a shorter
// text passes unchanged.
QString plain(const QString& text) {
    return text.left(AdsManager::MAX_MESSAGE_LENGTH);
}

} // namespace

AdsManager::AdsManager() : AdsManager(std::make_unique<kf::UnavailableAdService>(), {}) {}

// A null service is replaced by the unavailable one, so the other methods use m_service without a
// null check.
AdsManager::AdsManager(std::unique_ptr<kf::AdService> service, const kf::AdSettings& settings)
    : m_service(service ? std::move(service) : std::make_unique<kf::UnavailableAdService>()), m_settings(settings),
      m_rewardEvent(std::make_unique<GameEvent>(GameEvent::ON_ADS_REWARD)),
      m_finishedEvent(std::make_unique<GameEvent>(GameEvent::ON_ADS_FINISHED)) {}

// Defined here because the header only forward-declares AdService and GameEvent, and the
// unique_ptr members need the complete types to delete them.
AdsManager::~AdsManager() = default;

void AdsManager::initAds() {
    if (m_initialised) {
        log(this, "ads already set up");
        return;
    }
    // Set before the service is started, so a listener that calls initAds again during set-up is
    // turned away.
    m_initialised = true;
    // The service is owned here, so its reports never reach a manager that is gone.
    QObject::connect(m_service.get(), &kf::AdService::reported, m_service.get(),
                     [this](const kf::AdReport& report) { onReport(report); });
    m_userID = kf::InstallId::get(Utils::STORE_NAME, ADS_USER_ID_KEY);
    // Both set-up calls follow the connection above, so a report raised while they run is already
    // heard.
    m_service->initRewardedVideo(m_settings.appKey, m_userID);
    m_service->initInterstitial(m_settings.appKey, m_userID);
}

void AdsManager::onReport(const kf::AdReport& report) {
    using Kind = kf::AdReport::Kind;
    switch (report.kind) {
    case Kind::RewardedVideoReady:
        log(this, "rewarded videos set up");
        break;
    case Kind::RewardedVideoSetupFailed:
        log(this, "rewarded-video set-up failed");
        break;
    case Kind::RewardedVideoFailed:
        log(this, "rewarded video failed");
        break;
    case Kind::RewardedVideoAvailability:
        log(this, "rewarded-video availability changed", plain(report.message));
        break;
    case Kind::RewardedVideoStarted:
        log(this, "rewarded video started");
        break;
    case Kind::RewardedVideoOpened:
        log(this, "rewarded video opened");
        break;
    case Kind::RewardedVideoClosed:
        log(this, "rewarded video closed");
        dispatchEvent(*m_finishedEvent);
        break;
    case Kind::RewardedVideoEnded:
        log(this, "rewarded video ended");
        dispatchEvent(*m_finishedEvent);
        break;
    case Kind::RewardedVideoRewarded: {
        const double amount = report.rewardAmount;
        log(this, "rewarded video earned its reward", amount, plain(report.rewardName));
        // Tested before the cast, since converting a NaN or a number too large for the integer
        // type is undefined. Fractions are cut, not rounded: 12.7 is dispatched as 12, while -0.5
        // and 2147483648 raise no event.
        if (!std::isfinite(amount) || amount < 0 || amount > double(std::numeric_limits<qint32>::max())) {
            log(this, "reward amount out of range; dropped");
            break;
        }
        m_rewardEvent->setData(QVariantMap{{QStringLiteral("rewardAmount"), qint64(std::trunc(amount))}});
        dispatchEvent(*m_rewardEvent);
        break;
    }
    case Kind::InterstitialReady:
        log(this, "interstitials set up");
        break;
    case Kind::InterstitialSetupFailed:
        log(this, "interstitial set-up failed", report.errorCode, plain(report.message));
        break;
    case Kind::InterstitialShown:
        log(this, "interstitial shown");
        break;
    case Kind::InterstitialShowFailed:
        log(this, "showing an interstitial failed", report.errorCode, plain(report.message));
        break;
    case Kind::InterstitialClicked:
        log(this, "interstitial tapped");
        break;
    case Kind::InterstitialAvailable:
        log(this, "interstitial available", plain(report.message));
        break;
    case Kind::InterstitialClosed:
        log(this, "interstitial closed");
        break;
    }
}
