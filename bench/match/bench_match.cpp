// A networked match of two real game clients against the real server, each client in its own
// process at the wall clock's pace (60 frames a second): the frame cost of each client while it
// plays (the update of the frame, and a raster render of the whole stage), median and 99th
// percentile, and each player's bytes a second in each direction, with what shapes them.
//
//   bench_match [--matches oneonone:A,coins-clock:AB,trophy:B] [--loss 0.05]
#include "game/ui/uistates/gameplay/PositionMessage.h"
#include "protocol/Message.h"
#include "server/GameRoomExtension.h"
#include "server/ServerRoom.h"
#include "server/ServerUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {
// Returns the argument that follows the first occurrence of the name, taken as it stands and not
// checked. If the name is absent or is the last argument, the fallback comes back, so a trailing
// "--loss" gives "0".
QString option(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Reads one key=value figure out of a client's MEASURE line. The word boundary stops a key from
// matching inside a longer name, since an underscore counts as a word character: "frames" does not
// match in "x_frames=5". A missing key gives 0, which looks the same as a measured 0. The value
// has to be in plain decimal notation, because only digits and dots are captured.
double number(const QString& line, const QString& key) {
    const auto m = QRegularExpression(QStringLiteral("\\b%1=([0-9.]+)").arg(key)).match(line);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// The size of one encoded message, for the composition of the bytes.
void shapes() {
    const double x = 1234.5678, y = 987.654, xv = 312.25, yv = -120.5, tr = 2.2;
    // The same seven values go through the general encoder here and through PositionMessage below,
    // so the two sizes differ by the encoding alone.
    kf::proto::DataObject u;
    u.putDouble("x", x);
    u.putDouble("y", y);
    u.putDouble("xv", xv);
    u.putDouble("yv", yv);
    u.putDouble("tr", tr);
    u.putInt("sc", 512);
    u.putInt("t", 123456);
    kf::proto::DataObject p;
    p.putUtf("x", "U");
    p.putInt("rid", 42);
    p.putObject("p", u);
    const int general = int(kf::proto::Message{"xt", p}.encode().size());
    PositionMessage message(42);
    const int sent = int(message.fill(x, y, xv, yv, tr, 512, 123456).size());

    // The room has the same id as the messages above and lists two users, but a user's state is
    // inserted only when the size with that state is wanted.
    ServerRoom room;
    room.id = 42;
    room.users = {1, 2};
    ServerUser a, b;
    a.id = 1;
    a.name = "Guest#1234";
    b.id = 2;
    b.name = "Guest#1235";
    // The table points at the two local users, which therefore have to outlive both calls of
    // positionAnswer.
    QHash<int, ServerUser*> users{{1, &a}, {2, &b}};
    room.states.insert(1, PlayerState{x, y, xv, yv, tr, 1234567});
    // Must be taken before the second state goes in: at this point the room holds the state of one
    // player only, and the next size is the same answer with both.
    const int one = int(GameRoomExtension::positionAnswer(room, users, 1234599).size());
    room.states.insert(2, PlayerState{x, y, xv, yv, tr, 1234567});
    const int both = int(GameRoomExtension::positionAnswer(room, users, 1234599).size());
    // The headers of UDP and IP are not counted, here or in the figures below.
    const int enet = 12; // protocol header with its time stamp, and the unreliable command's header
    std::printf("bench_match: what shapes the bytes, a message per frame at 60 frames a second:\n");
    std::printf(
        "bench_match:   up: the position message \"U\" %d B (the encoder's form with 64-bit reals: %d B; the "
        "position goes as 32-bit floats, velocity and turret as 16-bit floats) + %d B of ENet = %d B, "
        "%.1f kB/s; gameplay events, acks and pings come on top\n",
        sent, general, enet, sent + enet, (sent + enet) * 60 / 1000.0);
    std::printf(
        "bench_match:   down: the server's answer to each position holds an entry of every player of the "
        "room: %d B with both players (%d B with the opponent alone) + %d B of ENet = %d B, %.1f kB/s; "
        "the client reads only the opponent's entry\n",
        both, one, enet, both + enet, (both + enet) * 60 / 1000.0);
    // An estimate, not an encoded message: it takes the bytes that the compact form saves on one
    // position message off the answer with one entry. If the general form took 100 B, the compact
    // one 60 B and the answer 90 B, it would print 50 B.
    std::printf(
        "bench_match:   an answer with the opponent's entry alone, its reals at the width they came: about "
        "%d B + ENet, %.1f kB/s\n",
        one - (general - sent), (one - (general - sent) + enet) * 60 / 1000.0);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString matches = option(args, "--matches", "oneonone:A,coins-clock:AB,trophy:B");
    const QString loss = option(args, "--loss", "0");

    QProcess server;
    QTemporaryDir serverData;
    server.setProgram(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"));
    // Port 0 lets the system choose free ports, so a run does not collide with another server on
    // the machine. The ports chosen are read back from the server's first line.
    server.setArguments({"--tcp-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir", serverData.path(),
                         "--log-level", "warning"});
    server.start();
    // Both waits block without an event loop, each for at most 5 s.
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "bench_match: the server did not start\n");
        return 1;
    }
    const QString line = QString::fromUtf8(server.readLine());
    // Capture 1 is the TCP port and capture 2 the UDP port, and both are handed to the clients. A
    // line of another form is printed as the error and ends the run.
    const auto m = QRegularExpression("tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+)").match(line);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "bench_match: %s\n", qPrintable(line));
        return 1;
    }

    struct Player {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();
        QString output;
    };
    Player players[2];
    const char* names[2] = {"benchA", "benchB"};
    for (int i = 0; i < 2; ++i) {
        // Each client gets a temporary home of its own, so that what it stores under these paths
        // mixes neither with the other client's data nor with the user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", players[i].home->path());
        env.insert("XDG_DATA_HOME", players[i].home->path());
        players[i].process->setProcessEnvironment(env);
        // Error output joins the normal output, so the excerpt printed for a failed client holds
        // both.
        players[i].process->setProcessChannelMode(QProcess::MergedChannels);
        // The two command lines mirror each other: the first client challenges, the second
        // accepts, and each names the other as its partner. The seeds are 7 and 8, fixed from run
        // to run but different between the clients.
        players[i].process->start(QStringLiteral(KF_BINARY_DIR "/tests/e2e/match/kf-matchclient"),
                                  {"--tcp-port", m.captured(1), "--udp-port", m.captured(2), "--name",
                                   names[i], "--partner", names[1 - i], i == 0 ? "--challenge" : "--accept",
                                   "--matches", matches, "--speed", "1", "--measure", "--loss", loss,
                                   "--seed", QString::number(7 + i)});
    }
    QElapsedTimer wall;
    wall.start();
    // Runs until both clients have ended, or for ten minutes at most.
    while (wall.elapsed() < 600000 &&
           std::any_of(std::begin(players), std::end(players),
                       [](const Player& p) { return p.process->state() != QProcess::NotRunning; })) {
        // QProcess learns of new output and of the end of a child through the event loop, so
        // without this call the states tested above would not change. The sleep keeps this process
        // from spinning and taking CPU time from the clients being measured.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(50);
        for (Player& p : players)
            p.output += QString::fromUtf8(p.process->readAll());
    }
    server.terminate();
    server.waitForFinished(3000);

    std::printf("bench_match: two clients, the real server, matches %s, UDP loss %s each way\n",
                qPrintable(matches), qPrintable(loss));
    QList<double> updateMedian, updateP99, renderMedian, renderP99, up, down;
    for (int i = 0; i < 2; ++i) {
        Player& p = players[i];
        // Picks up what arrived after the last read in the loop, before the text is searched.
        p.output += QString::fromUtf8(p.process->readAll());
        // A failed client is reported with the last 2000 characters of its output, but the MEASURE
        // lines it did print still count below.
        if (p.process->exitCode() != 0)
            std::printf("bench_match: %s did not finish its script:\n%s\n", names[i],
                        qPrintable(p.output.right(2000)));
        for (const QString& l : p.output.split('\n')) {
            if (!l.contains(" MEASURE "))
                continue;
            // Takes the text after "kind=" up to the next blank: "kind=trophy frames=900" gives
            // "trophy".
            const QString kind = l.section("kind=", 1).section(' ', 0, 0);
            std::printf("bench_match: %s %-12s frames %5.0f | update median %.3f ms p99 %.3f ms | render "
                        "median %.2f ms "
                        "p99 %.2f ms | up %5.0f B/s down %5.0f B/s (UDP %5.1f / %5.1f B a frame)\n",
                        names[i], qPrintable(kind), number(l, "frames"), number(l, "update_median_ms"),
                        number(l, "update_p99_ms"), number(l, "render_median_ms"), number(l, "render_p99_ms"),
                        number(l, "up_Bps"), number(l, "down_Bps"), number(l, "udp_up_per_frame"),
                        number(l, "udp_down_per_frame"));
            updateMedian << number(l, "update_median_ms");
            updateP99 << number(l, "update_p99_ms");
            renderMedian << number(l, "render_median_ms");
            renderP99 << number(l, "render_p99_ms");
            up << number(l, "up_Bps");
            down << number(l, "down_Bps");
        }
    }
    // The six lists grow together, one entry per MEASURE line, so this one test also protects the
    // division in mean and the dereferenced maxima.
    if (!up.isEmpty()) {
        // Every match weighs the same whatever its number of frames: medians of 0.10 and 0.20 ms
        // give 0.15 ms even if one match was far longer.
        auto mean = [](const QList<double>& v) {
            return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        };
        // The medians are averaged, while the 99th percentiles show the worst match. At 60 frames
        // a second the aim of 6000 B/s leaves 100 B a frame.
        std::printf("bench_match: over every match and both players: update median %.3f ms, p99 up to %.3f "
                    "ms; render "
                    "median %.2f ms, p99 up to %.2f ms; per player %.0f B/s up, %.0f B/s down (aim: at most "
                    "6000 each)\n",
                    mean(updateMedian), *std::max_element(updateP99.begin(), updateP99.end()),
                    mean(renderMedian), *std::max_element(renderP99.begin(), renderP99.end()), mean(up),
                    mean(down));
    }
    shapes();
    // Success means that at least one match was measured; a client's exit code does not enter into
    // it.
    return up.isEmpty() ? 1 : 0;
}
