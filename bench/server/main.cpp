// bench_server: load on one kestrel-server core, loopback only, bounded in count and time.
//   bench_server [--players N] [--procs K] [--ramp-ms R] [--match-ms M] [--events-per-s E] [--idle S]
//                [--idle-procs J] [--idle-lobby L]
// The server runs in this process, on its one thread; everything else runs in child processes so
// that the figures are the server's:
// 1. N players in N/2 running matches (K kestrel-bot processes, pair role, started over R ms), each sending a position
//    60 times a second and E gameplay events a second (4 by default). Prints requests per second, the relay delay measured
//    at the server (request taken off the UDP channel to the flush that sends its answer) and bot
//    to bot (gameplay events), the server's CPU use (one core = 100 %) and bytes per second per
//    player each way, over the steady part of the matches.
// 2. S idle sessions logged in and held (L of them in the lobby, 5,000 by default), opened by J
//    child processes of this program; prints how many the server held, its CPU use while holding
//    them and its memory.
// Child mode (used by 2.): bench_server --idle-client PORT COUNT HOLD_MS IN_LOBBY

#include "protocol/Commands.h"
#include "protocol/Message.h"
#include "server/GameServer.h"
#include "server/ServerLog.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using bench::Child;
using bench::option;
using bench::raiseFileLimit;
using bench::runUntil;
using bench::spawn;

namespace {

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// the part of the CPU time spent in the kernel (socket calls, loopback delivery)
double systemSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_stime);
}

QString rss() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return "?";
}

double percentile(std::vector<quint32>& v, double p) {
    if (v.empty())
        return 0;
    const size_t k = size_t(p * double(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + qsizetype(k), v.end());
    return double(v[k]);
}

int idleClient(quint16 port, int count, int holdMs, int inLobby) {
    raiseFileLimit(rlim_t(count) + 64);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    sockets.reserve(size_t(count));
    kf::proto::DataObject login;
    login.putUtf("zn", "GameZone");
    login.putUtf("un", "");
    login.putUtf("pw", "");
    const QByteArray loginFrame = kf::proto::Message{kf::proto::Commands::Login, login}.encodeFrame();
    kf::proto::DataObject join;
    join.putUtf("rn", "lobby");
    const QByteArray lobbyFrame = loginFrame + kf::proto::Message{kf::proto::Commands::Join, join}.encodeFrame();
    int connected = 0, answered = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count && clock.elapsed() < 60000; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        QObject::connect(s.get(), &QTcpSocket::connected,
                         [&connected, sock = s.get(), &frame = i < inLobby ? lobbyFrame : loginFrame] {
                             ++connected;
                             sock->write(frame);
                         });
        QObject::connect(s.get(), &QTcpSocket::readyRead, [&answered, sock = s.get(), first = true]() mutable {
            sock->readAll();
            answered += first ? 1 : 0;
            first = false;
        });
        s->connectToHost(QHostAddress::LocalHost, port);
        sockets.push_back(std::move(s));
        if (i % 200 == 199)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // keep-alive as the game sends it, or the server drops the sessions after its idle time
    const QByteArray ping = kf::proto::Message{kf::proto::Commands::Ping, {}}.encodeFrame();
    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        for (const auto& s : sockets)
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write(ping);
    });
    keepAlive.start(5000);
    runUntil([&] { return answered >= int(sockets.size()); }, 20000);
    std::printf("idle-client: connected=%d answered=%d\n", connected, answered);
    std::fflush(stdout);
    // how many are still open, once a second, until the bench stops this process (or holdMs)
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        int alive = 0;
        for (const auto& s : sockets)
            alive += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        std::printf("idle-client: held=%d\n", alive);
        std::fflush(stdout);
    });
    report.start(1000);
    runUntil([] { return false; }, holdMs);
    return 0;
}

// What one small datagram costs the kernel of this machine on loopback, in CPU time of the thread
// that sends or receives it (a loopback send also delivers the datagram to its socket). Measured
// with plain sockets, so that it is the floor under any server's figures here.
struct LoopbackCost {
    double sendUs = 0, receiveUs = 0;
};

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

