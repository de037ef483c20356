#pragma once

#include "engine/event/EventDispatcher.h"
#include "engine/services/ServiceSettings.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace kf {
class AdService;
struct AdReport;
} // namespace kf
class GameEvent;

// The ad service's set-up: once at start-up, for rewarded videos and interstitials; no ad is shown
// anywhere. The manager listens to what the service reports, writes a trace line naming each
// report, and raises "onAdsReward" (data {rewardAmount}) when a rewarded video earns its reward and
// "onAdsFinished" when one is closed and again when it ends, on itself.
//
// The service knows the player by a random id of this installation kept in the local store
// (ADS_USER_ID_KEY), never by the social id: it is the same before and after a social login.
class AdsManager : public kf::EventDispatcher {
public:
    static inline const QString ADS_USER_ID_KEY = QStringLiteral("adsUserID");
    // The most characters of a service message that reach a trace line.
    static constexpr int MAX_MESSAGE_LENGTH = 200;

    // A manager over the platform's ad service (none on a desktop: every set-up fails).
    AdsManager();
    // A manager over `service` with the application key of `settings`.
    AdsManager(std::unique_ptr<kf::AdService> service, const kf::AdSettings& settings);
    ~AdsManager() override;

    // Listens to the service, then sets up rewarded videos and interstitials with the application
    // key and the installation's user id. Once; a second call is traced and ignored.
    void initAds();

    bool isInitialised() const { return m_initialised; }
    // The user id given to the service; empty before initAds.
    const QString& userID() const { return m_userID; }
    kf::AdService* service() const { return m_service.get(); }

private:
    void onReport(const kf::AdReport& report);

    std::unique_ptr<kf::AdService> m_service;
    kf::AdSettings m_settings;
    QString m_userID;
    bool m_initialised = false;
    std::unique_ptr<GameEvent> m_rewardEvent;
    std::unique_ptr<GameEvent> m_finishedEvent;
};
