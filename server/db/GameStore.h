#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

class Database;

// The game's data in the database: profiles with their statistics per match type, the
// leaderboard tables of command 8 and the feedback texts. Every write is one statement or one
// transaction of upserts, so that servers sharing one PostgreSQL never lose each other's writes.
class GameStore {
public:
    // Leaderboard tables that rank the whole multiplayer totals.
    static constexpr int TOTAL_KILLS_TABLE = 9;
    static constexpr int TOTAL_WONS_TABLE = 10;

    struct MatchRecord {
        qint32 matchType = 0, played = 0, won = 0, lost = 0, kills = 0, deaths = 0;
        bool operator==(const MatchRecord&) const = default;
    };
    struct Profile {
        QString socialId, userName, displayName;
        qint64 bankMoney = 0, coins = 0, chips = 0;
        qint64 played = 0, won = 0, lost = 0, kills = 0, deaths = 0;
        QString levels, tanks, upgrades; // comma lists as the game sends them
        qint64 updateNum = 0;
        std::array<qint64, 10> achievements{};
        QVector<MatchRecord> matches; // by match type
    };
    struct ScoreRow {
        QString socialId, displayName;
        qint64 score = 0;
    };
    struct ActivityRow {
        QString socialId, displayName;
        qint64 matchesWon = 0, kills = 0;
    };
    struct FriendAchievements {
        QString socialId, displayName;
        std::array<qint64, 10> achievements{};
    };
    enum class SaveOutcome { Saved, Stale, Failed };

    explicit GameStore(Database& db) : m_db(db) {}

    // The stored profile, or none for a social id never saved. False on a database failure.
    bool loadProfile(const QString& socialId, std::optional<Profile>* out);
    // Stores a whole profile with its match records in one transaction. A save whose update
    // number is below the stored one changes nothing (Stale): a late or replayed save never
    // overwrites newer progress.
    SaveOutcome saveProfile(const Profile& profile, qint64 nowMs);
    // A player's score in one leaderboard table; the time of a score is kept while it stays the same.
    bool saveScore(int tableId, const QString& socialId, qint64 score, qint64 nowMs);
    // The ten best of a table: highest score first, a tie to whoever reached it first.
    bool topTen(int tableId, QVector<ScoreRow>* rows);
    // One row per id that has a profile, in the order given: wins and kills of the multiplayer totals.
    bool activity(const QStringList& socialIds, QVector<ActivityRow>* rows);
    // The achievement values of the first id that has a profile.
    bool friendAchievements(const QStringList& socialIds, std::optional<FriendAchievements>* out);
    // `boundId` empty: stored as no id.
    bool addFeedback(const QString& sender, const QString& boundId, const QString& userName,
                     const QString& text, qint64 nowMs);

private:
    Database& m_db;
};
