// Networked matches end to end: kestrel-server as a process on ports it picks, and two real game
// clients per pair (kf-matchclient), each in its own process with scripted input. Every match
// type is played to a result and both devices book the same outcome; the same holds for twenty
// matches of each type with a twentieth of the UDP datagrams lost each way; and a hostile peer
// neither crashes the victim's game nor makes it book a loss.

#include "HostilePeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// One RESULT line of a client's output; the whole line is kept for failure messages.
struct Result {
    int index = -1;
    QString kind, outcome;
    int played = 0, dropped = 0;
    QString line;
};

// Reads each output line on its own. The pattern may begin anywhere in a line but needs its five
// fields in this order. A line that lacks one is skipped, so a broken report shows up as a wrong
// list size in the tests.
QList<Result> results(const QString& out) {
    QList<Result> list;
    const QRegularExpression re(
        QStringLiteral("RESULT i=(\\d+) kind=(\\S+) .*outcome=(\\w+) .*played=(\\d+) .*dropped=(\\d+)"));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (!m.hasMatch())
            continue;
        list.append({m.captured(1).toInt(), m.captured(2), m.captured(3), m.captured(4).toInt(),
                     m.captured(5).toInt(), line});
    }
    return list;
}

// Gives the outcome the other device must have booked. Any outcome besides won and lost maps to
// itself, so both sides must then report the same word.
QString opposite(const QString& outcome) {
    return outcome == QLatin1String("won")    ? QStringLiteral("lost")
           : outcome == QLatin1String("lost") ? QStringLiteral("won")
                                              : outcome;
}
} // namespace

class TestMatch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the tests and cleanupTestCase once after them, so the tests
    // share one server process.
    void initTestCase();
    void cleanupTestCase();
    void eachTypePlayedToAResult();
    void sameResultsUnderLoss();
    void hostilePeerCannotWinOrCrashIt();

private:
    // QProcess can be neither copied nor moved; holding it by pointer lets player() return a
    // Player and a vector store it.
    struct Player {
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTemporaryDir> home;
        QString output;
    };
    Player player(const QString& name, const QString& partner, const QString& role,
                  const QStringList& matches, const QStringList& extra = {});
    // Runs pairs of players to their end; each pair's script is the same on both sides.
    void playPairs(const QList<QStringList>& scripts, const QStringList& extra, int timeoutMs,
                   QList<QPair<QList<Result>, QList<Result>>>* out);

    QProcess m_server;
    QTemporaryDir m_serverData;
    // Zero until initTestCase has read the server's ports; player() and HostilePeer need them.
    quint16 m_tcp = 0, m_udp = 0;
};

void TestMatch::initTestCase() {
    m_server.setProgram(QStringLiteral(KF_BINARY_DIR "/server/kestrel-server"));
    // its HTTP port and data folder of its own, away from any other server of the machine
    m_server.setArguments({"--tcp-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir", m_serverData.path(),
                           "--log-level", "warning"});
    m_server.start();
    QVERIFY(m_server.waitForStarted(5000));
    // With port 0 the system picks a free port, so the ports are known only from what the server
    // prints. The wait runs the event loop, which lets QProcess take in that output.
    QVERIFY(QTest::qWaitFor([&] { return m_server.canReadLine(); }, 5000));
    const QString line = QString::fromUtf8(m_server.readLine());
    // The first line on standard output has to name both ports; any other line fails the setup and
    // is shown in the message. Standard error is a separate channel here and is not read.
    const auto m = QRegularExpression("tcp=127\\.0\\.0\\.1:(\\d+) udp=127\\.0\\.0\\.1:(\\d+)").match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    m_tcp = quint16(m.captured(1).toUInt());
    m_udp = quint16(m.captured(2).toUInt());
}

void TestMatch::cleanupTestCase() {
    // Asks the server to stop first and kills it only if it is still running after three seconds.
    m_server.terminate();
    if (!m_server.waitForFinished(3000))
        m_server.kill();
}

