#pragma once

#include "server/DatabaseHandler.h"

#include <functional>

class AccessTokens;
class GameStore;
class Zone;

// The zone extension's database commands ("dbq", the byte "sql_cmd") and their answers ("dbr",
// the int "id"):
//   0 profile check -> answer 2    1 leaderboard -> answer 1    3 player activity -> answer 3
//   4 a friend's achievements -> answer 4    5 profile save    7 feedback    8 leaderboard score
// Command 0 carries an access token ("tok"); a good one binds its social id to the session. Commands
// 0, 5 and 8 act only for the bound id. Every field is checked before anything is stored: a bad
// command is refused whole with a trace line and changes nothing; codes 2, 6 and unknown codes are
// ignored with a trace line.
class DatabaseCommands : public DatabaseHandler {
public:
    static constexpr int CHECK_PROFILE = 0;
    static constexpr int LEADERBOARD = 1;
    static constexpr int PLAYER_ACTIVITY = 3;
    static constexpr int FRIEND_ACHIEVEMENTS = 4;
    static constexpr int SAVE_PROFILE = 5;
    static constexpr int FEEDBACK = 7;
    static constexpr int SCORE = 8;

    static constexpr int MAX_DISPLAY_NAME = 12;
    static constexpr int MAX_COMMA_LIST = 512;
    static constexpr int MAX_FRIEND_IDS = 10;
    static constexpr int MAX_FEEDBACK = 2000;
    static constexpr qint64 FEEDBACK_INTERVAL_MS = 60 * 1000;
    static constexpr int TABLE_COUNT = 13;
    // Match type ids 0 to 5.
    static constexpr int MATCH_TYPE_COUNT = 6;

    DatabaseCommands(GameStore& store, const AccessTokens& tokens, Zone& zone,
                     std::function<qint64()> clockMs);

    void handle(ServerUser& user, const kf::proto::DataObject& command, const Reply& reply) override;

    // Commands refused so far (tests, statistics).
    quint64 refused() const { return m_refused; }

private:
    void checkProfile(ServerUser& user, const kf::proto::DataObject& c, const Reply& reply);
    void leaderboard(ServerUser& user, const kf::proto::DataObject& c, const Reply& reply);
    void friendsData(ServerUser& user, int code, const kf::proto::DataObject& c, const Reply& reply);
    void saveProfile(ServerUser& user, const kf::proto::DataObject& c);
    void feedback(ServerUser& user, const kf::proto::DataObject& c);
    void score(ServerUser& user, const kf::proto::DataObject& c);
    void refuse(const ServerUser& user, int code, const QString& reason);
    // The bound id when it is the "sid" sent; otherwise refuses and gives false.
    bool actsForBoundId(const ServerUser& user, int code, const QString& sid);

    GameStore& m_store;
    const AccessTokens& m_tokens;
    Zone& m_zone;
    std::function<qint64()> m_clock;
    quint64 m_refused = 0;
};
