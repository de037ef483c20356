#pragma once

#include "engine/services/ServiceSettings.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace kf {
class BackendService;
}

// The backend analytics: named events with small property objects, three events it builds itself,
// and error reports, all sent to the hosted game-backend service through its door
// (kf::BackendService). One object, made by Root and reached through Root::analyticsManager().
//
// Every report is sent and forgotten: nothing is awaited, read back or retried, and nothing the
// game does depends on it. Booleans in a property object are sent as the texts "true" and
// "false". Without a backend door (the default) every report goes nowhere.
class AnalyticsManager {
public:
    // Backend events.
    static inline const QString USER_LOGGED_IN = QStringLiteral("UserLoggedIn");
    static inline const QString MENU_BUTTON_CLICKED = QStringLiteral("MenuButtonClicked");
    static inline const QString OPTIONS_BUTTON = QStringLiteral("OptionsButton");
    static inline const QString PROFILE_BUTTON = QStringLiteral("ProfileButton");
    static inline const QString GAME_SETTINGS = QStringLiteral("GameSettings");
    static inline const QString GARAGE_BUTTON = QStringLiteral("GarageButtonClicked");
    // Followed by the upgrade id.
    static inline const QString UPGRADE_BOUGHT_EVENT = QStringLiteral("UpgradeBoughtEvent_");
    static inline const QString MATCH_SELECTION = QStringLiteral("MatchSelection");
    static inline const QString LEVEL_SELECTED = QStringLiteral("LevelSelected");
    static inline const QString ONLINE_USERS_POPUP_BUTTON = QStringLiteral("OnlineUsersPopupButton");
    static inline const QString MULTI_PLAYER_GAME_OVER = QStringLiteral("MultiPlayerGameOver");
    static inline const QString MULTI_PLAYER_GAME_OVER_BUTTON = QStringLiteral("MultiPlayerGameOverButtons");
    // Followed by the level number.
    static inline const QString SINGLE_PLAYER_GAME_OVER_LEVEL = QStringLiteral("SinglePlayerGameOverLevel_");
    static inline const QString SINGLE_PLAYER_GAME_OVER_BUTTON = QStringLiteral("SinglePlayerGameOver_Button");
    static inline const QString PRACTICE_OVER_SHARE_CLICKED = QStringLiteral("PracticeOver_ShareClicked");
    static inline const QString PRACTICE_OVER_INVITE_CLICKED = QStringLiteral("PracticeOver_InviteClicked");

    // A manager whose reports go nowhere.
    AnalyticsManager();
    // A manager that reports to `backend`, started with the game id and key of `settings`.
    AnalyticsManager(std::shared_ptr<kf::BackendService> backend, const kf::BackendSettings& settings);
    virtual ~AnalyticsManager();

    // Starts the backend service with the game id, the game key and the version "0.8.1".
    virtual void init();
    virtual void logEvent(const QString& eventID, const QVariantMap& data = {});
    // "SinglePlayerGameOverLevel_" + level with the result, the counts, the stars and the
    // equipment.
    virtual void logSinglePlayerGameOverEvent(int level, bool won, bool userQuit, quint32 coins, quint32 chips,
                                              quint32 kills, quint32 deaths, quint32 stars, bool matchTimeOver,
                                              quint32 gameTime);
    // An error report with the error and a message.
    virtual void logLog(const QVariantMap& error, const QString& message = {});
    // "MultiPlayerGameOver" with the result, the counts, the match type's name and the equipment.
    virtual void logMultiPlayerGameOverEvent(qint64 matchType, bool iWon, bool isUserQuit, quint32 coins,
                                             quint32 kills, quint32 deaths, bool isMatchTimeOver);
    // "UpgradeBoughtEvent_" + id with the balances and statistics of the profile at the call.
    virtual void logUpgradeBoughtEvent(const QString& upgradeId);

    bool isInitialised() const { return m_initialised; }
    kf::BackendService* backend() const { return m_backend.get(); }

private:
    std::shared_ptr<kf::BackendService> m_backend;
    kf::BackendSettings m_settings;
    bool m_initialised = false;
};
