// bench_db: the database behind kestrel-server, on SQLite and on PostgreSQL.
//   bench_db [--seconds S] [--sessions N] [--players P] [--queries Q] [--only sqlite|postgresql]
// 1. Profile round trips: kestrel-server runs as a child process (its one thread) on the database;
//    this process holds the sessions, each bound to its own social id by a token, and each keeps
//    one round trip in flight: command 5 (a whole profile, a new update number each time) followed
//    by command 0, until answer 2 comes back. Prints round trips per second for one session and
//    for N at once (200 by default) over S seconds each (3 by default).
// 2. Leaderboard: P players (1,000,000 by default) with profiles and a score in the table of the
//    multiplayer wins (many ties); prints the time of the top-ten query that answers command 1
//    (the first, cold, and the median and 99th percentile of Q more, 200 by default).
// Each round-trip figure is taken twice: with the server's default commits (SQLite
// synchronous=NORMAL, PostgreSQL synchronous_commit off: a commit does not wait for the disk) and
// with durableCommits (every commit waits for the disk). PostgreSQL runs as a cluster of its own
// in a temporary folder with its default settings; the disk is this machine's.

#include "PgCluster.h"
#include "WaitUntil.h"
#include "protocol/Commands.h"
#include "protocol/DataArray.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"
#include "server/auth/AccessTokens.h"
#include "server/db/Database.h"
#include "server/db/GameStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataValue;
using kf::proto::Message;