// Starts one client and returns without waiting for it; callers check waitForStarted themselves.
// The role becomes a bare switch, so "accept" turns into --accept.
TestMatch::Player TestMatch::player(const QString& name, const QString& partner, const QString& role,
                                    const QStringList& matches, const QStringList& extra) {
    Player p;
    p.home = std::make_unique<QTemporaryDir>();
    p.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each client gets a home folder of its own, so two clients on one machine do not share saved
    // data and a new client does not find an earlier one's. The Player must live as long as its
    // process, because QTemporaryDir removes the folder when destroyed.
    env.insert(QStringLiteral("HOME"), p.home->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), p.home->path());
    p.process->setProcessEnvironment(env);
    // Warnings on standard error land in the same output as the RESULT lines, and so in the logs.
    p.process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"--tcp-port",
                     QString::number(m_tcp),
                     "--udp-port",
                     QString::number(m_udp),
                     "--name",
                     name,
                     "--partner",
                     partner,
                     "--" + role,
                     "--matches",
                     matches.join(QLatin1Char(','))};
    p.process->start(QStringLiteral(KF_BINARY_DIR "/tests/e2e/match/kf-matchclient"), args + extra);
    return p;
}

// Players are stored two by two: pair i has A at 2i and B at 2i + 1. A failed QVERIFY returns only
// from this function, so callers must check currentTestFailed before they use the results, which
// may then be incomplete.
void TestMatch::playPairs(const QList<QStringList>& scripts, const QStringList& extra, int timeoutMs,
                          QList<QPair<QList<Result>, QList<Result>>>* out) {
    std::vector<Player> players;
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        const QString a = QStringLiteral("mc%1A").arg(i), b = QStringLiteral("mc%1B").arg(i);
        QStringList seeded = extra;
        // Every client gets a different seed, the same on each run: pair 0 has 100 and 101, pair 1
        // has 102 and 103.
        seeded << "--seed" << QString::number(100 + 2 * i);
        players.push_back(player(a, b, QStringLiteral("challenge"), scripts[i], seeded));
        // Replaces A's seed, the last argument, in the same list; nothing may be appended after
        // the seed before this.
        seeded.last() = QString::number(101 + 2 * i);
        players.push_back(player(b, a, QStringLiteral("accept"), scripts[i], seeded));
    }
    QElapsedTimer clock;
    // One time limit covers all pairs together, since they play at the same time.
    clock.start();
    for (Player& p : players) {
        QVERIFY2(p.process->waitForStarted(10000), qPrintable(p.process->errorString()));
    }
    auto running = [&] {
        return std::any_of(players.begin(), players.end(),
                           [](const Player& p) { return p.process->state() != QProcess::NotRunning; });
    };
    while (running() && clock.elapsed() < timeoutMs) {
        // qWait runs the event loop, so the process states and output stay current while the
        // players are polled.
        QTest::qWait(200);
        for (Player& p : players)
            p.output += QString::fromUtf8(p.process->readAll());
    }
    for (Player& p : players) {
        // A player still running here has used up the time. Killing it makes its exit status a
        // crash, so the checks below fail for its pair.
        if (p.process->state() != QProcess::NotRunning) {
            p.process->kill();
            p.process->waitForFinished(3000);
        }
        // Collects what arrived after the last poll, including the final lines of a player that
        // has just ended.
        p.output += QString::fromUtf8(p.process->readAll());
    }
    // Every player's whole output, for a look after a failure.
    const QString logs =
        QStringLiteral(KF_BINARY_DIR "/e2e_match_logs/") + QString::fromLatin1(QTest::currentTestFunction());
    // The logs are written before the first check on the results, because a failing check leaves
    // the function. Player 3 goes to pair1_B.log.
    QDir().mkpath(logs);
    for (size_t i = 0; i < players.size(); ++i) {
        QFile f(QStringLiteral("%1/pair%2_%3.log").arg(logs).arg(i / 2).arg(i % 2 ? "B" : "A"));
        if (f.open(QIODevice::WriteOnly))
            f.write(players[i].output.toUtf8());
    }
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        const Player& a = players[size_t(2 * i)];
        const Player& b = players[size_t(2 * i + 1)];
        // Builds the failure message for one pair: only the telling lines of each output, and at
        // most the last 6000 characters of those.
        const auto diag = [&] {
            auto tail = [](const QString& s) {
                QStringList keep;
                for (const QString& line : s.split(QLatin1Char('\n')))
                    if (line.contains(QLatin1String("RESULT")) || line.contains(QLatin1String("FAIL")) ||
                        line.contains(QLatin1String("DONE")) || line.contains(QLatin1String("refused")) ||
                        line.contains(QLatin1String("dropped:")) ||
                        line.contains(QLatin1String("match over")))
                        keep << line;
                return keep.join(QLatin1Char('\n')).right(6000);
            };
            // The three strings go in through one arg call, so a percent sign with a digit in a
            // client's output is not taken for a place marker.
            return QStringLiteral("pair %1 (logs in %4)\n--- A:\n%2\n--- B:\n%3")
                .arg(i)
                .arg(tail(a.output), tail(b.output), logs);
        };
        // The client's exit code already says whether its whole script came to a result; outcomes
        // are compared by the callers.
        QVERIFY2(a.process->exitStatus() == QProcess::NormalExit && a.process->exitCode() == 0,
                 qPrintable(diag()));
        QVERIFY2(b.process->exitStatus() == QProcess::NormalExit && b.process->exitCode() == 0,
                 qPrintable(diag()));
        out->append({results(a.output), results(b.output)});
        for (const QString& line : (a.output + b.output).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String(" DONE ")))
                qInfo().noquote() << line;
    }
}