LoopbackCost measureLoopback(int datagrams, int bytes) {
    constexpr int kSockets = 64;
    std::vector<int> sockets;
    std::vector<sockaddr_in> addresses;
    for (int i = 0; i < kSockets; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        const int big = 4 << 20;
        if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big) != 0 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        sockets.push_back(fd);
        addresses.push_back(a);
    }
    const int out = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    LoopbackCost cost;
    if (out >= 0 && !sockets.empty()) {
        const std::vector<char> payload(size_t(std::clamp(bytes, 1, 1400)), 'k');
        int sent = 0, received = 0;
        const double t0 = threadCpuUs();
        for (int i = 0; i < datagrams; ++i) {
            const sockaddr_in& to = addresses[size_t(i) % addresses.size()];
            sent += ::sendto(out, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
        }
        const double t1 = threadCpuUs();
        char buf[2048];
        for (int fd : sockets)
            while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0)
                ++received;
        const double t2 = threadCpuUs();
        cost = {(t1 - t0) / std::max(1, sent), (t2 - t1) / std::max(1, received)};
    }
    if (out >= 0)
        ::close(out);
    for (int fd : sockets)
        ::close(fd);
    return cost;
}

// Counters read every 250 ms; the steady figures are sums of differences of neighbouring samples.
struct Sample {
    double ms = 0, cpu = 0, system = 0;
    double messages = 0, bytesUp = 0, bytesDown = 0, datagramsUp = 0, datagramsDown = 0, services = 0, flushes = 0;

    Sample& operator+=(const Sample& o) {
        double* a = &ms;
        const double* b = &o.ms;
        for (size_t i = 0; i < sizeof(Sample) / sizeof(double); ++i)
            a[i] += b[i];
        return *this;
    }
    Sample operator-(const Sample& o) const {
        Sample d = *this;
        double* a = &d.ms;
        const double* b = &o.ms;
        for (size_t i = 0; i < sizeof(Sample) / sizeof(double); ++i)
            a[i] -= b[i];
        return d;
    }
    double rate() const { return messages / std::max(1.0, ms); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == "--idle-client")
        return idleClient(quint16(args[2].toUInt()), std::clamp(args[3].toInt(), 1, 30000),
                          std::clamp(args[4].toInt(), 0, 600000), std::max(0, args[5].toInt()));

    const int players = std::clamp(option(args, "--players", 2000), 2, 20000) / 2 * 2;
    const int procs = std::clamp(option(args, "--procs", 40), 1, 64);
    const int rampMs = std::clamp(option(args, "--ramp-ms", 3000), 0, 60000);
    const int matchMs = std::clamp(option(args, "--match-ms", 8000), 1000, 120000);
    int idle = std::clamp(option(args, "--idle", 20000), 0, 100000);
    const int idleProcs = std::clamp(option(args, "--idle-procs", 4), 1, 64);
    // How many of the idle sessions also stand in the lobby, where every entry is announced to
    // everyone there: n entries cost n(n-1)/2 announcements, 50 million for 10,000.
    const int idleLobby = std::clamp(option(args, "--idle-lobby", 5000), 0, 100000);
    // gameplay events per player and second: shots, hits and pick-ups come a few times a second
    const int eventsPerSecond = std::clamp(option(args, "--events-per-s", 4), 0, 60);
    const int events = std::min(255, int(qint64(eventsPerSecond) * matchMs / 1000));

    const rlim_t files = raiseFileLimit(rlim_t(idle + players) + 256);
    std::printf("bench_server: open-file limit %llu\n", (unsigned long long)files);
    // the server process needs descriptors of its own besides one per session
    if (rlim_t(idle) + 100 > files) {
        idle = int(files) - 100;
        std::printf("bench_server: idle sessions capped to %d by the open-file limit\n", idle);
    }

