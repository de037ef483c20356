/*
 * Runs a throwaway PostgreSQL cluster by calling the installed initdb, pg_ctl and createdb
 * programs. The constructor finds their folder, and start() makes the temporary folder,
 * initialises the cluster in it and launches the server. createDatabase() and url() use the folder
 * and port that start() sets, so they come after it. Every program goes through run(), which
 * writes the reason for a failure to a non-null error string.
 */
#include "PgCluster.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace {

// The newest installed version's programs.
QString binDir() {
    // An override is taken as given, without looking for the programs in it.
    const QString overridden = qEnvironmentVariable("KF_PG_BIN");
    if (!overridden.isEmpty())
        return overridden;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would sort ahead of "16"; a name that is not a number
    // counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return {};
}

// Port 0 lets the system pick. The cluster opens no TCP port, so the number only tells its Unix
// socket apart.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

PgCluster::PgCluster() : m_bin(binDir()) {}

// The server is stopped here, before m_dir is destroyed and deletes the data folder.
PgCluster::~PgCluster() {
    stop();
}

bool PgCluster::available() {
    return !binDir().isEmpty();
}

bool PgCluster::run(const QString& program, const QStringList& arguments, QString* error, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = m_bin + u'/' + program;
    if (m_asNobody)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} +
                    arguments);
    else
        p.start(path, arguments);
    // waitForFinished() is also false when the program could not be started or ran out of time.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2 %3")
                     .arg(program, p.errorString(), QString::fromLocal8Bit(p.readAll()).right(2000));
        return false;
    }
    return true;
}

bool PgCluster::start(QString* error, bool durable) {
    if (m_bin.isEmpty()) {
        *error = QStringLiteral("PostgreSQL is not installed (package postgresql)");
        return false;
    }
    // Set before the first run(), which reads it to choose runuser.
    m_asNobody = ::geteuid() == 0;
    // the user nobody must reach the folder: under /tmp, whatever TMPDIR says for root
    const QString parent = m_asNobody ? QStringLiteral("/tmp") : QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/kf-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // QTemporaryDir gives access to its owner only, so nobody must own the folder before initdb
    // writes there.
    if (m_asNobody) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody ||
            ::chown(QFile::encodeName(m_dir->path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *error = QStringLiteral("cannot hand the cluster's folder to the user nobody");
            return false;
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {"-D", data, "-U", "kf", "-A", "trust", "-E", "UTF8", "--no-sync", "--no-instructions"}, error))
        return false;
    m_port = freePort();
    QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c max_connections=300")
                          .arg(m_dir->path())
                          .arg(m_port);
    if (!durable)
        options += QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    // With -w, pg_ctl returns once the server is up, so createDatabase() can follow at once.
    if (!run(QStringLiteral("pg_ctl"),
             {"-D", data, "-o", options, "-l", m_dir->filePath(QStringLiteral("server.log")), "-w", "-t",
              "60", "start"},
             error))
        return false;
    m_running = true;
    return true;
}

void PgCluster::stop() {
    if (!m_running)
        return;
    QString error;
    // "fast" disconnects open clients instead of waiting for them to leave.
    run(QStringLiteral("pg_ctl"),
        {"-D", m_dir->filePath(QStringLiteral("data")), "-m", "fast", "-w", "-t", "60", "stop"}, &error);
    m_running = false;
}

bool PgCluster::createDatabase(const QString& name, QString* error) {
    return run(QStringLiteral("createdb"),
               {"-h", m_dir->path(), "-p", QString::number(m_port), "-U", "kf", name}, error);
}

QString PgCluster::url(const QString& database) const {
    // The host is a socket folder, whose slashes cannot stand before the path, so it goes in the
    // query.
    return QStringLiteral("postgresql://kf@/%1?host=%2&port=%3").arg(database, m_dir->path()).arg(m_port);
}
