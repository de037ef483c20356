#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL cluster of its own for tests and benches, made from Debian's package (initdb and
// pg_ctl of /usr/lib/postgresql/<version>/bin) in a temporary folder: it listens only on a Unix
// socket in that folder, under a port number picked at run time, trusts its one role "kf", and
// is stopped and removed at the end. Run as root, the cluster runs as the user nobody (PostgreSQL
// refuses to run as root).
class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Whether the package's programs are on this machine.
    static bool available();

    // `durable`: keep PostgreSQL's own flushing to disk (benches); tests run without it.
    bool start(QString* error, bool durable = false);
    void stop();
    bool isRunning() const { return m_running; }

    // A new empty database of the cluster.
    bool createDatabase(const QString& name, QString* error);
    // The URL of one of its databases, as kestrel-server takes it.
    QString url(const QString& database) const;
    QString socketDir() const { return m_dir ? m_dir->path() : QString(); }
    int port() const { return m_port; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs = 60000);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    bool m_asNobody = false;
};
