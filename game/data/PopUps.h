/*
 * Gives each pop-up a fixed text id, so that code asking for a pop-up and code creating it agree
 * on one spelling. The ids are plain strings compared by content, so a new one must differ from
 * the rest, or two pop-ups would share one identity. The class holds no state and cannot be
 * instantiated.
 */
#pragma once

#include <QString>

// The ids of the pop-ups, by which the registry (PopUpManager) creates, shows and destroys them.
class PopUps {
public:
    PopUps() = delete;
    static inline const QString LOGIN_SCREEN = QStringLiteral("loginScreen");
    static inline const QString GUEST_LOGIN_SCREEN = QStringLiteral("guestLoginScreen");
    static inline const QString ASSETS_LOADING_POPUP = QStringLiteral("assetsLoadingPopup");
    // Mode selection has one id for single player and one for multiplayer, so the caller must pick
    // the one for its mode; they are not interchangeable.
    static inline const QString MODE_SELECTION_POPUP_SINGLE_PLAYER = QStringLiteral("modeSelectionPopupSinglePlayer");
    static inline const QString MODE_SELECTION_POPUP_MULTI_PLAYER = QStringLiteral("modeSelectionPopupMultiPlayer");
    static inline const QString LEADERBOARD = QStringLiteral("leaderboard");
    static inline const QString CREDITS_SCREEN = QStringLiteral("creditsScreen");
    static inline const QString SETTINGS_POPUP = QStringLiteral("settingsPopup");
    static inline const QString ONLINE_USERS_SCREEN = QStringLiteral("onlineUsersScreen");
    static inline const QString SOCIAL_SCREEN = QStringLiteral("socialScreen");
    static inline const QString ACHIEVEMENTS_POPUP = QStringLiteral("achievementsPopup");
    static inline const QString WAITING_SCREEN = QStringLiteral("waitingScreen");
    static inline const QString PAUSED_SCREEN = QStringLiteral("pausedScreen");
    static inline const QString GAME_OVER_POPUP = QStringLiteral("gameOverPopup");
    // Separate from gameOverPopup, so code that closes or looks up the result pop-up has to use
    // the id it was shown under.
    static inline const QString SINGLE_PLAYER_GAME_OVER_POPUP = QStringLiteral("singlePlayerGameOverPopup");
    static inline const QString RATE_APP_POPUP = QStringLiteral("rateAppPopup");
    static inline const QString FEEDBACK_POPUP = QStringLiteral("feedbackPopup");
    static inline const QString LEVEL_SELECTION_POPUP = QStringLiteral("levelSelectionPopup");
    static inline const QString TUTORIAL_POPUP = QStringLiteral("tutorialPopup");
    static inline const QString OBJECTIVES_POPUP = QStringLiteral("objectivesPopup");
};
