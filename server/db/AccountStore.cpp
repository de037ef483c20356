/*
 * Reads and writes accounts, friendships, pictures and login codes through prepared statements of
 * a shared Database. Reading methods clear their output first and return false for a database
 * failure; a true result with an empty output means that nothing matched. After a failed statement
 * most methods call recover before returning, while adding a friendship uses a transaction and
 * rolls it back. Rows are read by column position, so the order of columns in each SELECT or
 * RETURNING must match the code that reads it.
 */
#include "server/db/AccountStore.h"

#include "server/db/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kAddAccount = QStringLiteral(
    "INSERT INTO accounts (social_id, display_name, password_hash, picture, picture_type, created_at)"
    " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (social_id) DO NOTHING");
const QString kAccount =
    QStringLiteral("SELECT display_name, password_hash FROM accounts WHERE social_id = ?");
// Counts how many of the two ids exist; 2 means both, given that they differ.
const QString kCountTwo =
    QStringLiteral("SELECT COUNT(*) FROM accounts WHERE social_id = ? OR social_id = ?");
const QString kAddFriend = QStringLiteral("INSERT INTO friendships (social_id, friend_id) VALUES (?, ?) ON "
                                          "CONFLICT (social_id, friend_id) DO NOTHING");
const QString kFriends = QStringLiteral(
    "SELECT a.social_id, a.display_name FROM friendships f JOIN accounts a ON a.social_id = f.friend_id"
    " WHERE f.social_id = ? ORDER BY a.social_id");
const QString kPicture = QStringLiteral("SELECT picture, picture_type FROM accounts WHERE social_id = ?");
const QString kDropExpiredCodes = QStringLiteral("DELETE FROM auth_codes WHERE expires_at < ?");
const QString kStoreCode = QStringLiteral(
    "INSERT INTO auth_codes (code_hash, social_id, client_id, redirect_uri, code_challenge, challenge_method,"
    " expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
// One statement: two servers handed the same code cannot both take it.
const QString kTakeCode = QStringLiteral(
    "DELETE FROM auth_codes WHERE code_hash = ?"
    " RETURNING social_id, client_id, redirect_uri, code_challenge, challenge_method, expires_at");

} // namespace

AccountStore::AddOutcome AccountStore::addAccount(const Account& a, const Picture& picture, qint64 nowMs) {
    QSqlQuery* q = m_db.prepared(kAddAccount, {a.socialId, a.displayName, a.passwordHash, picture.data,
                                               QString::fromLatin1(picture.type), nowMs});
    if (!m_db.run(q, "adding an account")) {
        m_db.recover();
        return AddOutcome::Failed;
    }
    // A taken social id is no error for the statement: the conflict clause inserts nothing, so
    // zero affected rows means that the account existed and was left unchanged.
    return q->numRowsAffected() == 0 ? AddOutcome::Exists : AddOutcome::Added;
}

bool AccountStore::account(const QString& socialId, std::optional<Account>* out) {
    out->reset();
    QSqlQuery* q = m_db.prepared(kAccount, {socialId});
    if (!m_db.run(q, "reading an account")) {
        m_db.recover();
        return false;
    }
    if (q->next())
        *out = Account{socialId, q->value(0).toString(), q->value(1).toString()};
    // Ends the read, so the statement keeps no open result behind.
    q->finish();
    return true;
}

bool AccountStore::addFriendship(const QString& a, const QString& b) {
    QSqlQuery* count = m_db.prepared(kCountTwo, {a, b});
    // An account cannot befriend itself; with equal ids the count could not reach 2 either.
    if (a == b || !m_db.run(count, "checking accounts") || !count->next())
        return false;
    const bool both = count->value(0).toInt() == 2;
    count->finish();
    if (!both || !m_db.begin())
        return false;
    // A friendship is two rows, (a, b) and (b, a), so that friends can look up one column. The
    // transaction keeps a failure on the second row from leaving a one-sided friendship.
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        if (!m_db.run(m_db.prepared(kAddFriend, {from, to}), "adding a friendship")) {
            m_db.rollback();
            return false;
        }
    }
    return m_db.commit();
}

bool AccountStore::friends(const QString& socialId, QVector<Account>* out) {
    out->clear();
    QSqlQuery* q = m_db.prepared(kFriends, {socialId});
    if (!m_db.run(q, "reading friends")) {
        m_db.recover();
        return false;
    }
    // The password hash is left empty here, so these accounts serve for listing and not for
    // checking a login.
    while (q->next())
        out->append({q->value(0).toString(), q->value(1).toString(), {}});
    q->finish();
    return true;
}

bool AccountStore::picture(const QString& socialId, std::optional<Picture>* out) {
    out->reset();
    QSqlQuery* q = m_db.prepared(kPicture, {socialId});
    if (!m_db.run(q, "reading a picture")) {
        m_db.recover();
        return false;
    }
    if (q->next())
        *out = Picture{q->value(0).toByteArray(), q->value(1).toString().toLatin1()};
    q->finish();
    return true;
}

bool AccountStore::storeCode(const QByteArray& codeHash, const CodeGrant& g, qint64 nowMs) {
    // Codes go once their expiry lies before `nowMs`; one expiring exactly at `nowMs` stays. If
    // this step fails, the new code is not stored.
    if (!m_db.run(m_db.prepared(kDropExpiredCodes, {nowMs}), "dropping expired codes")) {
        m_db.recover();
        return false;
    }
    QSqlQuery* q =
        m_db.prepared(kStoreCode, {QString::fromLatin1(codeHash), g.socialId, g.clientId, g.redirectUri,
                                   g.codeChallenge, g.challengeMethod, g.expiresAtMs});
    if (m_db.run(q, "storing a code"))
        return true;
    m_db.recover();
    return false;
}

bool AccountStore::takeCode(const QByteArray& codeHash, std::optional<CodeGrant>* out) {
    out->reset();
    QSqlQuery* q = m_db.prepared(kTakeCode, {QString::fromLatin1(codeHash)});
    if (!m_db.run(q, "taking a code")) {
        m_db.recover();
        return false;
    }
    // Expiry is not tested here: the caller must compare expiresAtMs with its own clock. A second
    // call with the same hash finds no row and leaves `out` empty.
    if (q->next())
        *out = CodeGrant{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                         q->value(3).toString(), q->value(4).toString(), q->value(5).toLongLong()};
    q->finish();
    return true;
}
