// bench_soak: the real kestrel-server under players in back-to-back matches for minutes, to show
// whether its memory and descriptors stay flat and how the delay's tail moves over time.
//   bench_soak [--players N] [--minutes T] [--procs K] [--match-s M] [--events-per-s E] [--report-s R]
// N players (500) in pairs in K kestrel-bot processes (10) play matches of M seconds (30) with E
// gameplay events a second each (4), go back to the lobby, challenge again and play the next,
// for T minutes (10). Every R seconds (30) one line: the server's resident memory and open
// descriptors, the matches played so far, players failed, and the bot-to-bot delay of gameplay
// events over the last interval (p50 and p99 of the median process, p99 of the worst). At the
// end: the memory after the warm-up (the first report after a minute), at the last report and at
// its peak, and whether every player played through.

#include "BenchSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A field of /proc/PID/status in KiB (VmRSS, VmHWM).
qint64 statusKb(qint64 pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// The last running report of one bot process.
struct BotReport {
    int playerMatches = 0, failed = 0;
    qint64 events = 0, p50 = -1, p99 = -1;
};

BotReport lastReport(const QString& output) {
    static const QRegularExpression re(
        "kestrel-bot: report t_ms=\\d+ player_matches=(\\d+) failed=(\\d+) events=(\\d+) p50_us=(-?\\d+) p99_us=(-?\\d+)");
    BotReport r;
    for (auto it = re.globalMatch(output); it.hasNext();) {
        const auto m = it.next();
        r = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toLongLong(), m.captured(4).toLongLong(),
             m.captured(5).toLongLong()};
    }
    return r;
}