namespace {

const QString kSecret = QStringLiteral("bench secret: only for this run, thirty-two+ characters");

int option(const QStringList& args, const QString& name, int fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

QString socialId(int i) {
    return QStringLiteral("3%1").arg(i, 15, 10, QLatin1Char('0'));
}

QByteArray dbq(const DataObject& command) {
    DataObject p;
    p.putUtf("x", "dbq");
    p.putInt("rid", -1);
    p.putObject("p", command);
    return Message{kf::proto::Commands::Extension, p}.encodeFrame();
}

DataObject checkProfile(const QString& sid, const QString& token) {
    DataObject c;
    c.putByte("sql_cmd", 0);
    c.putUtf("sid", sid);
    c.putUtf("un", "bench");
    c.putUtf("dn", "Bench");
    c.putInt("md", 6);
    c.putUtf("tok", token);
    return c;
}

DataObject saveProfile(const QString& sid, int updateNum) {
    DataObject c;
    c.putByte("sql_cmd", 5);
    c.putUtf("sid", sid);
    c.putUtf("un", "bench");
    c.putUtf("dn", "Bench");
    for (const char* key : {"bm", "tc", "tai", "tmp", "tmw", "tml", "tk", "td"})
        c.putInt(QLatin1String(key), updateNum % 1000);
    c.putUtf("spp", "3,3,2,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    c.putUtf("tbo", "0,1,2");
    c.putUtf("ubo", "0,11,12,23");
    c.putInt("unm", updateNum);
    DataArray md;
    for (int t = 0; t < 6; ++t)
        md.add(DataValue::fromIntArray({t, updateNum, updateNum / 2, updateNum / 2, updateNum, 1}));
    c.putArray("md", md);
    for (int i = 0; i <= 9; ++i)
        c.putInt(QStringLiteral("ach_id_%1").arg(i), i);
    return c;
}

// One player's session: raw frames, one round trip in flight.
struct Session {
    QTcpSocket socket;
    kf::proto::FrameReader reader;
    QString sid;
    QString token;
    int updates = 0;
    int answers = 0; // answers 2 seen
    bool loggedIn = false;

    void readAll() {
        reader.append(socket.readAll());
        QByteArray payload;
        while (reader.next(&payload)) {
            const auto m = Message::decode(payload);
            if (!m)
                continue;
            if (m->command == kf::proto::Commands::Login)
                loggedIn = true;
            else if (m->command == kf::proto::Commands::Extension && m->params.getUtf("x") == "dbr" &&
                     m->params.getObject("p").getInt("id") == 2)
                ++answers;
        }
    }
    void roundTrip() { socket.write(dbq(saveProfile(sid, ++updates)) + dbq(checkProfile(sid, token))); }
};

struct ServerProcess {
    QProcess process;
    quint16 tcp = 0;

    bool start(const QString& dataDir, const QString& database, bool durable) {
        const QString config = dataDir + "/bench.xml";
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("<KestrelServer><tcpPort>0</tcpPort><udpPort>0</udpPort><httpPort>0</httpPort>"
                               "<dataDir>%1</dataDir><database>%2</database><tokenSecret>%3</tokenSecret>"
                               "<tcpRatePerSecond>1000000</tcpRatePerSecond><logLevel>warning</logLevel>"
                               "<durableCommits>%4</durableCommits></KestrelServer>")
                    .arg(dataDir.toHtmlEscaped(), database.toHtmlEscaped(), kSecret,
                         durable ? QStringLiteral("true") : QStringLiteral("false"))
                    .toUtf8());
        f.close();
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"), {"--config", config});
        if (!process.waitForStarted(5000) || !waitUntil([&] { return process.canReadLine(); }, 30000))
            return false;
        const auto m = QRegularExpression("tcp=[0-9.]+:(\\d+)").match(QString::fromUtf8(process.readLine()));
        tcp = quint16(m.captured(1).toUInt());
        return m.hasMatch();
    }
    ~ServerProcess() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

// Round trips per second of `count` sessions at once over `seconds`.
double roundTrips(quint16 port, int count, int firstId, int seconds) {
    const AccessTokens tokens(kSecret.toUtf8(), QStringLiteral("kestrel-field"), 3600);
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<Session>();
        s->sid = socialId(firstId + i);
        s->token = tokens.issue(s->sid, QDateTime::currentMSecsSinceEpoch());
        Session* raw = s.get();
        QObject::connect(&s->socket, &QTcpSocket::readyRead, [raw] { raw->readAll(); });
        s->socket.connectToHost(QHostAddress::LocalHost, port);
        sessions.push_back(std::move(s));
    }
    for (auto& s : sessions) {
        DataObject login;
        login.putUtf("zn", "GameZone");
        login.putUtf("un", "");
        login.putUtf("pw", "");
        if (!s->socket.waitForConnected(5000))
            return -1;
        s->socket.write(Message{kf::proto::Commands::Login, login}.encodeFrame());
    }
    if (!waitUntil(
            [&] {
                return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->loggedIn; });
            },
            30000))
        return -1;
    // bind each session's id, then one round trip each to warm up
    for (auto& s : sessions)
        s->socket.write(dbq(checkProfile(s->sid, s->token)));
    if (!waitUntil(
            [&] {
                return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->answers >= 1; });
            },
            60000))
        return -1;
    for (auto& s : sessions) {
        s->answers = 0;
        s->roundTrip();
    }
    if (!waitUntil(
            [&] {
                return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->answers >= 1; });
            },
            60000))
        return -1;
    // each answer starts the session's next round trip
    for (auto& s : sessions) {
        Session* raw = s.get();
        s->answers = 0;
        QObject::disconnect(&s->socket, &QTcpSocket::readyRead, nullptr, nullptr);
        QObject::connect(&s->socket, &QTcpSocket::readyRead, [raw] {
            const int before = raw->answers;
            raw->readAll();
            for (int i = before; i < raw->answers; ++i)
                raw->roundTrip();
        });
    }
    QElapsedTimer clock;
    clock.start();
    for (auto& s : sessions)
        s->roundTrip();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    long done = 0;
    for (auto& s : sessions)
        done += s->answers;
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    for (auto& s : sessions)
        QObject::disconnect(&s->socket, &QTcpSocket::readyRead, nullptr, nullptr);
    return double(done) / elapsed;
}

