/*
 * Turns a database URL into a target, opens it through Qt Sql and keeps prepared statements for
 * it. parseUrl comes first; open then connects, applies the session settings and migrates, and a
 * failure at any of these steps leaves the connection closed. Afterwards callers fetch a statement
 * with prepared or statement and pass it to run, with begin, commit and rollback around groups
 * that belong together. The cached statements depend on the connection, so close and recover
 * delete them before the connection goes down.
 */
#include "server/db/Database.h"

#include "server/ServerLog.h"
#include "server/db/Migrations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <fcntl.h>
#include <unistd.h>

namespace {

// libpq options that a URL may carry besides host and port; anything else is refused.
const QStringList kPgOptions = {
    "sslmode",          "sslrootcert",         "sslcert", "sslkey", "connect_timeout",
    "application_name", "target_session_attrs"};

// Any number: one lock for every server that migrates the same PostgreSQL database.
constexpr qint64 kMigrationLock = 0x4b46'5343'4845'4d41;

// Creates the file empty, readable by its owner only, when it does not exist.
bool createPrivateFile(const QString& path, QString* error) {
    // A file that is already there keeps its mode; 0600 applies only to one created here.
    if (QFileInfo::exists(path))
        return true;
    // O_EXCL makes the call fail with EEXIST if another process creates the file after the check
    // above; that counts as success, since the file is then there. SQLite takes an empty file as a
    // new database.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

} // namespace

// Opens and creates nothing. `error` must not be null: it is set on every return of nullopt.
// durableCommits keeps its default here.
std::optional<Database::Target> Database::parseUrl(const QString& url, const QString& dataDir,
                                                   QString* error) {
    Target t;
    const QString text = url.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("sqlite:"))) {
        QString path = text.isEmpty() ? QStringLiteral("kestrel.db") : text.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty()) {
            *error = QStringLiteral("sqlite: needs a file path");
            return std::nullopt;
        }
        t.kind = Kind::Sqlite;
        t.sqlitePath = QDir(dataDir).absoluteFilePath(path);
        t.display = QStringLiteral("sqlite:") + t.sqlitePath;
        return t;
    }
    // The message does not quote the text, which may contain a password.
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://"))) {
        *error = QStringLiteral("database URL: sqlite:PATH or postgresql://... expected");
        return std::nullopt;
    }
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid()) {
        *error = QStringLiteral("database URL is not a valid URL");
        return std::nullopt;
    }
    t.kind = Kind::Postgres;
    t.user = u.userName(QUrl::FullyDecoded);
    t.password = u.password(QUrl::FullyDecoded);
    t.host = u.host(QUrl::FullyDecoded);
    // -1 stands for a URL without a port; connect then leaves the port unset.
    t.port = u.port(-1);
    // The path starts with its slash: "/game" becomes "game", and a URL without a path gives an
    // empty name, refused below.
    t.name = u.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    const QUrlQuery query(u);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            t.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            t.port = value.toInt(&ok);
            if (!ok || t.port <= 0 || t.port > 65535) {
                *error = QStringLiteral("database URL: bad port");
                return std::nullopt;
            }
        } else if (kPgOptions.contains(key) && !value.isEmpty() && !value.contains(u';') &&
                   !value.contains(u' ')) {
            // The pairs are joined with ";" below and libpq separates options by spaces, so a
            // value with either character could smuggle in a further option.
            options << key + u'=' + value;
        } else {
            *error = QStringLiteral("database URL: unsupported option %1").arg(key.left(32));
            return std::nullopt;
        }
    }
    // The name is already decoded, so "a%2Fb" is refused just like "a/b".
    if (t.name.isEmpty() || t.name.contains(u'/')) {
        *error = QStringLiteral("database URL: a database name is needed (postgresql://.../name)");
        return std::nullopt;
    }
    t.options = options.join(u';');
    // Only the copy loses its password; t.password keeps it for connect. The query cannot hold one
    // either, as "password" is not an accepted option.
    QUrl shown = u;
    shown.setPassword(QString());
    t.display = shown.toString();
    return t;
}

Database::Database(const QString& connectionName) : m_name(connectionName) {}

Database::~Database() {
    close();
}

