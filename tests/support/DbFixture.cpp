/*
 * Sets up a complete server with its online services on an empty database and gives the tests
 * clients that are logged in to it. prepare comes first and hooks the log; start then makes a new
 * directory, database, server and services, and stop takes them down again. A DbSession sends
 * commands as dbq requests and collects the dbr answers, which answer hands out once each by their
 * id. The functions in commands build those requests. The captured log lines are shared by the
 * whole process and guarded by one mutex.
 */
#include "DbFixture.h"

#include "protocol/DataArray.h"
#include "server/ServerLog.h"
#include "server/auth/AccessTokens.h"

#include <QDir>
#include <QMutex>
#include <QtTest>

using kf::NetEvent;
using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {

QMutex s_logMutex;
QStringList s_log;
QtMessageHandler s_previous = nullptr;

// Keeps the messages of the kf.server category for the tests and out of the normal output; the
// others go on to the handler that was there before. Messages can come from several threads, hence
// the lock.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArrayView(context.category) == "kf.server") {
        QMutexLocker lock(&s_logMutex);
        s_log << message;
        return;
    }
    if (s_previous)
        s_previous(type, context, message);
}

} // namespace

// Blocks until the client is set up or a step has failed. Each step has 5 seconds, so with UDP and
// lobby it can take up to 20. A failure shows only in ready(), which callers must check.
DbSession::DbSession(const kf::ClientConfig& config, bool udp, bool lobby)
    : m_client(std::make_unique<kf::ServerClient>()) {
    m_client->setConfig(config);
    bool connected = false, loggedIn = false, udpUp = false, joined = false;
    m_client->addEventListener(NetEvent::CONNECTION,
                               [&](kf::Event& e) { connected = static_cast<NetEvent&>(e).success; });
    m_client->addEventListener(NetEvent::LOGIN, [&](kf::Event&) { loggedIn = true; });
    m_client->addEventListener(NetEvent::UDP_INIT,
                               [&](kf::Event& e) { udpUp = static_cast<NetEvent&>(e).success; });
    m_client->addEventListener(NetEvent::ROOM_JOIN, [&](kf::Event&) { joined = true; });
    m_client->addEventListener(NetEvent::EXTENSION_RESPONSE, [this](kf::Event& e) {
        auto& n = static_cast<NetEvent&>(e);
        if (n.command == QLatin1String("dbr")) {
            m_answers.push_back(n.params);
            // The two lists run in parallel: the mark at an index belongs to the answer at the
            // same index.
            m_taken.push_back(false);
        }
    });
    m_client->addEventListener(NetEvent::USER_VARIABLES_UPDATE, [this](kf::Event&) { ++m_userVarUpdates; });
    // A lambda, so that a failed step can return early while the listeners are still removed
    // below.
    auto steps = [&] {
        m_client->connectToServer();
        if (!waitUntil([&] { return connected; }, 5000))
            return false;
        m_client->login(QStringLiteral("GameZone"));
        if (!waitUntil([&] { return loggedIn; }, 5000))
            return false;
        if (udp) {
            m_client->initUdp();
            if (!waitUntil([&] { return udpUp; }, 5000))
                return false;
        }
        if (lobby) {
            m_client->joinRoom(QStringLiteral("lobby"));
            if (!waitUntil([&] { return joined; }, 5000))
                return false;
        }
        return true;
    };
    const bool ok = steps();
    // the set-up listeners point into this constructor's frame
    for (const QString& type :
         {NetEvent::CONNECTION, NetEvent::LOGIN, NetEvent::UDP_INIT, NetEvent::ROOM_JOIN})
        m_client->removeEventListeners(type);
    if (!ok)
        return;
    m_ready = true;
}

void DbSession::send(const DataObject& command) {
    m_client->sendZoneExtensionRequest(QStringLiteral("dbq"), command);
}

