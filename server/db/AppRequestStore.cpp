/*
 * Saves invitations between accounts and lists those an account has received. Saving writes a row
 * per recipient inside a transaction, so a failure on one of them leaves none saved. Listing joins
 * the accounts table to show the sender's current display name.
 */
#include "server/db/AppRequestStore.h"

#include "server/db/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kAdd = QStringLiteral(
    "INSERT INTO app_requests (from_id, to_id, title, message, created_at) VALUES (?, ?, ?, ?, ?)");
// Newest first goes by row id, so requests saved with the same time still have a definite order.
const QString kReceived = QStringLiteral(
    "SELECT r.id, r.from_id, a.display_name, r.title, r.message, r.created_at FROM app_requests r"
    " JOIN accounts a ON a.social_id = r.from_id WHERE r.to_id = ? ORDER BY r.id DESC LIMIT ?");

} // namespace

bool AppRequestStore::add(const QString& from, const QStringList& to, const QString& title,
                          const QString& message, qint64 nowMs) {
    if (!m_db.begin()) {
        m_db.recover();
        return false;
    }
    for (const QString& id : to) {
        if (!m_db.run(m_db.prepared(kAdd, {from, id, title, message, nowMs}), "saving an app request")) {
            m_db.rollback();
            m_db.recover();
            return false;
        }
    }
    return m_db.commit();
}

bool AppRequestStore::received(const QString& socialId, int limit, QVector<Request>* out) {
    out->clear();
    QSqlQuery* q = m_db.prepared(kReceived, {socialId, limit});
    if (!m_db.run(q, "reading app requests")) {
        m_db.recover();
        return false;
    }
    // The values fill Request in the order of its fields, which the columns of the SELECT must
    // follow.
    while (q->next())
        out->append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4).toString(), q->value(5).toLongLong()});
    q->finish();
    return true;
}
