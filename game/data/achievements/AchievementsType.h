#pragma once

// The ids of the ten achievements and what each measures.
class AchievementsType {
public:
    AchievementsType() = delete;
    static constexpr int MAX_TROPHY_SNATCHER = 0;          // matches won of capture the trophy
    static constexpr int MULTIPLAYER_FIRST_WIN = 1;        // matches won, all types
    static constexpr int FRIENDS_INVITE = 2;               // UserProfile::achID_2
    static constexpr int MULTIPLAYER_CONSECUTIVE_WINS = 3; // UserProfile::achID_3
    static constexpr int ACCEPT_CHALENGES = 4;             // UserProfile::achID_4
    static constexpr int FB_SHARE_SCORE = 5;               // UserProfile::achID_5
    static constexpr int TWITTER_SHARE_SCORE = 6;          // UserProfile::achID_6
    static constexpr int KILL_DEATH_RATIO = 7;             // total kills / total deaths, whole part
    static constexpr int MAX_COINS_COLLECTOR = 8;          // the coin balance
    static constexpr int MAX_KILLS = 9;                    // total kills
};
