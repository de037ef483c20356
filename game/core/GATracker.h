#pragma once

#include <QString>

namespace kf {
class AnalyticsClient;
struct AnalyticsSettings;
} // namespace kf

// The analytics tracker: page views, button taps and the steps of the login chain, sent to the
// analytics collector. Its reports are static; constructing a GATracker only sets it up.
//
// Set-up: with settings that name a property id and a usable collector, the tracker sends its
// reports over the measurement protocol (kf::MeasurementProtocolClient), identifying this
// installation by a random id kept in the local store, and writes "[GA Initialized]"; otherwise
// (the shipped default) it is unavailable, writes "[GA Not Supported]" and every report is
// dropped. A later set-up replaces the earlier one.
//
// Reports are sent and forgotten: they never wait, never retry, never change what the game does,
// and carry only the names below and the labels and values of the callers.
class GATracker {
public:
    // Page views.
    static inline const QString ROOT_GA_ON = QStringLiteral("GA_On");
    static inline const QString VIEW_MENU_SECTION = QStringLiteral("viewMenuSection");
    static inline const QString VIEW_LOGIN_SCREEN = QStringLiteral("viewLoginScreen");
    static inline const QString VIEW_LOBBY_SECTION = QStringLiteral("viewLobbySection");
    static inline const QString VIEW_GARAGE_SECTION = QStringLiteral("viewGarageSection");
    static inline const QString VIEW_SINGLE_PLAYER_SECTION = QStringLiteral("viewSinglePlayerSection");
    static inline const QString VIEW_PRACTICE_SECTION = QStringLiteral("viewSinglePlayerSection");
    static inline const QString VIEW_GAME_COINS_SECTION = QStringLiteral("viewGameCoinsSection");
    static inline const QString VIEW_GAME_TROPHY_SECTION = QStringLiteral("viewGameTrophySection");
    static inline const QString VIEW_GAME_ONE_ON_ONE_SECTION = QStringLiteral("viewGameOneOnOneSection");
    static inline const QString VIEW_GAME_OVER_SCREEN = QStringLiteral("viewGameOverScreen");
    static inline const QString VIEW_SETTINGS_SECTION = QStringLiteral("viewSettingsSection");
    static inline const QString VIEW_LB_SECTION = QStringLiteral("viewLbSection");
    static inline const QString VIEW_ONLINE_USERS_SECTION = QStringLiteral("viewOnlineUsersSection");

    // Button taps: the action of every tap, and the categories.
    static inline const QString EVENT_BTN_TAP = QStringLiteral("eventBtnTap");
    static inline const QString CAT_MENU_SCREEN = QStringLiteral("catMenuScreen");
    static inline const QString CAT_LOGIN_SCREEN = QStringLiteral("catLoginScreen");
    static inline const QString CAT_SHARE_BTN = QStringLiteral("catShareBtn");
    static inline const QString CAT_OPTIONS_BTN = QStringLiteral("catOptionsBtn");
    static inline const QString CAT_SETTINGS_BTN = QStringLiteral("catSettingsBtn");
    static inline const QString CAT_LB_FILTER_BTN = QStringLiteral("catLbFilterBtn");
    static inline const QString CAT_GARAGE_BTN = QStringLiteral("catGarageBtn");
    static inline const QString CAT_ONLINE_USERS = QStringLiteral("catOnlineUsers");
    static inline const QString CAT_MATCH_SELECTION = QStringLiteral("catMatchSelection");
    static inline const QString CAT_LOBBY_SECTION = QStringLiteral("catLobbySection");
    static inline const QString CAT_GAME_OVER_SCREEN = QStringLiteral("catGameOverScreen");
    static inline const QString CAT_PROFILE_VIEW = QStringLiteral("catProfileView");

    // The steps of the login chain: events of this category, named by the step.
    static inline const QString CONNECTION_EVENTS = QStringLiteral("CONNECTION_EVENTS");
    static inline const QString CON_CONFIG_LOAD_SUCCESS = QStringLiteral("conConfigLoadSuccess");
    static inline const QString CON_CONFIG_LOAD_FAILED = QStringLiteral("conConfigLoadFailed");
    static inline const QString CON_CONNECTION_SUCCESS = QStringLiteral("conConnectionSuccess");
    // Both a failed connection attempt and a lost connection.
    static inline const QString CON_CONNECTION_FAILED = QStringLiteral("conConnectionFailed");
    static inline const QString CON_LOGIN_SUCCESS = QStringLiteral("conLoginSuccess");
    static inline const QString CON_LOGIN_FAILED = QStringLiteral("conLoginFailed");
    static inline const QString CON_UDP_INIT_SUCCESS = QStringLiteral("conUdpInitSuccess");
    static inline const QString CON_UDP_INIT_FAILED = QStringLiteral("conUdpInitFailed");
    static inline const QString CON_JOIN_ROOM_SUCCESS = QStringLiteral("conJoinRoomSuccess");
    static inline const QString CON_JOIN_ROOM_FAILED = QStringLiteral("conJoinRoomFailed");

    // The local-store key of this installation's analytics id.
    static inline const QString CLIENT_ID_KEY = QStringLiteral("analyticsClientID");

    // Sets the tracker up from these settings.
    explicit GATracker(const kf::AnalyticsSettings& settings);
    // Sets the tracker up with this door (tests); null makes it unavailable. The tracker owns it.
    explicit GATracker(kf::AnalyticsClient* client);

    static bool isAvailable();
    static void trackPageView(const QString& viewName);
    // A tap event: category `cat`, action `event`, label `btnID`; `value` is attached unless -1.
    static void trackButtonTaps(const QString& cat, const QString& event, const QString& btnID, int value = -1);
    // An event of the category CONNECTION_EVENTS with the action `event`; `value` unless -1.
    static void trackConnection(const QString& event, int value = -1);

    // Drops the door: unavailable until the next set-up (tests).
    static void reset();

private:
    static void install(kf::AnalyticsClient* client);
};