// Each entry is a kind and the actor expected to win. For "AB" neither side is expected to win, so
// only the agreement of the two outcomes is checked.
void TestMatch::eachTypePlayedToAResult() {
    const QStringList script{"coins-all:A", "trophy:B", "oneonone:A", "coins-clock:AB"};
    const QString shots = QStringLiteral(KF_BINARY_DIR "/screens/e2e_match");
    QList<QPair<QList<Result>, QList<Result>>> pairs;
    playPairs({script}, {"--shots", shots}, 240000, &pairs);
    if (QTest::currentTestFailed())
        return;
    const auto& [a, b] = pairs.first();
    // The sizes come first because the loop below indexes both lists by the script's length.
    QCOMPARE(a.size(), script.size());
    QCOMPARE(b.size(), script.size());
    QHash<QString, int> playedBefore;
    for (int i = 0; i < script.size(); ++i) {
        QCOMPARE(a[i].index, i);
        QCOMPARE(b[i].outcome, opposite(a[i].outcome));
        const QString actor = script[i].section(':', 1);
        if (actor == QLatin1String("A"))
            QVERIFY2(a[i].outcome == QLatin1String("won"), qPrintable(a[i].line));
        if (actor == QLatin1String("B"))
            QVERIFY2(b[i].outcome == QLatin1String("won"), qPrintable(b[i].line));
        // Each device booked the match once, in its match type's statistics.
        const QString type = script[i].section('-', 0, 0).section(':', 0, 0);
        // Both coins kinds count as one type: "coins-all:A" and "coins-clock:AB" give "coins", so
        // the first must report played=1 and the second played=2. "trophy:B" has no dash and loses
        // only its actor.
        playedBefore[type] += 1;
        QCOMPARE(a[i].played, playedBefore[type]);
        QCOMPARE(b[i].played, playedBefore[type]);
    }
    // What both devices showed: the countdown, the play, a trophy round-over and the results.
    for (const char* shot : {"coins-all_A_countdown", "coins-all_B_play", "trophy_A_roundover",
                             "trophy_B_roundover", "oneonone_A_play", "oneonone_B_result", "trophy_A_result"})
        QVERIFY2(QFileInfo::exists(shots + QStringLiteral("/e2e_match_") + shot + QStringLiteral(".png")),
                 shot);
}

