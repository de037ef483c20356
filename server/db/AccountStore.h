#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// The identity provider's data: accounts (a numeric social id, a display name, a password hash and
// a profile picture), friendships, and the authorization codes of logins in progress (kept as
// hashes, used once).
class AccountStore {
public:
    struct Account {
        QString socialId, displayName, passwordHash;
    };
    struct Picture {
        QByteArray data;
        QByteArray type; // MIME type
    };
    struct CodeGrant {
        QString socialId, clientId, redirectUri, codeChallenge, challengeMethod;
        qint64 expiresAtMs = 0;
    };
    enum class AddOutcome { Added, Exists, Failed };

    explicit AccountStore(Database& db) : m_db(db) {}

    AddOutcome addAccount(const Account& account, const Picture& picture, qint64 nowMs);
    bool account(const QString& socialId, std::optional<Account>* out);
    // Both ways; an existing friendship stays as it is. False when either account is missing.
    bool addFriendship(const QString& a, const QString& b);
    bool friends(const QString& socialId, QVector<Account>* out);
    bool picture(const QString& socialId, std::optional<Picture>* out);

    // Stores a new code (its hash) and drops the codes that have expired.
    bool storeCode(const QByteArray& codeHash, const CodeGrant& grant, qint64 nowMs);
    // Takes a code out: it is gone afterwards whether or not it is still valid. None when unknown.
    bool takeCode(const QByteArray& codeHash, std::optional<CodeGrant>* out);

private:
    Database& m_db;
};
