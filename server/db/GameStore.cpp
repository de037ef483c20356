/*
 * Reads and writes player profiles, statistics per match type, scores and feedback through one
 * Database. A method gets a prepared query with its values bound in placeholder order, runs it,
 * and calls recover() when the run fails before it reports the failure. Results are read by column
 * index, so a select list and the code that reads it must change together. Saving a profile spans
 * several statements and so runs in a transaction. Scores are stored apart from profiles and meet
 * them in the joins of the leaderboard and activity reads.
 */
#include "server/db/GameStore.h"

#include "server/db/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// loadProfile reads these columns by position: 0 and 1 are the names, 2 to 9 the eight numbers, 10
// to 12 the text lists, 13 the update number and 14 to 23 the achievements. A column put in the
// middle shifts all that follow.
const QString kLoadProfile = QStringLiteral(
    "SELECT user_name, display_name, bank_money, total_coins, total_ai, matches_played, matches_won, "
    "matches_lost,"
    " total_kills, total_deaths, singleplayerlevels, tanks_bought, upgrades_bought, update_num,"
    " ach_0, ach_1, ach_2, ach_3, ach_4, ach_5, ach_6, ach_7, ach_8, ach_9"
    " FROM profiles WHERE social_id = ?");

// The column order is the field order of MatchRecord, which loadProfile fills by position.
const QString kLoadMatches =
    QStringLiteral("SELECT match_type, match_played, matches_won, matches_lost, total_kills, total_deaths"
                   " FROM match_data WHERE social_id = ? ORDER BY match_type");

// The update-number rule sits in the statement itself, so that it holds between servers.
const QString kSaveProfile = QStringLiteral(
    "INSERT INTO profiles (social_id, user_name, display_name, bank_money, total_coins, total_ai,"
    " matches_played, matches_won, matches_lost, total_kills, total_deaths, singleplayerlevels, tanks_bought,"
    " upgrades_bought, update_num, ach_0, ach_1, ach_2, ach_3, ach_4, ach_5, ach_6, ach_7, ach_8, ach_9, "
    "updated_at)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (social_id) DO UPDATE SET user_name = excluded.user_name, display_name = "
    "excluded.display_name,"
    " bank_money = excluded.bank_money, total_coins = excluded.total_coins, total_ai = excluded.total_ai,"
    " matches_played = excluded.matches_played, matches_won = excluded.matches_won,"
    " matches_lost = excluded.matches_lost, total_kills = excluded.total_kills,"
    " total_deaths = excluded.total_deaths, singleplayerlevels = excluded.singleplayerlevels,"
    " tanks_bought = excluded.tanks_bought, upgrades_bought = excluded.upgrades_bought,"
    " update_num = excluded.update_num, ach_0 = excluded.ach_0, ach_1 = excluded.ach_1, ach_2 = "
    "excluded.ach_2,"
    " ach_3 = excluded.ach_3, ach_4 = excluded.ach_4, ach_5 = excluded.ach_5, ach_6 = excluded.ach_6,"
    " ach_7 = excluded.ach_7, ach_8 = excluded.ach_8, ach_9 = excluded.ach_9, updated_at = "
    "excluded.updated_at"
    " WHERE profiles.update_num <= excluded.update_num");

// Up to this many match records go in one statement (one per match type).
constexpr int kMatchRowsPerStatement = 6;

// The upsert of n match records: its text depends on n alone.
QString saveMatches(int n) {
    // Each record takes seven placeholders, so n = 2 gives two groups and 14 values. n must be at
    // least 1, since VALUES without a group is no valid SQL. A match type may appear once per
    // statement: PostgreSQL refuses an upsert that touches the same row twice.
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
    return QStringLiteral(
               "INSERT INTO match_data (social_id, match_type, match_played, matches_won, matches_lost,"
               " total_kills, total_deaths) VALUES ") +
           rows.join(QStringLiteral(", ")) +
           QStringLiteral(
               " ON CONFLICT (social_id, match_type) DO UPDATE SET match_played = excluded.match_played,"
               " matches_won = excluded.matches_won, matches_lost = excluded.matches_lost,"
               " total_kills = excluded.total_kills, total_deaths = excluded.total_deaths");
}

// The last condition skips the update when the score is unchanged, which keeps the older
// updated_at for breaking ties. A different score replaces the stored one even if it is lower: 40
// followed by 35 leaves 35.
const QString kSaveScore =
    QStringLiteral("INSERT INTO scores (table_id, social_id, score, updated_at) VALUES (?, ?, ?, ?)"
                   " ON CONFLICT (table_id, social_id) DO UPDATE SET score = excluded.score, updated_at = "
                   "excluded.updated_at"
                   " WHERE scores.score <> excluded.score");