// The order matters: the queries use the driver and must go first, and m_db must give up its
// handle before removeDatabase, which warns about a connection still in use. A second call finds
// nothing left to do. Pointers from statement and prepared are dead afterwards.
void Database::close() {
    qDeleteAll(m_statements);
    m_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
}

// Can be called again with another target, as the old connection is closed first. m_target is set
// before connect because connect, setUpSession and migrate all read it.
bool Database::open(const Target& target, QString* error) {
    close();
    m_target = target;
    if (!connect(error))
        return false;
    if (!migrate(error)) {
        close();
        return false;
    }
    return true;
}

bool Database::connect(QString* error) {
    const Target& t = m_target;
    if (t.kind == Kind::Sqlite) {
        if (!QDir().mkpath(QFileInfo(t.sqlitePath).absolutePath())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(t.sqlitePath);
            return false;
        }
        // it holds password hashes: owner only (SQLite gives its journal files the same mode)
        if (!createPrivateFile(t.sqlitePath, error))
            return false;
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(t.sqlitePath);
        // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            *error = QStringLiteral("the PostgreSQL driver of Qt Sql is not installed (libqt6sql6-psql)");
            return false;
        }
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(t.host);
        if (t.port > 0)
            m_db.setPort(t.port);
        m_db.setUserName(t.user);
        m_db.setPassword(t.password);
        m_db.setDatabaseName(t.name);
        m_db.setConnectOptions(t.options);
    }
    // The driver's message is read before close, which drops the connection it comes from.
    if (!m_db.open()) {
        *error = QStringLiteral("cannot open %1: %2").arg(t.display, m_db.lastError().text());
        close();
        return false;
    }
    if (!setUpSession(error)) {
        close();
        return false;
    }
    return true;
}

// Most of these settings last only as long as the session, so recover has to apply them again
// after reopening.
bool Database::setUpSession(QString* error) {
    const bool durable = m_target.durableCommits;
    QStringList statements;
    if (m_target.kind == Kind::Postgres) {
        // PostgreSQL's notices ("... already exists, skipping") are not worth a trace line. Without
        // durable commits a commit returns before its WAL reaches the disk: the server's one thread
        // never waits for the disk, and a crash of PostgreSQL loses at most its last moments.
        statements << QStringLiteral("SET client_min_messages TO WARNING")
                   << (durable ? QStringLiteral("SET synchronous_commit TO on")
                               : QStringLiteral("SET synchronous_commit TO off"));
    } else {
        // WAL: readers never wait for the writer. NORMAL: a commit does not wait for the disk (a
        // power cut may lose the last commits, never the file); FULL: every commit does.
        statements << QStringLiteral("PRAGMA journal_mode=WAL")
                   << (durable ? QStringLiteral("PRAGMA synchronous=FULL")
                               : QStringLiteral("PRAGMA synchronous=NORMAL"))
                   << QStringLiteral("PRAGMA foreign_keys=ON");
    }
    // Must run outside a transaction: SQLite ignores a change of foreign_keys inside one.
    for (const QString& sql : statements)
        if (!exec(sql, error))
            return false;
    return true;
}

// For fixed SQL that is run once and not cached. Without `error` a failure is reported by the
// result alone.
bool Database::exec(const QString& sql, QString* error) {
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(sql.left(60), q.lastError().text());
    return false;
}