    setServerLogLevel("warning");
    ServerSettings settings;
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.maxSessions = idle + players + 100;
    settings.maxLobbyUsers = idle + players + 100;
    GameServer server(settings);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
        return 1;
    }
    const QString tcp = QString::number(server.tcpPort()), udp = QString::number(server.udpPort());
    const LoopbackCost loopback = measureLoopback(20000, 180);
    std::printf("bench_server: this machine's loopback: %.2f us to send a datagram of 180 bytes, %.2f us to receive "
                "one (CPU of the calling thread)\n",
                loopback.sendUs, loopback.receiveUs);
    std::vector<quint32> relay;
    relay.reserve(size_t(players) * size_t(matchMs) / 1000 * 70);
    server.setRelayTimeSink(&relay);

    // ---- 1. matches ------------------------------------------------------------------------
    // the players in pairs over the processes, every one of them
    const int processCount = std::min(procs, players / 2);
    const auto playersOf = [&](int i) { return bench::playersOf(players, processCount, i); };
    const QString scratch = QStringLiteral("/tmp/bench_server-%1").arg(QCoreApplication::applicationPid());
    std::vector<Child> bots;
    QElapsedTimer wall;
    wall.start();
    // The processes start spread over the ramp: this measures running matches, not a storm of
    // lobby entries from every player logging in at once.
    bots.reserve(size_t(processCount));
    for (int i = 0; i < processCount; ++i)
        QTimer::singleShot(rampMs * i / processCount, [&, i] {
            const QStringList botArguments = {"--tcp-port", tcp, "--udp-port", udp, "--role", "pair", "--count",
                                              QString::number(playersOf(i)), "--events", QString::number(events),
                                              "--match-ms", QString::number(matchMs), "--timeout-ms",
                                              QString::number(matchMs + 30000)};
            bots.push_back(spawn(QStringLiteral(KF_BINARY_DIR "/tools/bot/kestrel-bot"), botArguments,
                                 scratch + QStringLiteral("-bot%1.txt").arg(i)));
        });
    std::printf("bench_server: %d players in %d bot processes of %d or %d started over a ramp of %d ms\n", players,
                processCount, playersOf(processCount - 1), playersOf(0), rampMs);
    std::vector<Sample> samples;
    const auto sample = [&] {
        const auto& st = server.stats();
        const auto& udp = server.udpHost();
        samples.push_back({double(wall.elapsed()), cpuSeconds(), systemSeconds(),
                           double(st.tcpMessagesIn + st.udpMessagesIn), double(st.tcpBytesIn + udp.bytesReceived()),
                           double(st.tcpBytesOut + udp.bytesSent()), double(udp.datagramsReceived()),
                           double(udp.datagramsSent()), double(udp.serviceCount()), double(udp.flushCount())});
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sample();
    sampler.start(250);
    runUntil(
        [&] {
            return int(bots.size()) == processCount &&
                   std::none_of(bots.begin(), bots.end(), [](const Child& c) { return c.running(); });
        },
        rampMs + matchMs + 45000);
    sampler.stop();
    sample();
    server.setRelayTimeSink(nullptr);

    int total = 0, ok = 0;
    long long sumP50 = 0;
    std::vector<quint32> processP99; // microseconds
    for (const Child& c : bots) {
        c.stop();
        const QString out = c.read().trimmed();
        QFile::remove(c.output);
        auto num = [&](const char* key) {
            const auto mm = QRegularExpression(QString(key) + "=([0-9.]+)").match(out);
            return mm.hasMatch() ? mm.captured(1).toDouble() : 0.0;
        };
        total += int(num("bots"));
        ok += int(num("ok"));
        processP99.push_back(quint32(std::min(num("p99_us"), 4e9)));
        sumP50 += (long long)num("p50_us");
        if (!out.contains(QRegularExpression("ok=(\\d+)")) || num("ok") != num("bots"))
            std::printf("bench_server: bot process: %s\n", qPrintable(out));
    }
    // The steady part: the intervals whose request rate is at least 85 % of the typical rate of the
    // busy part (the upper quartile of all intervals), which leaves out the ramp and the ends.
    std::vector<Sample> intervals;
    for (size_t i = 1; i < samples.size(); ++i)
        intervals.push_back(samples[i] - samples[i - 1]);
    std::vector<double> rates;
    for (const Sample& d : intervals)
        rates.push_back(d.rate());
    std::sort(rates.begin(), rates.end());
    const double typical = rates.empty() ? 0 : rates[rates.size() * 3 / 4];
    Sample steady;
    for (const Sample& d : intervals)
        if (d.rate() >= 0.85 * typical)
            steady += d;
    const double steadyS = std::max(0.001, steady.ms / 1000.0);
    const double perS = 1.0 / steadyS;
    const double allCpu = samples.back().cpu - samples.front().cpu;
    std::printf("bench_server: players %d (%d finished their script) in %d bot processes, match %d ms\n", total, ok,
                int(bots.size()), matchMs);
    // the figures below are of the players that ran: say so when that is not all that were asked
    const bool allRan = total == players && ok == players && int(bots.size()) == processCount;
    if (!allRan)
        std::printf("bench_server: NOT ALL PLAYERS RAN: asked %d, reported %d, finished %d, processes %d of %d\n",
                    players, total, ok, int(bots.size()), processCount);
    std::printf("bench_server: steady %.1f s: %.0f requests/s, server CPU %.1f %% of one core (%.1f %% of it in the "
                "kernel; %.1f %% over the whole %.1f s incl. set-up)\n",
                steadyS, steady.messages * perS, 100.0 * steady.cpu * perS,
                100.0 * steady.system / std::max(1e-9, steady.cpu),
                100.0 * allCpu / std::max(0.001, double(wall.elapsed()) / 1000.0), double(wall.elapsed()) / 1000.0);
    std::printf("bench_server: relay at the server (receive to send) over %zu requests: p50 %.3f ms, p99 %.3f ms, "
                "max %.3f ms\n",
                relay.size(), percentile(relay, 0.5) / 1e6, percentile(relay, 0.99) / 1e6,
                relay.empty() ? 0.0 : double(*std::max_element(relay.begin(), relay.end())) / 1e6);
    const double worstP99 = processP99.empty() ? 0 : double(*std::max_element(processP99.begin(), processP99.end()));
    std::printf("bench_server: gameplay relay bot to bot: p50 %.3f ms (mean over processes), p99 %.3f ms (median "
                "process), %.3f ms (worst process)\n",
                double(sumP50) / std::max<size_t>(1, bots.size()) / 1000.0, percentile(processP99, 0.5) / 1000.0,
                worstP99 / 1000.0);
    std::printf("bench_server: per player %.0f B/s up, %.0f B/s down (steady part, at the server); UDP datagrams "
                "%.0f/s in, %.0f/s out; ENet services %.0f/s, flushes %.0f/s\n",
                steady.bytesUp * perS / std::max(1, players), steady.bytesDown * perS / std::max(1, players),
                steady.datagramsUp * perS, steady.datagramsDown * perS, steady.services * perS,
                steady.flushes * perS);
    // what the kernel alone costs for the datagrams the server moved, at this machine's prices
    const double floorShare =
        (steady.datagramsUp * loopback.receiveUs + steady.datagramsDown * loopback.sendUs) * perS / 1e6;
    std::printf("bench_server: the kernel's share of these datagrams at the prices above: %.1f %% of a core; the "
                "server's own work: %.2f us per request\n",
                100.0 * floorShare, (steady.cpu - steady.system) / std::max(1.0, steady.messages) * 1e6);
    bots.clear();
    relay = {};

    // ---- 2. idle sessions ------------------------------------------------------------------
    if (idle > 0) {
        constexpr int kIdleHoldMs = 10000; // two keep-alives of every session
        runUntil([&] { return server.sessionCount() == 0; }, 5000); // the players' sessions end
        const int before = server.sessionCount();
        std::vector<Child> clients;
        int asked = 0;
        const int inLobby = std::min(idle, idleLobby);
        for (int i = 0; i < idleProcs; ++i) {
            const auto share = [&](int total) { return total / idleProcs + (i < total % idleProcs ? 1 : 0); };
            const int n = share(idle);
            clients.push_back(spawn(QCoreApplication::applicationFilePath(),
                                    {"--idle-client", tcp, QString::number(n), QStringLiteral("600000"),
                                     QString::number(share(inLobby))},
                                    scratch + QStringLiteral("-idle%1.txt").arg(i)));
            asked += n;
        }
        int answered = 0;
        const auto countAnswered = [&] {
            answered = 0;
            for (const Child& c : clients) {
                const auto mm = QRegularExpression("answered=(\\d+)").match(c.read());
                if (!mm.hasMatch())
                    return false;
                answered += mm.captured(1).toInt();
            }
            return true;
        };
        QElapsedTimer setUp;
        setUp.start();
        runUntil(countAnswered, 70000);
        const qint64 settled = setUp.elapsed();
        const double cpu0 = cpuSeconds();
        QElapsedTimer hold;
        hold.start();
        runUntil([] { return false; }, kIdleHoldMs);
        const int held = server.sessionCount() - before;
        const double holdCpu = 100.0 * (cpuSeconds() - cpu0) / (double(hold.elapsed()) / 1000.0);
        int clientHeld = 0;
        for (const Child& c : clients) {
            // the clients' last report, at most a second old
            QString last;
            for (auto it = QRegularExpression("held=(\\d+)").globalMatch(c.read()); it.hasNext();)
                last = it.next().captured(1);
            clientHeld += last.toInt();
            c.stop();
            QFile::remove(c.output);
        }
        std::printf("bench_server: idle sessions asked %d (%d of them in the lobby), answered %d in %.1f s, held by "
                    "the server after %d s more %d (clients saw %d still open); server CPU %.1f %% while holding, RSS "
                    "%s\n",
                    asked, inLobby, answered, double(settled) / 1000.0, kIdleHoldMs / 1000, held, clientHeld,
                    holdCpu, qPrintable(rss()));
    }
    return allRan ? 0 : 1;
}
