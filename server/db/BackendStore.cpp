/*
 * Keeps the game's saved entities, leaderboard scores, events and error reports, each method
 * running one prepared statement on the shared Database. Saving an entity or a score replaces the
 * row under the same key, while events and errors add a new row per call. A failed statement leads
 * to recover and a false result. Readers clear their output first, so a failure leaves it empty
 * and not stale.
 */
#include "server/db/BackendStore.h"

#include "server/db/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kSaveEntity =
    QStringLiteral("INSERT INTO backend_entities (social_id, entity, data, updated_at) VALUES (?, ?, ?, ?)"
                   " ON CONFLICT (social_id, entity) DO UPDATE SET data = excluded.data,"
                   " updated_at = excluded.updated_at");
const QString kEntity =
    QStringLiteral("SELECT data FROM backend_entities WHERE social_id = ? AND entity = ?");
// The new score replaces the old one even when it is lower. In the CASE, backend_scores is the row
// before the update and excluded is the incoming one. A score of 500 saved at time 1000 and again
// at 2000 keeps time 1000; 400 saved at 3000 stores 400 with time 3000.
const QString kSaveScore = QStringLiteral(
    "INSERT INTO backend_scores (leaderboard, social_id, player_name, score, updated_at) VALUES (?, ?, ?, ?, "
    "?)"
    " ON CONFLICT (leaderboard, social_id) DO UPDATE SET player_name = excluded.player_name,"
    " score = excluded.score,"
    " updated_at = CASE WHEN backend_scores.score = excluded.score THEN backend_scores.updated_at"
    " ELSE excluded.updated_at END");
// Equal scores are ordered by the earlier time, then by social id, so that the order is the same
// on every read.
const QString kTopTen =
    QStringLiteral("SELECT social_id, player_name, score FROM backend_scores WHERE leaderboard = ?"
                   " ORDER BY score DESC, updated_at ASC, social_id ASC LIMIT 10");
const QString kAddEvent = QStringLiteral(
    "INSERT INTO backend_events (game_id, social_id, name, properties, created_at) VALUES (?, ?, ?, ?, ?)");
const QString kAddError = QStringLiteral(
    "INSERT INTO backend_errors (game_id, social_id, error, message, created_at) VALUES (?, ?, ?, ?, ?)");
const QString kLatestEvents = QStringLiteral(
    "SELECT game_id, COALESCE(social_id, ''), name, properties FROM backend_events ORDER BY id DESC LIMIT ?");
// The message comes before the error object to match the name and properties of the events query;
// `latest` reads both by position.
const QString kLatestErrors = QStringLiteral(
    "SELECT game_id, COALESCE(social_id, ''), message, error FROM backend_errors ORDER BY id DESC LIMIT ?");

// An empty id becomes SQL NULL, and the two report queries turn it back into an empty string.
QVariant orNull(const QString& id) {
    return id.isEmpty() ? QVariant() : QVariant(id);
}

} // namespace

bool BackendStore::saveEntity(const QString& socialId, const QString& entity, const QByteArray& json,
                              qint64 nowMs) {
    // The JSON is stored as text without being parsed. It passes through QString, so it must be
    // valid UTF-8 to come back byte for byte.
    QSqlQuery* q = m_db.prepared(kSaveEntity, {socialId, entity, QString::fromUtf8(json), nowMs});
    if (m_db.run(q, "saving an entity"))
        return true;
    m_db.recover();
    return false;
}

bool BackendStore::entity(const QString& socialId, const QString& entity, std::optional<QByteArray>* out) {
    out->reset();
    QSqlQuery* q = m_db.prepared(kEntity, {socialId, entity});
    if (!m_db.run(q, "reading an entity")) {
        m_db.recover();
        return false;
    }
    // With no row, `out` stays empty and the call still returns true, which tells a player without
    // saved data from a failed read.
    if (q->next())
        *out = q->value(0).toString().toUtf8();
    q->finish();
    return true;
}

bool BackendStore::saveScore(const QString& leaderboard, const QString& socialId, const QString& playerName,
                             qint64 score, qint64 nowMs) {
    QSqlQuery* q = m_db.prepared(kSaveScore, {leaderboard, socialId, playerName, score, nowMs});
    if (m_db.run(q, "saving a backend score"))
        return true;
    m_db.recover();
    return false;
}

bool BackendStore::topTen(const QString& leaderboard, QVector<Score>* out) {
    out->clear();
    QSqlQuery* q = m_db.prepared(kTopTen, {leaderboard});
    if (!m_db.run(q, "reading a backend leaderboard")) {
        m_db.recover();
        return false;
    }
    while (q->next())
        out->append({q->value(0).toString(), q->value(1).toString(), q->value(2).toLongLong()});
    q->finish();
    return true;
}

bool BackendStore::addEvent(const QString& gameId, const QString& socialId, const QString& name,
                            const QByteArray& properties, qint64 nowMs) {
    QSqlQuery* q =
        m_db.prepared(kAddEvent, {gameId, orNull(socialId), name, QString::fromUtf8(properties), nowMs});
    if (m_db.run(q, "saving an event"))
        return true;
    m_db.recover();
    return false;
}

bool BackendStore::addError(const QString& gameId, const QString& socialId, const QByteArray& error,
                            const QString& message, qint64 nowMs) {
    QSqlQuery* q =
        m_db.prepared(kAddError, {gameId, orNull(socialId), QString::fromUtf8(error), message, nowMs});
    if (m_db.run(q, "saving an error report"))
        return true;
    m_db.recover();
    return false;
}

// Shared by both report lists. `sql` must have one placeholder, the limit, and return four text
// columns in the order of Report's fields: game, player, name, JSON.
bool BackendStore::latest(const QString& sql, int limit, QVector<Report>* out) {
    out->clear();
    QSqlQuery* q = m_db.prepared(sql, {limit});
    if (!m_db.run(q, "reading reports")) {
        m_db.recover();
        return false;
    }
    while (q->next())
        out->append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString().toUtf8()});
    q->finish();
    return true;
}

bool BackendStore::latestEvents(int limit, QVector<Report>* out) {
    return latest(kLatestEvents, limit, out);
}

bool BackendStore::latestErrors(int limit, QVector<Report>* out) {
    return latest(kLatestErrors, limit, out);
}