// All pending steps share one transaction. With version 3 stored and steps 1 to 5 known, 4 and 5
// run; if 5 fails, 4 is undone too and the schema stays at 3. The steps must be in ascending
// order, since the last one gives the latest version.
bool Database::migrate(QString* error) {
    const QVector<Migration> steps = schemaMigrations(m_target.kind);
    const int latest = steps.isEmpty() ? 0 : steps.last().version;
    const bool pg = m_target.kind == Kind::Postgres;
    // The lock is needed before the version is read: a second server then waits and sees the
    // version the first one left. IMMEDIATE does this on SQLite, the advisory lock on PostgreSQL,
    // where it ends with the transaction.
    if (!exec(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // Rolls back without passing `error`, so the message of the real failure survives.
    auto fail = [&] {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // two servers starting on one database migrate one after the other
    if (pg && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock), error))
        return fail();
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                             "version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)"),
              error))
        return fail();
    // MAX over an empty table is NULL, which COALESCE turns into 0, so a new database runs every
    // step. The block ends the query before the steps run, as an open SELECT can block schema
    // changes on SQLite.
    int current = 0;
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) || !q.next()) {
            *error = QStringLiteral("cannot read schema_version: %1").arg(q.lastError().text());
            return fail();
        }
        current = q.value(0).toInt();
    }
    // A schema from a newer server is left alone: stored 7 with latest 5 stops the start.
    if (current > latest) {
        *error = QStringLiteral("%1 has schema version %2; this server knows up to %3")
                     .arg(m_target.display)
                     .arg(current)
                     .arg(latest);
        return fail();
    }
    for (const Migration& step : steps) {
        if (step.version <= current)
            continue;
        for (const QString& sql : step.statements)
            if (!exec(sql, error))
                return fail();
        // Written in the same transaction as the step, so the recorded version and the schema
        // cannot disagree.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"));
        q.addBindValue(step.version);
        q.addBindValue(QDateTime::currentMSecsSinceEpoch());
        if (!q.exec()) {
            *error = QStringLiteral("cannot record schema version %1: %2")
                         .arg(step.version)
                         .arg(q.lastError().text());
            return fail();
        }
        qCInfo(lcServer) << "[Database] schema of" << m_target.display << "migrated to version"
                         << step.version;
    }
    if (!exec(QStringLiteral("COMMIT"), error))
        return fail();
    m_version = latest;
    return true;
}

// The cache owns the query; callers must not delete it. The same text gives the same object, so
// rows of an earlier run must be read before it is used again. A failed prepare is not cached and
// is tried again next time.
QSqlQuery* Database::statement(const QString& sql) {
    if (QSqlQuery* q = m_statements.value(sql))
        return q;
    auto* q = new QSqlQuery(m_db);
    // Rows can then be read only with next(), which spares Qt from keeping those already passed.
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        qCWarning(lcServer) << "[Database] cannot prepare" << sql.left(60) << ":" << q->lastError().text();
        delete q;
        return nullptr;
    }
    m_statements.insert(sql, q);
    return q;
}

// values[0] goes to the first placeholder, and the caller gives one value for each.
QSqlQuery* Database::prepared(const QString& sql, const QVariantList& values) {
    QSqlQuery* q = statement(sql);
    if (!q)
        return nullptr;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q->bindValue(i, QStringLiteral(""));
        else
            q->bindValue(i, v);
    }
    return q;
}

// Accepts nullptr, so the result of prepared can be passed on directly; that failure was already
// traced.
bool Database::run(QSqlQuery* query, const char* what) {
    if (!query)
        return false;
    if (query->exec())
        return true;
    qCWarning(lcServer) << "[Database]" << what << "failed:" << query->lastError().text();
    return false;
}

bool Database::begin() {
    QString error;
    if (exec(m_target.kind == Kind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
             &error))
        return true;
    qCWarning(lcServer) << "[Database] cannot begin a transaction:" << error;
    return false;
}

// A failed COMMIT can leave the transaction open, which would make the next begin fail; hence the
// rollback.
bool Database::commit() {
    QString error;
    if (exec(QStringLiteral("COMMIT"), &error))
        return true;
    qCWarning(lcServer) << "[Database] cannot commit:" << error;
    rollback();
    return false;
}

void Database::rollback() {
    exec(QStringLiteral("ROLLBACK"));
}

// Roll back before calling this: PostgreSQL refuses even SELECT 1 in a failed transaction, and a
// working connection would be reopened. Migrations are not run again.
bool Database::recover() {
    if (exec(QStringLiteral("SELECT 1")))
        return true;
    qCWarning(lcServer) << "[Database] connection to" << m_target.display << "lost; opening it again";
    qDeleteAll(m_statements);
    m_statements.clear();
    m_db.close();
    QString error;
    // m_db still holds the target's settings, so open needs no new setup. After a failure the next
    // call tries again.
    if (!m_db.open() || !setUpSession(&error)) {
        qCWarning(lcServer) << "[Database] cannot open" << m_target.display << ":" << m_db.lastError().text()
                            << error;
        return false;
    }
    return true;
}