double median(std::vector<qint64> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int players = std::clamp(bench::option(args, "--players", 500), 2, 20000) / 2 * 2;
    const int minutes = std::clamp(bench::option(args, "--minutes", 10), 1, 600);
    const int procs = std::clamp(bench::option(args, "--procs", 10), 1, 64);
    const int matchS = std::clamp(bench::option(args, "--match-s", 30), 1, 600);
    const int eventsPerS = std::clamp(bench::option(args, "--events-per-s", 4), 0, 60);
    const int reportS = std::clamp(bench::option(args, "--report-s", 30), 1, 3600);
    const int events = std::min(255, eventsPerS * matchS);
    bench::raiseFileLimit(rlim_t(players) + 256);

    // the real server, in its own process
    QProcess server;
    QTemporaryDir serverData;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"),
                 {"--tcp-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir", serverData.path(),
                  "--log-level", "warning", "--max-sessions", QString::number(players + 100)});
    QString tcp, udp;
    bench::runUntil(
        [&] {
            const auto m = QRegularExpression("listening tcp=[^:]+:(\\d+) udp=[^:]+:(\\d+)")
                               .match(QString::fromLocal8Bit(server.readAllStandardOutput()));
            if (m.hasMatch()) {
                tcp = m.captured(1);
                udp = m.captured(2);
            }
            return !tcp.isEmpty() || server.state() == QProcess::NotRunning;
        },
        10000);
    if (tcp.isEmpty()) {
        std::fprintf(stderr, "bench_soak: kestrel-server did not start\n");
        return 1;
    }
    const qint64 serverPid = server.processId();

    const int processCount = std::min(procs, players / 2);
    const QString scratch = QStringLiteral("/tmp/bench_soak-%1").arg(QCoreApplication::applicationPid());
    std::vector<bench::Child> bots;
    for (int i = 0; i < processCount; ++i)
        bots.push_back(bench::spawn(
            QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot"),
            {"--tcp-port", tcp, "--udp-port", udp, "--role", "pair", "--count",
             QString::number(bench::playersOf(players, processCount, i)), "--events", QString::number(events),
             "--match-ms", QString::number(matchS * 1000), "--until-ms", QString::number(minutes * 60000),
             "--report-ms", QString::number(reportS * 1000), "--timeout-ms", QString::number(minutes * 60000 + 120000)},
            scratch + QStringLiteral("-bot%1.txt").arg(i)));
    std::printf("bench_soak: %d players in %d processes, matches of %d s with %d events each, back to back for %d "
                "min; kestrel-server pid %lld\n",
                players, processCount, matchS, events, minutes, (long long)serverPid);
    std::printf("bench_soak: %6s %9s %9s %5s %8s %6s %10s %10s %10s\n", "t_s", "rss_MB", "peak_MB", "fds", "matches",
                "failed", "p50_ms", "p99_ms", "worst_p99");
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    qint64 warmRss = -1, warmAt = 0, lastRss = -1, peakRss = 0;
    int firstFds = -1, lastFds = -1;
    const auto report = [&] {
        const qint64 rss = statusKb(serverPid, "VmRSS:"), peak = statusKb(serverPid, "VmHWM:");
        const int fds = openDescriptors(serverPid);
        int playerMatches = 0, failed = 0;
        std::vector<qint64> p50s, p99s;
        for (const bench::Child& c : bots) {
            const BotReport r = lastReport(c.read());
            playerMatches += r.playerMatches;
            failed += r.failed;
            if (r.events > 0) {
                p50s.push_back(r.p50);
                p99s.push_back(r.p99);
            }
        }
        const qint64 t = clock.elapsed() / 1000;
        std::printf("bench_soak: %6lld %9.1f %9.1f %5d %8d %6d %10.3f %10.3f %10.3f\n", (long long)t,
                    double(rss) / 1024.0, double(peak) / 1024.0, fds, playerMatches / 2, failed,
                    median(p50s) / 1000.0, median(p99s) / 1000.0,
                    p99s.empty() ? -1.0 : double(*std::max_element(p99s.begin(), p99s.end())) / 1000.0);
        std::fflush(stdout);
        if (warmRss < 0 && t >= 60) {
            warmRss = rss;
            warmAt = t;
            firstFds = fds;
        }
        lastRss = rss;
        lastFds = fds;
        peakRss = std::max(peakRss, peak);
    };
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, report);
    reporter.start(reportS * 1000);
    bench::runUntil([&] { return std::none_of(bots.begin(), bots.end(), [](const bench::Child& c) { return c.running(); }); },
                    minutes * 60000 + 150000);
    reporter.stop();
    report();

    int asked = 0, ok = 0;
    for (const bench::Child& c : bots) {
        c.stop();
        const QString out = c.read();
        const auto m = QRegularExpression("kestrel-bot: bots=(\\d+) ok=(\\d+)").match(out);
        asked += m.hasMatch() ? m.captured(1).toInt() : 0;
        ok += m.hasMatch() ? m.captured(2).toInt() : 0;
        if (!m.hasMatch() || m.captured(1) != m.captured(2)) {
            const QStringList lines = out.trimmed().split('\n');
            std::printf("bench_soak: bot process: %s\n", qPrintable(lines.isEmpty() ? QString() : lines.last()));
        }
        QFile::remove(c.output);
    }
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    std::printf("bench_soak: server memory %.1f MB after the warm-up (at %lld s), %.1f MB at the end, peak %.1f MB: "
                "%+.2f MB a minute; descriptors %d then %d\n",
                double(warmRss) / 1024.0, (long long)warmAt, double(lastRss) / 1024.0, double(peakRss) / 1024.0,
                warmRss < 0 ? 0.0 : double(lastRss - warmRss) / 1024.0 / std::max(1.0, double(clock.elapsed() / 1000 - warmAt) / 60.0),
                firstFds, lastFds);
    const bool all = asked == players && ok == players;
    std::printf("bench_soak: players %d asked, %d reported, %d played through%s\n", players, asked, ok,
                all ? "" : " -- NOT ALL PLAYERS PLAYED THROUGH");
    return all ? 0 : 1;
}
