// kestrel-bot: headless players for tests and load. Many bots per process.
//   kestrel-bot --tcp-port P --udp-port U --role pair|accept|challenge|idle --count N
//               [--events E] [--match-ms M] [--hold-ms H] [--timeout-ms T] [--until-ms U] [--report-ms R]
// pair: N/2 challengers and N/2 acceptors in this process, matched one to one.
// accept / challenge: one side each, for two processes; challenger k takes the k-th acceptor
// seen in the lobby. idle: log in, stand in the lobby for H ms; a bot that is not there at the
// end (dropped by the server, say) failed.
// With --until-ms the players go back to the lobby after each match and play the next, back to
// back, until U ms have passed. With --report-ms a line with the matches so far and the bot-to-bot
// delays of the last R ms is printed every R ms.
// Prints one summary line; exits 0 when every bot finished its script.

#include "BotPlayer.h"
#include "protocol/Commands.h"
#include "protocol/EnetHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"host", "Server address (loopback).", "ip", "127.0.0.1"},
                       {"tcp-port", "TCP port.", "port", "9933"},
                       {"udp-port", "UDP port.", "port", "9933"},
                       {"role", "pair, accept, challenge or idle.", "role", "pair"},
                       {"count", "Bots in this process.", "n", "2"},
                       {"events", "Gameplay events per player and match.", "n", "20"},
                       {"match-ms", "Match length.", "ms", "3000"},
                       {"hold-ms", "How long idle bots stay.", "ms", "2000"},
                       {"timeout-ms", "Give up after this long.", "ms", "30000"},
                       {"until-ms", "Play matches back to back for this long (0: one match).", "ms", "0"},
                       {"report-ms", "Print a running report this often (0: none).", "ms", "0"}});
    parser.process(app);
    kf::ClientConfig config;
    config.ip = config.udpIp = parser.value("host");
    config.port = quint16(parser.value("tcp-port").toUInt());
    config.udpPort = quint16(parser.value("udp-port").toUInt());
    const QString role = parser.value("role");
    const int count = std::clamp(parser.value("count").toInt(), 1, 20000);
    BotPlayer::Script script;
    script.events = std::clamp(parser.value("events").toInt(), 0, 255);
    script.matchMs = std::clamp(parser.value("match-ms").toInt(), 100, 600000);
    const int holdMs = std::clamp(parser.value("hold-ms").toInt(), 0, 3600000);
    const int timeoutMs = std::clamp(parser.value("timeout-ms").toInt(), 1000, 7200000);
    script.untilMs = std::clamp(parser.value("until-ms").toInt(), 0, 7200000);
    const int reportMs = std::clamp(parser.value("report-ms").toInt(), 0, 3600000);
    QElapsedTimer clock;
    clock.start();

    // one UDP socket for every bot of the process: a frame's answers wake the process once
    kf::proto::EnetHost udp;
    if (!udp.open(kf::proto::Commands::ChannelCount, count)) {
        std::fprintf(stderr, "kestrel-bot: cannot open a UDP socket\n");
        return 1;
    }
    std::vector<std::unique_ptr<BotPlayer>> bots;
    std::vector<BotPlayer*> challengers, acceptors;
    for (int i = 0; i < count; ++i) {
        BotPlayer::Script s = script;
        if (role == "idle")
            s.role = BotPlayer::Role::Idle;
        else if (role == "accept" || (role == "pair" && i % 2 == 1))
            s.role = BotPlayer::Role::Acceptor;
        else
            s.role = BotPlayer::Role::Challenger;
        s.roomName = QStringLiteral("bot-%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
        bots.push_back(std::make_unique<BotPlayer>(config, s, &udp));
        (s.role == BotPlayer::Role::Acceptor ? acceptors : challengers).push_back(bots.back().get());
    }

    auto finishedAll = [&] {
        return std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->finished(); });
    };
    auto report = [&](bool timedOut) {
        int ok = 0, received = 0;
        bool ordered = true;
        quint64 out = udp.bytesSent(), in = udp.bytesReceived();
        std::vector<qint64> delays;
        QString firstFailure;
        for (const auto& b : bots) {
            ok += b->ok() ? 1 : 0;
            received += b->received();
            ordered = ordered && b->ordered();
            out += b->bytesOut();
            in += b->bytesIn();
            delays.insert(delays.end(), b->delays().begin(), b->delays().end());
            if (!b->ok() && firstFailure.isEmpty())
                firstFailure = b->finished() ? b->failure() : QStringLiteral("did not finish");
        }
        std::sort(delays.begin(), delays.end());
        auto pct = [&](double p) { return delays.empty() ? 0LL : (long long)delays[size_t(p * double(delays.size() - 1))]; };
        std::printf("kestrel-bot: bots=%d ok=%d received=%d ordered=%d p50_us=%lld p99_us=%lld bytes_out=%llu "
                    "bytes_in=%llu seconds=%.2f%s%s\n",
                    count, ok, received, ordered ? 1 : 0, pct(0.5), pct(0.99), (unsigned long long)out,
                    (unsigned long long)in, double(clock.elapsed()) / 1000.0, timedOut ? " timeout" : "",
                    firstFailure.isEmpty() ? "" : qPrintable(" first_failure=\"" + firstFailure + "\""));
        std::fflush(stdout);
        return ok == count && !timedOut;
    };

    // challengers wait for their opponents in the lobby
    QTimer matchmaker;
    QObject::connect(&matchmaker, &QTimer::timeout, [&] {
        for (size_t k = 0; k < challengers.size(); ++k) {
            BotPlayer* c = challengers[k];
            if (!c->wantsOpponent())
                continue;
            int target = 0;
            if (role == "pair") {
                if (k < acceptors.size() && acceptors[k]->inLobby())
                    target = acceptors[k]->userId();
            } else {
                QVector<int> seen;
                for (const kf::NetUser& u : c->client().users())
                    if (u.variables.getObject("uo").getUtf("udn") == "bot-accept")
                        seen << u.id;
                std::sort(seen.begin(), seen.end());
                if (int(k) < seen.size())
                    target = seen[int(k)];
            }
            if (target)
                c->challenge(target);
        }
    });
    matchmaker.start(20);

    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        for (const auto& b : bots)
            b->tick();
    });
    frame.start(1000 / 60);

    // a running report: matches so far, failures, and the delays of the last interval
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, [&] {
        int matches = 0, failed = 0;
        std::vector<qint64> recent;
        for (const auto& b : bots) {
            matches += b->matches();
            failed += b->finished() && !b->ok() ? 1 : 0;
            const QVector<qint64> d = b->takeRecentDelays();
            recent.insert(recent.end(), d.begin(), d.end());
        }
        std::sort(recent.begin(), recent.end());
        auto pct = [&](double p) { return recent.empty() ? -1LL : (long long)recent[size_t(p * double(recent.size() - 1))]; };
        std::printf("kestrel-bot: report t_ms=%lld player_matches=%d failed=%d events=%zu p50_us=%lld p99_us=%lld\n",
                    (long long)clock.elapsed(), matches, failed, recent.size(), pct(0.5), pct(0.99));
        std::fflush(stdout);
    });
    if (reportMs > 0)
        reporter.start(reportMs);

    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        const bool idleDone = role == "idle" && clock.elapsed() >= holdMs;
        if (idleDone)
            for (const auto& b : bots)
                b->endHold();
        if (finishedAll() && (role != "idle" || idleDone)) {
            app.exit(report(false) ? 0 : 1);
        } else if (clock.elapsed() > timeoutMs) {
            app.exit(report(true) ? 0 : 1);
        }
    });
    check.start(20);
    for (size_t i = 0; i < bots.size(); ++i)
        QTimer::singleShot(int(i) * 2, bots[i].get(), &BotPlayer::start); // a gentle ramp: 500 log-ins a second
    return app.exec();
}