// The left joins keep a player who has a score but no profile; the name then comes from the
// account, or is empty if there is none either. The social id as last sort key gives a fixed order
// when score and time are both equal.
const QString kTopTen = QStringLiteral(
    "SELECT s.social_id, COALESCE(p.display_name, a.display_name, ''), s.score FROM scores s"
    " LEFT JOIN profiles p ON p.social_id = s.social_id LEFT JOIN accounts a ON a.social_id = s.social_id"
    " WHERE s.table_id = ? ORDER BY s.score DESC, s.updated_at ASC, s.social_id ASC LIMIT 10");

// The literals 10 and 9 are TOTAL_WONS_TABLE and TOTAL_KILLS_TABLE and must follow them. The query
// starts from profiles, so an id without one yields no row, while a profile without a score yields
// 0.
const QString kActivity =
    QStringLiteral("SELECT p.display_name, COALESCE(w.score, 0), COALESCE(k.score, 0) FROM profiles p"
                   " LEFT JOIN scores w ON w.table_id = 10 AND w.social_id = p.social_id"
                   " LEFT JOIN scores k ON k.table_id = 9 AND k.social_id = p.social_id"
                   " WHERE p.social_id = ?");

const QString kAchievements =
    QStringLiteral("SELECT display_name, ach_0, ach_1, ach_2, ach_3, ach_4, ach_5, ach_6, ach_7, ach_8, ach_9"
                   " FROM profiles WHERE social_id = ?");

const QString kFeedback = QStringLiteral(
    "INSERT INTO feedback (sender, social_id, user_name, text, created_at) VALUES (?, ?, ?, ?, ?)");

} // namespace

// The result is assigned only after both reads have succeeded, so a failure in the second one
// leaves it empty rather than half filled. The caller tells "never saved" from "failed" by the
// return value alone.
bool GameStore::loadProfile(const QString& socialId, std::optional<Profile>* out) {
    out->reset();
    QSqlQuery* q = m_db.prepared(kLoadProfile, {socialId});
    if (!m_db.run(q, "reading a profile")) {
        m_db.recover();
        return false;
    }
    if (!q->next()) {
        q->finish();
        return true;
    }
    Profile p;
    p.socialId = socialId;
    p.userName = q->value(0).toString();
    p.displayName = q->value(1).toString();
    // The order here must match columns 2 to 9 of kLoadProfile. For example i = 2 reads column 4,
    // total_ai, into chips.
    qint64* numbers[] = {&p.bankMoney, &p.coins, &p.chips, &p.played, &p.won, &p.lost, &p.kills, &p.deaths};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = q->value(2 + i).toLongLong();
    p.levels = q->value(10).toString();
    p.tanks = q->value(11).toString();
    p.upgrades = q->value(12).toString();
    p.updateNum = q->value(13).toLongLong();
    for (int i = 0; i < 10; ++i)
        p.achievements[size_t(i)] = q->value(14 + i).toLongLong();
    q->finish();

    // A profile without match records is valid: the loop below then adds nothing and the list
    // stays empty.
    QSqlQuery* m = m_db.prepared(kLoadMatches, {socialId});
    if (!m_db.run(m, "reading match data")) {
        m_db.recover();
        return false;
    }
    while (m->next())
        p.matches.append({m->value(0).toInt(), m->value(1).toInt(), m->value(2).toInt(), m->value(3).toInt(),
                          m->value(4).toInt(), m->value(5).toInt()});
    m->finish();
    *out = std::move(p);
    return true;
}

