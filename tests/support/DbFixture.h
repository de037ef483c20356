#pragma once

// The real server in this process on ports picked at run time, with its database commands on a
// new database for every test: an SQLite file in a temporary folder, or a database of a
// PostgreSQL cluster made for the test run. Clients are real multiplayer clients.

#include "PgCluster.h"
#include "WaitUntil.h"
#include "engine/net/ServerClient.h"
#include "protocol/DataObject.h"
#include "server/GameServer.h"
#include "server/OnlineServices.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class Backend { Sqlite, Postgres };

// One logged-in player: a real client whose extension responses and user-variable updates are kept.
class DbSession {
public:
    explicit DbSession(const kf::ClientConfig& config, bool udp = false, bool lobby = true);
    bool ready() const { return m_ready; }
    kf::ServerClient& client() { return *m_client; }
    QString name() const { return m_client->mySelf().name; }

    void send(const kf::proto::DataObject& command);
    // The next answer with this id not taken before (waits a bounded time).
    std::optional<kf::proto::DataObject> answer(int id, int timeoutMs = 5000);
    // Whether an answer with this id has arrived and not been taken (no wait).
    bool hasAnswer(int id) const;
    // Waits until every command sent so far has been handled: a leaderboard request is sent and
    // its answer awaited (the server handles a session's requests in order).
    bool sync();
    int answersSeen() const { return int(m_answers.size()); }
    // The latest "uo" of a user as this client saw it.
    kf::proto::DataObject userObject(int userId) const;
    int userVarUpdates() const { return m_userVarUpdates; }

private:
    std::unique_ptr<kf::ServerClient> m_client;
    std::vector<kf::proto::DataObject> m_answers;
    std::vector<bool> m_taken;
    int m_userVarUpdates = 0;
    bool m_ready = false;
};

class DbFixture {
public:
    explicit DbFixture(Backend backend);
    ~DbFixture();

    Backend backend() const { return m_backend; }
    // Once per test run, from initTestCase: the PostgreSQL cluster (nothing for SQLite), and the
    // capture of the server's trace lines. False with a reason.
    bool prepare(QString* error);
    // A server with a new, empty database.
    bool start(QString* error);
    void stop();

    kf::ClientConfig clientConfig() const;
    std::unique_ptr<DbSession> session(bool udp = false, bool lobby = true) const;
    // A session whose social id is bound by command 0 with a good token (answer 2 awaited).
    std::unique_ptr<DbSession> boundSession(const QString& socialId,
                                            const QString& displayName = QStringLiteral("Tester"));

    QString token(const QString& socialId, qint64 issuedAtMs = -1, int lifetimeSeconds = 3600) const;
    ServerSettings settings;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<OnlineServices> services;
    qint64 wallMs = 1'800'000'000'000; // the database clock, moved by the tests
    // The server's trace lines since start().
    QStringList logLines() const;
    bool logged(const QString& text) const;
    // A database of this backend for direct use in other threads (the same data as the server's).
    QString databaseUrl() const { return m_url; }

private:
    Backend m_backend;
    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_url;
    int m_databases = 0;
    bool m_capturing = false;
};

// Command builders: a command with its code and the usual fields.
namespace commands {
kf::proto::DataObject checkProfile(const QString& sid, const QString& token,
                                   const QString& displayName = QStringLiteral("Tester"));
// A whole profile record of command 5; `matches` is one six-int array per match type.
kf::proto::DataObject
saveProfile(const QString& sid, qint32 updateNum, const QString& displayName = QStringLiteral("Tester"),
            const QVector<QVector<qint32>>& matches = {{0, 3, 2, 1, 7, 4}, {5, 1, 1, 0, 3, 0}});
kf::proto::DataObject score(int table, qint32 value, const QString& sid);
kf::proto::DataObject leaderboard(const QString& order);
kf::proto::DataObject friendsCommand(int code, const QString& pid, const QStringList& fids);
kf::proto::DataObject feedback(const QString& sender, const QString& text);
} // namespace commands
