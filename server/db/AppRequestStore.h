#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// The identity provider's app requests: one account inviting friends to the game. One row per
// invited friend, kept until the accounts go.
class AppRequestStore {
public:
    struct Request {
        qint64 id = 0;
        QString fromId, fromName, title, message;
        qint64 createdAtMs = 0;
    };

    explicit AppRequestStore(Database& db) : m_db(db) {}

    // Records one request to each of `to` in one transaction. The callers check that every one of
    // them is a friend of `from`.
    bool add(const QString& from, const QStringList& to, const QString& title, const QString& message,
             qint64 nowMs);
    // The requests an account has received, newest first, at most `limit`.
    bool received(const QString& socialId, int limit, QVector<Request>* out);

private:
    Database& m_db;
};