// The profile row is written first because it decides whether the save is stale, and because
// match_data rows refer to it by foreign key. Any failure after begin() undoes the profile
// together with its match records.
GameStore::SaveOutcome GameStore::saveProfile(const Profile& p, qint64 nowMs) {
    if (!m_db.begin()) {
        m_db.recover();
        return SaveOutcome::Failed;
    }
    // Order and number must fit the 26 placeholders of kSaveProfile: these 15 values, then ten
    // achievements, then the time.
    QVariantList values = {p.socialId, p.userName, p.displayName, p.bankMoney, p.coins,
                           p.chips,    p.played,   p.won,         p.lost,      p.kills,
                           p.deaths,   p.levels,   p.tanks,       p.upgrades,  p.updateNum};
    for (qint64 a : p.achievements)
        values << a;
    values << nowMs;
    QSqlQuery* q = m_db.prepared(kSaveProfile, values);
    if (!m_db.run(q, "saving a profile")) {
        m_db.rollback();
        m_db.recover();
        return SaveOutcome::Failed;
    }
    // No affected row means that the upsert met a stored profile with a higher update number. With
    // 7 stored, a save numbered 6 fails the test 7 <= 6 and is stale, while another save numbered
    // 7 passes and is written again. No statement has failed here, so a rollback is enough.
    if (q->numRowsAffected() == 0) {
        m_db.rollback();
        return SaveOutcome::Stale;
    }
    // Eight records go as one statement of six and one of two. An empty list skips the loop and
    // saves the profile alone. Stored match types that are missing from the list keep their rows,
    // as nothing here deletes.
    for (qsizetype first = 0; first < p.matches.size(); first += kMatchRowsPerStatement) {
        const qsizetype n = std::min<qsizetype>(kMatchRowsPerStatement, p.matches.size() - first);
        QVariantList rows;
        for (qsizetype i = first; i < first + n; ++i) {
            const MatchRecord& r = p.matches[i];
            rows << p.socialId << r.matchType << r.played << r.won << r.lost << r.kills << r.deaths;
        }
        if (!m_db.run(m_db.prepared(saveMatches(int(n)), rows), "saving match data")) {
            m_db.rollback();
            m_db.recover();
            return SaveOutcome::Failed;
        }
    }
    return m_db.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// An unchanged score affects no row and still counts as success, so the row count is not looked
// at.
bool GameStore::saveScore(int tableId, const QString& socialId, qint64 score, qint64 nowMs) {
    QSqlQuery* q = m_db.prepared(kSaveScore, {tableId, socialId, score, nowMs});
    if (m_db.run(q, "saving a score"))
        return true;
    m_db.recover();
    return false;
}

bool GameStore::topTen(int tableId, QVector<ScoreRow>* rows) {
    rows->clear();
    QSqlQuery* q = m_db.prepared(kTopTen, {tableId});
    if (!m_db.run(q, "reading a leaderboard")) {
        m_db.recover();
        return false;
    }
    while (q->next())
        rows->append({q->value(0).toString(), q->value(1).toString(), q->value(2).toLongLong()});
    q->finish();
    return true;
}

// Runs one query per id, which keeps the rows in the order given; an id listed twice gives two
// rows. If a later query fails, the rows found before it stay in the list, so the caller must look
// at the return value first.
bool GameStore::activity(const QStringList& socialIds, QVector<ActivityRow>* rows) {
    rows->clear();
    for (const QString& id : socialIds) {
        QSqlQuery* q = m_db.prepared(kActivity, {id});
        if (!m_db.run(q, "reading player activity")) {
            m_db.recover();
            return false;
        }
        if (q->next())
            rows->append({id, q->value(0).toString(), q->value(1).toLongLong(), q->value(2).toLongLong()});
        q->finish();
    }
    return true;
}

// Stops at the first id with a profile, so the order of the ids decides who is returned and later
// ids are not queried. If no id has one, the result is empty and the call still succeeds.
bool GameStore::friendAchievements(const QStringList& socialIds, std::optional<FriendAchievements>* out) {
    out->reset();
    for (const QString& id : socialIds) {
        QSqlQuery* q = m_db.prepared(kAchievements, {id});
        if (!m_db.run(q, "reading achievements")) {
            m_db.recover();
            return false;
        }
        if (q->next()) {
            FriendAchievements f;
            f.socialId = id;
            f.displayName = q->value(0).toString();
            for (int i = 0; i < 10; ++i)
                f.achievements[size_t(i)] = q->value(1 + i).toLongLong();
            q->finish();
            *out = f;
            return true;
        }
        q->finish();
    }
    return true;
}

bool GameStore::addFeedback(const QString& sender, const QString& boundId, const QString& userName,
                            const QString& text, qint64 nowMs) {
    // A null QVariant is bound as SQL NULL, which the social_id column of feedback allows. An
    // empty string would be stored as an id of its own.
    const QVariant id = boundId.isEmpty() ? QVariant() : QVariant(boundId);
    QSqlQuery* q = m_db.prepared(kFeedback, {sender, id, userName, text, nowMs});
    if (m_db.run(q, "saving feedback"))
        return true;
    m_db.recover();
    return false;
}
