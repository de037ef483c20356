#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// One connection to the server's database: an SQLite file or a PostgreSQL server, named by a URL.
// Opening it brings the schema up to date (the ordered migrations of Migrations.h, recorded in the
// table schema_version). Statements are SQL text fixed in the program, prepared once per
// connection and run with bound values only; nothing a client sends ever becomes SQL text.
class Database {
public:
    enum class Kind { Sqlite, Postgres };

    // Where the data lives, read from a URL:
    //   ""                        the SQLite file kestrel.db in the data folder
    //   sqlite:PATH, sqlite://PATH an SQLite file (a relative PATH is taken from the data folder)
    //   postgresql://[user[:password]@][host][:port]/name[?host=/socket/dir&sslmode=...]
    //   (postgres:// is the same; libpq's defaults and ~/.pgpass fill what is left out)
    struct Target {
        Kind kind = Kind::Sqlite;
        QString sqlitePath;
        QString host; // a path: the folder of PostgreSQL's Unix socket
        int port = -1;
        QString user, password, name;
        QString options;             // libpq options from the URL's query (sslmode=...;connect_timeout=...)
        QString display;             // the URL without its password, for trace lines
        bool durableCommits = false; // see ServerSettings::durableCommits
    };
    static std::optional<Target> parseUrl(const QString& url, const QString& dataDir, QString* error);

    // `connectionName` must be unique among the connections of the calling thread.
    explicit Database(const QString& connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection and migrates the schema.
    bool open(const Target& target, QString* error);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    Kind kind() const { return m_target.kind; }
    const Target& target() const { return m_target; }
    int schemaVersion() const { return m_version; }

    // The prepared statement of this SQL text (prepared on first use, kept for the connection).
    // nullptr when it cannot be prepared.
    QSqlQuery* statement(const QString& sql);
    // The prepared statement with these values bound in order (a null text is bound as an empty
    // one; an invalid QVariant as NULL). nullptr when it cannot be prepared.
    QSqlQuery* prepared(const QString& sql, const QVariantList& values);
    // exec() of a prepared statement with its bound values; a failure is traced with `what`.
    bool run(QSqlQuery* query, const char* what);

    // Transactions of fixed text ("BEGIN IMMEDIATE" on SQLite takes the write lock at once).
    bool begin();
    bool commit();
    void rollback();

    // After a failure: whether the connection still answers; when it does not it is opened again
    // (the statements are prepared anew). The failed operation itself is not repeated.
    bool recover();

private:
    bool connect(QString* error);
    bool setUpSession(QString* error);
    bool migrate(QString* error);
    bool exec(const QString& sql, QString* error = nullptr);

    QString m_name;
    QSqlDatabase m_db;
    Target m_target;
    int m_version = 0;
    QHash<QString, QSqlQuery*> m_statements;
};
