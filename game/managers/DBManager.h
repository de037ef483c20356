#pragma once

#include <QString>

#include <functional>

// The server's database commands, sent as zone-extension requests "dbq" and answered as "dbr".
// Static only. Each operation takes its data from GameData and the player's profile, checks its
// guard, and sends and forgets through the multiplayer client Root::sfx(); a command whose guard
// fails is not sent and writes a trace line naming the guards. Answers reach whichever screen
// listens for "dbr".
//
// Command 0 carries the social login's access token (GameData::socialAccessToken) as "tok": the
// server acts on the profile and scores of the social id that the token proves, and refuses
// commands 0, 5 and 8 for any other.
class DBManager {
public:
    DBManager() = delete;

    // Leaderboard table ids of command 8.
    static constexpr quint32 ONE_ON_ONE_KILLS = 0;
    static constexpr quint32 ONE_ON_ONE_WONS = 1;
    static constexpr quint32 ONE_ON_ONE_DEATHS = 2;
    static constexpr quint32 COIN_COLLECTION_KILLS = 3;
    static constexpr quint32 COIN_COLLECTION_WONS = 4;
    static constexpr quint32 COIN_COLLECTION_DEATHS = 5;
    static constexpr quint32 TROPHY_COLLECTION_KILLS = 6;
    static constexpr quint32 TROPHY_COLLECTION_WONS = 7;
    static constexpr quint32 TROPHY_COLLECTION_DEATHS = 8;
    static constexpr quint32 TOTAL_KILLS = 9;
    static constexpr quint32 TOTAL_WONS = 10;
    static constexpr quint32 TOTAL_DEATHS = 11;
    static constexpr quint32 TOTAL_COINS = 12;

    // Command 0: refreshes the statistics of "uo" when the UDP channel is up, then asks for the
    // stored profile (answer 2) while connected and logged in socially.
    static void checkProfileOnServer();
    // Command 5: refreshes the statistics of "uo" when the UDP channel is up, queues the backend
    // save, then sends the whole profile while connected and logged in socially.
    static void saveProfileToServer();
    // Command 1 with "elo" "mw" or "k", while the UDP channel is up.
    static void getLeaderBoard(const QString& order);
    // Command 3 (answer 3), always: the own social id "pid" while logged in socially, and one
    // friend's id in "fids" (the friend pick).
    static void getPlayerActivity();
    // Command 4 (answer 4), always, as command 3.
    static void getFriendsAchievementData();
    // Command 7 while connected: the social id when logged in socially, else the display name.
    static void saveFeedbackToServer(const QString& text);
    // Command 8 while connected and logged in socially: table id (a byte), score, GameData::fbID.
    static void sendScoreToLeaderboard(quint32 leaderboardId, qint32 score);

    // Join points, empty until their subsystem fills them:
    // the hosted game-backend service's queued save of the profile;
    static inline std::function<void()> queueBackendSave;
    // the current value of achievement 0, 1, 7, 8 or 9 (0 while empty);
    static inline std::function<double(int achievementId)> achievementValue;
    // the uniform random number in [0, 1) of the friend pick (tests; the global generator when empty).
    static inline std::function<double()> random;
};
