#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// The game-backend service's data: each player's saved entities (the game's JSON text, whole), the
// named leaderboards, and the analytics events and error reports the game sends. Every write is
// one statement (an upsert or an insert), so that servers sharing one PostgreSQL never lose each
// other's writes.
class BackendStore {
public:
    struct Score {
        QString socialId, playerName;
        qint64 score = 0;
    };
    struct Report {
        QString gameId, socialId, name; // name: the event's, or the error's message
        QByteArray json;                // the properties, or the error object
    };

    explicit BackendStore(Database& db) : m_db(db) {}

    bool saveEntity(const QString& socialId, const QString& entity, const QByteArray& json, qint64 nowMs);
    // The stored text, or none. False on a database failure.
    bool entity(const QString& socialId, const QString& entity, std::optional<QByteArray>* out);

    // A player's score on a board, with the name it is shown under; the time of a score is kept
    // while the score stays the same.
    bool saveScore(const QString& leaderboard, const QString& socialId, const QString& playerName,
                   qint64 score, qint64 nowMs);
    // The ten best of a board: highest score first, a tie to whoever reached it first.
    bool topTen(const QString& leaderboard, QVector<Score>* out);

    // `socialId` empty: stored as no player.
    bool addEvent(const QString& gameId, const QString& socialId, const QString& name,
                  const QByteArray& properties, qint64 nowMs);
    bool addError(const QString& gameId, const QString& socialId, const QByteArray& error,
                  const QString& message, qint64 nowMs);
    // The latest reports, newest first, at most `limit`.
    bool latestEvents(int limit, QVector<Report>* out);
    bool latestErrors(int limit, QVector<Report>* out);

private:
    bool latest(const QString& sql, int limit, QVector<Report>* out);

    Database& m_db;
};
