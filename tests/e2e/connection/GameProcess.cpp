/*
 * Runs the server and the game drivers as child processes and talks to them through their pipes. A
 * driver gets its commands as lines on stdin, and its stdout is cut into lines that pile up in
 * m_lines, which the waiting and matching methods search. Those waits go through QTest::qWaitFor,
 * which keeps the event loop turning so that new output is read meanwhile. The server has to be
 * started first: writeConfig uses the ports that its start parsed, and the path it returns goes to
 * GameProcess::start.
 */
#include "GameProcess.h"

#include <QFile>
#include <QtTest>

bool ServerProcess::start(const QStringList& extra) {
    m_process.setProgram(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"));
    // its HTTP port and data folder of its own, away from a server of the machine's user
    m_process.setArguments(QStringList{"--tcp-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir",
                                       m_dir.filePath(QStringLiteral("server-data")), "--log-level", "warning"} +
                           extra);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // Waits for a whole line, so that the readLine below never gets half of the address line.
    if (!QTest::qWaitFor([&] { return m_process.canReadLine(); }, 5000))
        return false;
    const QString line = QString::fromUtf8(m_process.readLine());
    const auto m = QRegularExpression("tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+)").match(line);
    if (!m.hasMatch())
        return false;
    tcpPort = m.captured(1).toInt();
    udpPort = m.captured(2).toInt();
    return true;
}

void ServerProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    // Collects a killed process, so that it has ended before the destructor goes on to remove its
    // data folder m_dir.
    m_process.waitForFinished(1000);
}

// A negative udp means the server's own port; with tcpPort 40001, writeConfig(9) writes 40001 and
// 9. Each call overwrites the same file, and an empty path means it could not be opened.
QString ServerProcess::writeConfig(int udp) {
    const QString path = m_dir.filePath(QStringLiteral("server-config.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(QStringLiteral("<ServerConfig><ip>127.0.0.1</ip><port>%1</port><zone>TZone</zone>"
                              "<udpIp>127.0.0.1</udpIp><udpPort>%2</udpPort></ServerConfig>")
                   .arg(tcpPort)
                   .arg(udp < 0 ? udpPort : udp)
                   .toUtf8());
    return path;
}

// The process has to end here, while the buffers still exist: m_process is declared before them
// and destroyed after them, and its output handlers append to them.
GameProcess::~GameProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool GameProcess::start(const QString& configPath, const QString& displayName, const QString& program) {
    return launch(program.isEmpty() ? QStringLiteral(KF_BINARY_DIR "/tests/e2e/connection/kf-connection-driver") : program,
                  {QStringLiteral("--config"), configPath, QStringLiteral("--name"), displayName});
}

bool GameProcess::launch(const QString& program, const QStringList& args, int readyMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Connected before the start, so that the first lines are not missed.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    // read as it comes, so that a talkative game never stalls on a full pipe
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_errors += m_process.readAllStandardError(); });
    m_process.start(program, args);
    // waitFor also gives up when the process ends, so a driver that dies during start-up fails
    // here without using up readyMs.
    return m_process.waitForStarted(5000) && !waitFor(QStringLiteral("^ready$"), readyMs).isEmpty();
}

void GameProcess::readLines() {
    m_pending += m_process.readAllStandardOutput();
    // One read may hold several lines or part of one: "ready\nui lob" yields "ready" and keeps "ui
    // lob" for the next read. Decoding whole lines also keeps a multi-byte character from being
    // split.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_lines << QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
}

void GameProcess::send(const QString& command) {
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    m_process.waitForBytesWritten(1000);
}

QStringList GameProcess::matching(const QString& pattern) const {
    const QRegularExpression re(pattern);
    QStringList out;
    for (int i = m_from; i < m_lines.size(); ++i)
        if (re.match(m_lines[i]).hasMatch())
            out << m_lines[i];
    return out;
}

// Lines already printed since the mark count too, so call mark() before the command when an older
// line could match.
QString GameProcess::waitFor(const QString& pattern, int timeoutMs) {
    QString found;
    QTest::qWaitFor(
        [&] {
            const QStringList m = matching(pattern);
            if (!m.isEmpty())
                found = m.first();
            return !found.isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

QHash<QString, QString> GameProcess::status() {
    // Remembers where new lines begin, so that an earlier status line is not taken for the answer;
    // the mark plays no part here.
    const int from = m_lines.size();
    send(QStringLiteral("status"));
    QHash<QString, QString> fields;
    QTest::qWaitFor(
        [&] {
            for (int i = from; i < m_lines.size(); ++i) {
                if (!m_lines[i].startsWith(QLatin1String("status ")))
                    continue;
                for (const QString& part : m_lines[i].mid(7).split(u' ')) {
                    // Splits at the first '=': "status slot=1 me=" gives slot "1" and an empty me.
                    const qsizetype eq = part.indexOf(u'=');
                    fields.insert(part.left(eq), part.mid(eq + 1));
                }
                return true;
            }
            return false;
        },
        5000);
    return fields;
}

QString GameProcess::connect() {
    // Counts the entries so far, so that a reconnect waits for a new one: after one earlier entry
    // it needs a second.
    const int lobbies = int(matching(QStringLiteral("^ui lobbyEntered")).size());
    send(QStringLiteral("connect"));
    if (!QTest::qWaitFor([&] { return matching(QStringLiteral("^ui lobbyEntered")).size() > lobbies; }, 10000))
        return {};
    return status().value(QStringLiteral("me"));
}