// Looks from the oldest answer on, so two with the same id come out in the order they arrived. A
// found one is marked as taken and not returned again; when the time runs out the result is empty.
std::optional<DataObject> DbSession::answer(int id, int timeoutMs) {
    std::optional<DataObject> found;
    (void)waitUntil(
        [&] {
            for (size_t i = 0; i < m_answers.size(); ++i)
                if (!m_taken[i] && m_answers[i].getInt(QStringLiteral("id"), -1) == id) {
                    found = m_answers[i];
                    m_taken[i] = true;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// Neither waits nor takes the answer, so a later call of answer can still fetch it.
bool DbSession::hasAnswer(int id) const {
    for (size_t i = 0; i < m_answers.size(); ++i)
        if (!m_taken[i] && m_answers[i].getInt(QStringLiteral("id"), -1) == id)
            return true;
    return false;
}

// Asks for something harmless and waits for its answer. An answer with id 1 that was not taken
// earlier would end the wait at once, so fetch such answers first.
bool DbSession::sync() {
    send(commands::leaderboard(QStringLiteral("mw")));
    return answer(1).has_value();
}

DataObject DbSession::userObject(int userId) const {
    return m_client->userById(userId).variables.getObject(QStringLiteral("uo"));
}

DbFixture::DbFixture(Backend backend) : m_backend(backend) {
    // Port 0 lets the system choose free ports; clientConfig asks the running server which ones it
    // got.
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.httpPort = 0;
    settings.logLevel = QStringLiteral("info");
    // High enough that a test sending many commands is not slowed by the rate limit.
    settings.tcpRatePerSecond = 100000;
    settings.tokenSecret = QStringLiteral("a test secret of more than thirty-two characters");
}

DbFixture::~DbFixture() {
    // Before the handler goes back, so that messages from shutting down are still captured.
    stop();
    if (m_capturing)
        qInstallMessageHandler(s_previous);
}

bool DbFixture::prepare(QString* error) {
    // after the test runner has put in its own handler
    s_previous = qInstallMessageHandler(capture);
    m_capturing = true;
    if (m_backend == Backend::Sqlite)
        return true;
    m_cluster = std::make_unique<PgCluster>();
    return m_cluster->start(error);
}

bool DbFixture::start(QString* error) {
    // start may be called again for a clean run. The directory, the database and the log all begin
    // empty; settings changed by the test are kept, except dataDir and database.
    stop();
    {
        // The lock ends with this block. capture takes the same mutex, so a server that logs while
        // starting would otherwise hang.
        QMutexLocker lock(&s_logMutex);
        s_log.clear();
    }
    m_dir = std::make_unique<QTemporaryDir>();
    settings.dataDir = m_dir->path();
    if (m_backend == Backend::Sqlite) {
        m_url = QStringLiteral("sqlite:") + m_dir->filePath(QStringLiteral("test.db"));
    } else {
        // The number goes up with each start, as test_1, then test_2, so a restart never meets the
        // data of the run before.
        const QString name = QStringLiteral("test_%1").arg(++m_databases);
        if (!m_cluster->createDatabase(name, error))
            return false;
        m_url = m_cluster->url(name);
    }
    settings.database = m_url;
    setServerLogLevel(settings.logLevel);
    server = std::make_unique<GameServer>(settings);
    // The services ask for the time through this function, so a test moves their clock by changing
    // wallMs. It holds a pointer to the fixture, which must outlive them.
    services = std::make_unique<OnlineServices>(settings, [this] { return wallMs; });
    if (!services->open(error) || !server->start(error))
        return false;
    services->attach(server->zone());
    return services->listenHttp(error);
}

// The services go first because they are attached to the server's zone. The directory goes last
// because the SQLite file lies in it.
void DbFixture::stop() {
    services.reset();
    server.reset();
    m_dir.reset();
}

// Needs a running server, as the ports are read from it.
kf::ClientConfig DbFixture::clientConfig() const {
    kf::ClientConfig c;
    c.ip = QStringLiteral("127.0.0.1");
    c.port = server->tcpPort();
    c.udpIp = QStringLiteral("127.0.0.1");
    c.udpPort = server->udpPort();
    return c;
}

std::unique_ptr<DbSession> DbFixture::session(bool udp, bool lobby) const {
    return std::make_unique<DbSession>(clientConfig(), udp, lobby);
}

std::unique_ptr<DbSession> DbFixture::boundSession(const QString& socialId, const QString& displayName) {
    auto s = session();
    if (!s->ready())
        return s;
    s->send(commands::checkProfile(socialId, token(socialId), displayName));
    // The answer to checkProfile has id 2 although the command is sent with code 0: answer ids are
    // not command codes. It is taken here, so a test will not find it later.
    s->answer(2);
    return s;
}

QString DbFixture::token(const QString& socialId, qint64 issuedAtMs, int lifetimeSeconds) const {
    // A negative time stands for now on the fixture's clock; 0 is a real time and is used as it
    // is.
    return services->tokens().issue(socialId, issuedAtMs < 0 ? wallMs : issuedAtMs, lifetimeSeconds);
}

QStringList DbFixture::logLines() const {
    QMutexLocker lock(&s_logMutex);
    return s_log;
}

bool DbFixture::logged(const QString& text) const {
    // Searches a copy, so the lock is not held meanwhile.
    for (const QString& line : logLines())
        if (line.contains(text))
            return true;
    return false;
}

namespace commands {

DataObject base(int code) {
    DataObject p;
    p.putByte(QStringLiteral("sql_cmd"), quint8(code));
    return p;
}

DataObject checkProfile(const QString& sid, const QString& token, const QString& displayName) {
    DataObject p = base(0);
    p.putUtf("sid", sid);
    p.putUtf("un", "Guest#1");
    p.putUtf("dn", displayName);
    p.putInt("md", 6);
    // Only a null token leaves the field out; an empty one is sent.
    if (!token.isNull())
        p.putUtf("tok", token);
    return p;
}

DataObject saveProfile(const QString& sid, qint32 updateNum, const QString& displayName,
                       const QVector<QVector<qint32>>& matches) {
    DataObject p = base(5);
    p.putUtf("sid", sid);
    p.putUtf("un", "Guest#1");
    p.putUtf("dn", displayName);
    p.putInt("bm", 7);
    p.putInt("tc", 2150);
    p.putInt("tai", 12);
    p.putInt("tmp", 4);
    p.putInt("tmw", 3);
    p.putInt("tml", 1);
    p.putInt("tk", 10);
    p.putInt("td", 4);
    p.putUtf("spp", "3,2,1,0");
    p.putUtf("tbo", "0,2");
    p.putUtf("ubo", "0,11,23");
    p.putInt("unm", updateNum);
    // Each match becomes one array of numbers inside md. With no matches md is still sent, but
    // empty.
    DataArray md;
    for (const QVector<qint32>& m : matches)
        md.add(DataValue::fromIntArray(m));
    p.putArray("md", md);
    // Fills ach_id_0 to ach_id_9 with 10 to 19.
    for (int i = 0; i <= 9; ++i)
        p.putInt(QStringLiteral("ach_id_%1").arg(i), 10 + i);
    return p;
}

DataObject score(int table, qint32 value, const QString& sid) {
    DataObject p = base(8);
    p.putByte("tableid", quint8(table));
    p.putInt("score", value);
    p.putUtf("sid", sid);
    return p;
}

DataObject leaderboard(const QString& order) {
    DataObject p = base(1);
    p.putUtf("elo", order);
    return p;
}

// Serves several commands that differ only in their code. An empty pid is left out, while fids is
// sent even when it is empty.
DataObject friendsCommand(int code, const QString& pid, const QStringList& fids) {
    DataObject p = base(code);
    if (!pid.isEmpty())
        p.putUtf("pid", pid);
    p.putUtfArray("fids", fids);
    return p;
}

DataObject feedback(const QString& sender, const QString& text) {
    DataObject p = base(7);
    p.putUtf("sid", sender);
    p.putUtf("feed", text);
    return p;
}

} // namespace commands
