// bench_server: load on one kestrel-server process, loopback only, bounded in time.
//   bench_server [--players N] [--procs K] [--match-ms M] [--idle S]
// 1. N players in N/2 running matches (kestrel-bot processes, pair role), each sending a position
//    60 times a second and gameplay events; prints relay delay p50/p99 of the gameplay events,
//    bytes per second per player each way and the server's CPU use (one core = 100 %).
// 2. S idle sessions logged in and held; prints how many the server held and its memory.

#include "protocol/Commands.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString s = QString::fromLatin1(f.readAll());
    const QStringList parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (parts.size() < 13)
        return 0;
    return double(parts[11].toLongLong() + parts[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString rss(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return "?";
}

int option(const QStringList& args, const QString& name, int fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int players = std::clamp(option(args, "--players", 2000), 2, 20000) / 2 * 2;
    const int procs = std::clamp(option(args, "--procs", 8), 1, 64);
    const int matchMs = std::clamp(option(args, "--match-ms", 8000), 1000, 120000);
    const int idle = std::clamp(option(args, "--idle", 19000), 0, 100000);

    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    std::printf("bench_server: open-file limit %llu\n", (unsigned long long)lim.rlim_cur);

    QProcess server;
    server.setProgram(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"));
    server.setArguments({"--tcp-port", "0", "--udp-port", "0", "--log-level", "warning", "--max-sessions",
                         QString::number(idle + players + 100)});
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_server: the server did not start\n");
        return 1;
    }
    const auto m = QRegularExpression("tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+)")
                       .match(QString::fromUtf8(server.readLine()));
    const QString tcp = m.captured(1), udp = m.captured(2);
    const qint64 pid = server.processId();

    // ---- 1. matches ------------------------------------------------------------------------
    const int perProc = std::max(2, players / procs / 2 * 2);
    std::vector<std::unique_ptr<QProcess>> bots;
    const double cpu0 = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < players / perProc; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot"),
                 {"--tcp-port", tcp, "--udp-port", udp, "--role", "pair", "--count", QString::number(perProc),
                  "--events", "200", "--match-ms", QString::number(matchMs), "--timeout-ms",
                  QString::number(matchMs + 30000)});
        bots.push_back(std::move(p));
    }
    int total = 0, ok = 0;
    long long worstP99 = 0, sumP50 = 0;
    double bytesOut = 0, bytesIn = 0, seconds = 0;
    for (auto& p : bots) {
        p->waitForFinished(matchMs + 40000);
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        auto num = [&](const char* key) {
            const auto mm = QRegularExpression(QString(key) + "=([0-9.]+)").match(out);
            return mm.hasMatch() ? mm.captured(1).toDouble() : 0.0;
        };
        total += int(num("bots"));
        ok += int(num("ok"));
        worstP99 = std::max(worstP99, (long long)num("p99_us"));
        sumP50 += (long long)num("p50_us");
        bytesOut += num("bytes_out");
        bytesIn += num("bytes_in");
        seconds = std::max(seconds, num("seconds"));
        if (!out.contains(QRegularExpression("ok=(\\d+)")) || num("ok") != num("bots"))
            std::printf("bench_server: bot process: %s\n", qPrintable(out));
    }
    const double cpu = cpuSeconds(pid) - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    std::printf("bench_server: players %d (%d finished their script) in %d bot processes, match %d ms\n", total, ok,
                int(bots.size()), matchMs);
    std::printf("bench_server: gameplay relay delay p50 %.3f ms (mean over processes), p99 %.3f ms (worst process)\n",
                double(sumP50) / std::max<size_t>(1, bots.size()) / 1000.0, double(worstP99) / 1000.0);
    std::printf("bench_server: per player %.0f B/s up, %.0f B/s down (whole run incl. set-up)\n",
                bytesOut / std::max(1, total) / std::max(0.001, seconds),
                bytesIn / std::max(1, total) / std::max(0.001, seconds));
    std::printf("bench_server: server CPU %.1f %% of one core over %.1f s\n", 100.0 * cpu / elapsed, elapsed);
    bots.clear();

    // ---- 2. idle sessions ------------------------------------------------------------------
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    sockets.reserve(size_t(idle));
    kf::proto::DataObject login;
    login.putUtf("zn", "GameZone");
    login.putUtf("un", "");
    login.putUtf("pw", "");
    const QByteArray frame = kf::proto::Message{kf::proto::Commands::Login, login}.encodeFrame();
    int connected = 0, answered = 0;
    QElapsedTimer idleClock;
    idleClock.start();
    for (int i = 0; i < idle && idleClock.elapsed() < 60000; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        QObject::connect(s.get(), &QTcpSocket::connected, [&connected, sock = s.get(), &frame] {
            ++connected;
            sock->write(frame);
        });
        QObject::connect(s.get(), &QTcpSocket::readyRead, [&answered, sock = s.get()] {
            sock->readAll();
            ++answered;
        });
        s->connectToHost(QHostAddress::LocalHost, quint16(tcp.toUInt()));
        sockets.push_back(std::move(s));
        if (i % 200 == 199)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    while (answered < int(sockets.size()) && idleClock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // hold them a while: nothing should drop before the idle time-out
    QElapsedTimer hold;
    hold.start();
    while (hold.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    int alive = 0;
    for (const auto& s : sockets)
        alive += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    std::printf("bench_server: idle sessions asked %d, connected %d, logged in %d, held after 3 s %d; server RSS %s\n",
                idle, connected, answered, alive, qPrintable(rss(pid)));
    sockets.clear();

    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