// Checks that the two devices agree, not who won: the actor's win is not required here.
void TestMatch::sameResultsUnderLoss() {
    // Five pairs of twelve matches: twenty of each match type, a twentieth of the UDP datagrams
    // lost each way on every client's path.
    const QStringList twelve{"coins-all:A", "trophy:B",       "oneonone:A",  "coins-clock:AB",
                             "trophy:A",    "oneonone:B",     "coins-all:B", "trophy:A",
                             "oneonone:B",  "coins-clock:AB", "trophy:B",    "oneonone:A"};
    const QList<QStringList> scripts(5, twelve);
    QList<QPair<QList<Result>, QList<Result>>> pairs;
    playPairs(scripts, {"--loss", "0.05"}, 280000, &pairs);
    if (QTest::currentTestFailed())
        return;
    QHash<QString, int> perType;
    for (const auto& [a, b] : pairs) {
        QCOMPARE(a.size(), twelve.size());
        QCOMPARE(b.size(), twelve.size());
        for (int i = 0; i < twelve.size(); ++i) {
            QVERIFY2(b[i].outcome == opposite(a[i].outcome),
                     qPrintable(a[i].line + QLatin1Char('\n') + b[i].line));
            // Cuts the actor off, then the variant: "coins-clock:AB" becomes "coins-clock", then
            // "coins".
            perType[twelve[i].section(':', 0, 0).section('-', 0, 0)] += 1;
        }
    }
    // The twelve entries hold four of each type, and five pairs play them: 5 * 4 = 20.
    QCOMPARE(perType.value("coins"), 20);
    QCOMPARE(perType.value("trophy"), 20);
    QCOMPARE(perType.value("oneonone"), 20);
}

// Does not use playPairs, because one side is a real client process and the other a HostilePeer
// inside this test. The actor "-" names neither player.
void TestMatch::hostilePeerCannotWinOrCrashIt() {
    const QStringList script{"trophy:-", "oneonone:-"};
    Player victim =
        player(QStringLiteral("victim"), QStringLiteral("hostile"), QStringLiteral("victim"), script);
    QVERIFY(victim.process->waitForStarted(10000));
    HostilePeer hostile(m_tcp, m_udp, QStringLiteral("hostile"), QStringLiteral("victim"), script);
    hostile.start();
    // The retrying check keeps this process's event loop running while the hostile peer works.
    QTRY_VERIFY_WITH_TIMEOUT(hostile.done(), 120000);
    QVERIFY2(hostile.failure().isEmpty(), qPrintable(hostile.failure()));
    // waitForFinished returns false for a process that has already ended, so it is called only
    // while the victim still runs.
    if (victim.process->state() != QProcess::NotRunning)
        QVERIFY(victim.process->waitForFinished(60000));
    victim.output += QString::fromUtf8(victim.process->readAll());
    QVERIFY2(victim.process->exitStatus() == QProcess::NormalExit && victim.process->exitCode() == 0,
             qPrintable(victim.output.right(4000)));
    const QList<Result> r = results(victim.output);
    // One result for each entry of the script; without this check an empty list would pass the
    // loop below.
    QCOMPARE(r.size(), 2);
    for (const Result& m : r) {
        qInfo().noquote() << m.line;
        // The hostile peer left: the victim won, and dropped every bad message that reached it.
        QVERIFY2(m.outcome == QLatin1String("won"), qPrintable(m.line));
        QVERIFY2(m.dropped >= 18, qPrintable(m.line));
    }
    QCOMPARE(hostile.victimSlotChanges(), 0);
}

// The test itself opens no window, so a core application with an event loop is enough; the clients
// run as separate processes.
QTEST_GUILESS_MAIN(TestMatch)
#include "tst_match.moc"