// Fills the database with `players` profiles and scores of table 10 (bench data, made on the
// database side in one statement each).
bool fill(Database& db, int players) {
    const bool pg = db.kind() == Database::Kind::Postgres;
    const QString numbers =
        pg ? QStringLiteral("SELECT i FROM generate_series(1, %1) AS g(i)").arg(players)
           : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "SELECT i FROM n")
                 .arg(players);
    const QString id = pg ? QStringLiteral("'4' || lpad(i::text, 15, '0')")
                          : QStringLiteral("'4' || substr('000000000000000' || i, -15, 15)");
    const QStringList statements = {
        QStringLiteral(
            "INSERT INTO profiles (social_id, user_name, display_name, bank_money, total_coins, total_ai,"
            " matches_played, matches_won, matches_lost, total_kills, total_deaths, singleplayerlevels,"
            " tanks_bought, upgrades_bought, update_num, ach_0, ach_1, ach_2, ach_3, ach_4, ach_5, ach_6,"
            " ach_7, ach_8, ach_9, updated_at)"
            " SELECT %1, 'bench', 'P' || i, 0, 0, 0, 0, 0, 0, 0, 0, '0', '0', '0', 1, 0, 0, 0, 0, 0, 0, 0,"
            " 0, 0, 0, i FROM (%2) AS numbers")
            .arg(id, numbers),
        // scores from 0 to 4999: about 200 players share each one
        QStringLiteral("INSERT INTO scores (table_id, social_id, score, updated_at)"
                       " SELECT 10, %1, (%2 * 7919) %% 5000, i FROM (%3) AS numbers")
            .arg(id, pg ? QStringLiteral("i::bigint") : QStringLiteral("i"), numbers)
            .replace("%%", "%"),
    };
    for (const QString& sql : statements) {
        QSqlQuery* q = db.prepared(sql, {});
        if (!db.run(q, "filling the bench data"))
            return false;
    }
    // the planner's statistics, as a running database keeps them
    QSqlQuery analyze(QSqlDatabase::database(QStringLiteral("bench")));
    return analyze.exec(QStringLiteral("ANALYZE"));
}

void leaderboard(Database& db, int players, int queries) {
    QElapsedTimer t;
    t.start();
    if (!fill(db, players)) {
        std::printf("  leaderboard: could not fill the bench data\n");
        return;
    }
    std::printf("  leaderboard: %d players with profiles and scores filled in %.1f s\n", players,
                double(t.elapsed()) / 1000.0);
    GameStore store(db);
    QVector<GameStore::ScoreRow> rows;
    t.restart();
    store.topTen(10, &rows);
    const double cold = double(t.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    for (int i = 0; i < queries; ++i) {
        t.restart();
        store.topTen(10, &rows);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "  leaderboard: top ten of %d players: first %.3f ms, median %.3f ms, p99 %.3f ms over %d queries"
        " (%d rows, best %s with %lld)\n",
        players, cold, times[times.size() / 2], times[size_t(double(times.size()) * 0.99)], queries,
        int(rows.size()), rows.isEmpty() ? "-" : qPrintable(rows.first().socialId),
        rows.isEmpty() ? 0LL : (long long)rows.first().score);
}

void runBackend(const QString& name, const QString& url, const QString& dataDir, const QStringList& args) {
    const int seconds = option(args, "--seconds", 3);
    const int sessions = option(args, "--sessions", 200);
    std::printf("%s (%s)\n", qPrintable(name), qPrintable(url.section(u'?', 0, 0)));
    int firstId = 0;
    for (bool durable : {false, true}) {
        ServerProcess server;
        if (!server.start(dataDir, url, durable)) {
            std::printf("  kestrel-server did not start\n");
            return;
        }
        const char* commits = durable ? "durable commits" : "default commits";
        const double one = roundTrips(server.tcp, 1, firstId, seconds);
        std::printf("  command 5 + command 0 round trips, %s: 1 session: %.0f per second\n", commits, one);
        const double many = roundTrips(server.tcp, sessions, firstId + 1, seconds);
        std::printf("  command 5 + command 0 round trips, %s: %d sessions at once: %.0f per second\n",
                    commits, sessions, many);
        firstId += sessions + 1;
    }
    Database db(QStringLiteral("bench"));
    QString error;
    const auto target = Database::parseUrl(url, dataDir, &error);
    if (!target || !db.open(*target, &error)) {
        std::printf("  cannot open the database: %s\n", qPrintable(error));
        return;
    }
    leaderboard(db, option(args, "--players", 1000000), option(args, "--queries", 200));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int only = args.indexOf("--only");
    const QString which = only >= 0 ? args.value(only + 1) : QString();
    if (which.isEmpty() || which == "sqlite") {
        QTemporaryDir dir;
        runBackend("SQLite", "sqlite:" + dir.filePath("bench.db"), dir.path(), args);
    }
    if (which.isEmpty() || which == "postgresql") {
        PgCluster cluster;
        QString error;
        QTemporaryDir dir;
        if (!PgCluster::available() || !cluster.start(&error, true) ||
            !cluster.createDatabase("bench", &error)) {
            std::printf("PostgreSQL: not run (%s)\n", qPrintable(error.isEmpty() ? "not installed" : error));
        } else {
            runBackend("PostgreSQL 15", cluster.url("bench"), dir.path(), args);
        }
    }
    return 0;
}
