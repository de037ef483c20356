#pragma once

#include <QString>

// The server's database commands, sent as zone-extension requests "dbq" and answered as "dbr".
// Static only. Each operation takes its data from GameData and the player's profile, checks its
// guard, and sends and forgets; answers reach whichever screen listens for "dbr".
//
// This form sends nothing yet: every operation is accepted and dropped.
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

    static void checkProfileOnServer();
    static void saveProfileToServer();
    static void getLeaderBoard(const QString& order);
    static void getPlayerActivity();
    static void getFriendsAchievementData();
    static void saveFeedbackToServer(const QString& text);
    static void sendScoreToLeaderboard(quint32 leaderboardId, qint32 score);
};
