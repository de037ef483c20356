// Hostile clients against the real server: each row is one way a logged-in guest tried to take
// memory, time or other players' connections from the server. A witness (the game's own client)
// stands in the lobby through every attack and must keep working, and a player who comes after
// it must get in.

#include "NetHarness.h"

#include "protocol/Codec.h"
#include "protocol/Commands.h"

#include <QtEndian>
#include <QtTest>

#include <functional>

using kf::NetEvent;
using kf::proto::Commands;
using kf::proto::DataObject;
using kf::proto::DataValue;
using kf::proto::Message;

namespace {

QString text(int n) { return QString(n, QLatin1Char('k')); }

DataObject vars(const QString& name, const DataValue& value) {
    DataObject v;
    v.put(name, value);
    DataObject p;
    p.putObject("vars", v);
    return p;
}

DataObject join(const QString& room) {
    DataObject p;
    p.putUtf("rn", room);
    return p;
}

// A create request for a match room with the server's own variables.
DataObject matchRoom(const QString& name) {
    DataObject p;
    p.putUtf("rn", name);
    p.putBool("game", true);
    p.putInt("maxu", 2);
    p.putUtf("grp", "kw");
    p.putUtf("xid", "gamezone");
    return p;
}

// How many of `events` came from the user with `id`.
int from(const std::vector<NetEvent>& events, int id) {
    return int(std::count_if(events.begin(), events.end(), [&](const NetEvent& e) { return e.user.id == id; }));
}

} // namespace

class TstHostileClients : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void attacks_data();
    void attacks();

private:
    // each attack: settings it needs, then what the attacker does and what must hold after it
    struct Attack {
        std::function<void(ServerSettings&)> configure;
        void (TstHostileClients::*run)();
    };
    static QHash<QString, Attack> table();

    void oversizedVariables();
    void requestBeyondTheLimit();
    void tooManyValues();
    void nestedTooDeep();
    void invitationToAPlayerInAMatch();
    void joinListBeyondTheFrameLimit();
    void broadcastAmplification();
    void roomChurn();
    void invitationPileUp();
    void slowFrames();
    void floodBeforeDecode();
    void udpFlood();

    // The witness still answers: its own variable change comes back to it.
    bool witnessWorks();
    // Waits (bounded) until `done` holds or the witness is cut off, and fails if it was.
    bool settle(const std::function<bool()>& done, int timeoutMs = 5000);
    // Twelve players and the attacker join the witness in the lobby.
    bool crowdLobby(std::vector<TestPlayer>& lobby, RawSession& bad);

    std::unique_ptr<NetHarness> h;
    TestPlayer witness;
};

QHash<QString, TstHostileClients::Attack> TstHostileClients::table() {
    const auto smallBudget = [](ServerSettings& s) {
        s.fanoutBytesPerSecond = 1024;
        s.fanoutBurstBytes = 4096;
    };
    return {
        {"oversized variables", {{}, &TstHostileClients::oversizedVariables}},
        {"request beyond the limit", {{}, &TstHostileClients::requestBeyondTheLimit}},
        {"too many values", {{}, &TstHostileClients::tooManyValues}},
        {"nested too deep", {{}, &TstHostileClients::nestedTooDeep}},
        {"invitation to a player in a match", {{}, &TstHostileClients::invitationToAPlayerInAMatch}},
        {"join list beyond the frame limit",
         {[](ServerSettings& s) {
              // the largest variables an operator may allow: many such users fill a frame
              s.maxUserVariableBytes = 16 * 1024;
              s.lobbyJoinListLimit = 100000;
          },
          &TstHostileClients::joinListBeyondTheFrameLimit}},
        {"broadcast amplification", {smallBudget, &TstHostileClients::broadcastAmplification}},
        {"room churn", {smallBudget, &TstHostileClients::roomChurn}},
        {"invitation pile-up",
         {[](ServerSettings& s) { s.tcpRatePerSecond = 100000; }, &TstHostileClients::invitationPileUp}},
        {"slow frames", {[](ServerSettings& s) { s.maxBufferedInputBytes = 1 << 20; }, &TstHostileClients::slowFrames}},
        {"flood before decode", {{}, &TstHostileClients::floodBeforeDecode}},
        {"udp flood", {{}, &TstHostileClients::udpFlood}},
    };
}

void TstHostileClients::cleanup() {
    witness = {};
    h.reset();
}

void TstHostileClients::attacks_data() {
    QTest::addColumn<QString>("attack");
    QStringList names = table().keys();
    names.sort();
    for (const QString& n : names)
        QTest::newRow(qPrintable(n)) << n;
}

void TstHostileClients::attacks() {
    QFETCH(QString, attack);
    const Attack a = table().value(attack);
    h = std::make_unique<NetHarness>();
    if (a.configure)
        a.configure(h->settings);
    QVERIFY(h->start());
    witness = h->player();
    QVERIFY(witness->isLoggedIn());

    (this->*a.run)();
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(witnessWorks(), "the witness was cut off or stopped answering");
    QCOMPARE(witness.events->count(NetEvent::CONNECTION_LOST), 0);
    TestPlayer late = h->player();
    QVERIFY(late->isConnected());
    QCOMPARE(late->lastJoinedRoom().name, QString("lobby"));
    // no innocent session was dropped for being behind, and nothing went out too big for a client
    QCOMPARE(h->server->stats().behindCuts, quint64(0));
    QCOMPARE(h->server->stats().oversizedDropped, quint64(0));
    QTest::qWait(50);
    QVERIFY(late->isConnected());
    QVERIFY(witness->isConnected());
}

bool TstHostileClients::settle(const std::function<bool()>& done, int timeoutMs) {
    (void)QTest::qWaitFor([&] { return !witness->isConnected() || done(); }, timeoutMs);
    QTest::qWait(20);
    return witness->isConnected() && done();
}

bool TstHostileClients::crowdLobby(std::vector<TestPlayer>& lobby, RawSession& bad) {
    for (int i = 0; i < 12; ++i)
        lobby.push_back(h->player());
    return bad.open(h->server->tcpPort()) && bad.login(true) &&
           witness.events->waitFor(NetEvent::USER_ENTER_ROOM, 13);
}

bool TstHostileClients::witnessWorks() {
    if (!witness->isConnected())
        return false;
    static int round = 0;
    ++round;
    DataObject v;
    v.putInt("alive", round);
    witness->setUserVariables(v);
    return QTest::qWaitFor(
        [&] {
            for (const NetEvent& e : witness.events->all(NetEvent::USER_VARIABLES_UPDATE))
                if (e.user.id == witness.id() && e.user.variables.getInt("alive") == round)
                    return true;
            return false;
        },
        5000);
}

// Variables merged over several writes until the user object is larger than a client's frame.
void TstHostileClients::oversizedVariables() {
    RawSession bad;
    QVERIFY(bad.open(h->server->tcpPort()));
    QVERIFY(bad.login(true));
    QVERIFY(witness.events->waitFor(NetEvent::USER_ENTER_ROOM));
    for (int i = 0; i < 8; ++i)
        bad.send(Commands::SetUserVars,
                 vars(QStringLiteral("v%1").arg(i), DataValue::fromUtfArray(QStringList(3, text(16000)))));
    settle([&] { return bad.count(Commands::UserVarsError) == 8; });
    QVERIFY2(witness->isConnected(), "the witness was cut off");
    QCOMPARE(from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()), 0);
    QCOMPARE(bad.count(Commands::UserVarsError), 8);
    QCOMPARE(h->server->zone().user(bad.userId())->variables.size(), 0);
}

// The reproduction as found: two writes of 12 strings of 16,000 characters. Such a request is
// beyond what the server reads at all: its session is closed.
void TstHostileClients::requestBeyondTheLimit() {
    RawSession bad;
    QVERIFY(bad.open(h->server->tcpPort()));
    QVERIFY(bad.login(true));
    for (const char* name : {"a", "b"})
        bad.send(Commands::SetUserVars, vars(name, DataValue::fromUtfArray(QStringList(12, text(16000)))));
    settle([&] { return !bad.connected(); });
    QVERIFY2(witness->isConnected(), "the witness was cut off");
    QCOMPARE(witness.events->count(NetEvent::USER_VARIABLES_UPDATE), 0);
    QVERIFY(bad.waitClosed());
    QVERIFY(witness.events->waitFor(NetEvent::USER_EXIT_ROOM));
}

// Eight variables of 8,192 numbers each: the user object alone holds more values than a client
// takes in one frame.
void TstHostileClients::tooManyValues() {
    RawSession bad;
    QVERIFY(bad.open(h->server->tcpPort()));
    QVERIFY(bad.login(true));
    for (int i = 0; i < 8; ++i)
        bad.send(Commands::SetUserVars,
                 vars(QStringLiteral("n%1").arg(i), DataValue::fromIntArray(QVector<qint32>(8192, 1000000))));
    settle([&] { return bad.count(Commands::UserVarsError) == 8; });
    QVERIFY2(witness->isConnected(), "the witness was cut off");
    QCOMPARE(from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()), 0);
    QCOMPARE(bad.count(Commands::UserVarsError), 8);
}

// A variable nested as deep as a request may be: carried inside a user object it is deeper than
// a client decodes.
void TstHostileClients::nestedTooDeep() {
    RawSession bad;
    QVERIFY(bad.open(h->server->tcpPort()));
    QVERIFY(bad.login(true));
    DataObject deep;
    deep.putInt("x", 1);
    for (int i = 0; i < 13; ++i) {
        DataObject outer;
        outer.putObject("o", deep);
        deep = outer;
    }
    bad.send(Commands::SetUserVars, vars("deep", DataValue::fromObject(deep)));
    settle([&] { return bad.count(Commands::UserVarsError) == 1; });
    QVERIFY2(witness->isConnected(), "the witness was cut off");
    QCOMPARE(from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()), 0);
    QCOMPARE(bad.count(Commands::UserVarsError), 1);
    QVERIFY(bad.connected());
}

// An attacker outside every room fattens its own variables (nobody hears of them) and then
// invites a player in a match: the invitation carries the attacker's user object.
void TstHostileClients::invitationToAPlayerInAMatch() {
    TestPlayer player = h->player(true), partner = h->player(true);
    QVERIFY(h->challenge(player, partner, "match-w"));
    QVERIFY(h->accept(partner, player, "match-w"));
    RawSession bad;
    QVERIFY(bad.open(h->server->tcpPort()));
    QVERIFY(bad.login(false));
    for (int i = 0; i < 6; ++i)
        bad.send(Commands::SetUserVars,
                 vars(QStringLiteral("v%1").arg(i), DataValue::fromUtfArray(QStringList(3, text(16000)))));
    (void)QTest::qWaitFor([&] { return bad.count(Commands::UserVarsError) == 6; }, 3000);
    DataObject invite;
    invite.putInt("to", player.id());
    invite.putInt("t", 20);
    DataObject p;
    p.putUtf("crm", "trap");
    invite.putObject("p", p);
    bad.send(Commands::Invite, invite);
    (void)QTest::qWaitFor(
        [&] { return player.events->count(NetEvent::INVITATION) == 1 || !player->isConnected(); }, 5000);
    QVERIFY2(player->isConnected(), "the player in the match was cut off");
    QCOMPARE(player.events->count(NetEvent::INVITATION), 1);
    QCOMPARE(bad.count(Commands::UserVarsError), 6);
    // parameters too large for an invitation: refused, and the inviter is told at once
    p.putUtf("csn", text(10000));
    invite.putObject("p", p);
    bad.send(Commands::Invite, invite);
    QVERIFY(QTest::qWaitFor([&] { return bad.count(Commands::InviteReply) == 1; }, 3000));
    QCOMPARE(bad.received.last().params.getInt("r"), Commands::ReplyRefused);
    QCOMPARE(player.events->count(NetEvent::INVITATION), 1);
    // the match goes on
    DataObject u;
    for (const char* k : {"x", "y", "xv", "yv", "tr"})
        u.putDouble(k, 1);
    player->sendRoomExtensionRequest("U", u, true);
    QVERIFY(player.events->waitForResponse("U"));
    QVERIFY(player->isConnected() && partner->isConnected());
}

// Users with the largest variables allowed fill a lobby: the join answer lists as many as fit a
// frame and the others follow as entries.
void TstHostileClients::joinListBeyondTheFrameLimit() {
    std::vector<std::unique_ptr<RawSession>> big;
    for (int i = 0; i < 20; ++i) {
        auto s = std::make_unique<RawSession>();
        QVERIFY(s->open(h->server->tcpPort()));
        QVERIFY(s->login(false));
        s->send(Commands::SetUserVars, vars("bio", DataValue::fromUtf(text(15000))));
        QVERIFY(QTest::qWaitFor([&] { return s->count(Commands::UserVars) == 1; }, 3000));
        s->send(Commands::Join, join("lobby"));
        QVERIFY(QTest::qWaitFor([&] { return h->server->zone().room("lobby")->users.size() == i + 2; }, 3000));
        big.push_back(std::move(s));
    }
    TestPlayer joiner = h->player();
    QTest::qWait(50);
    QVERIFY2(joiner->isConnected(), "the player who joined the lobby was cut off");
    const int listed = int(joiner.events->last(NetEvent::ROOM_JOIN).room.userIds.size());
    QVERIFY2(listed < 22, "the whole lobby fit one answer: the test shows nothing");
    QVERIFY(joiner.events->waitFor(NetEvent::USER_ENTER_ROOM, 22 - listed));
    QCOMPARE(joiner->lastJoinedRoom().userIds.size(), 22);
    QCOMPARE(joiner->userById(big.back()->userId()).variables.getUtf("bio").size(), 15000);
}

// One guest writes its variables as fast as its request rate allows into a full lobby: what it
// makes the server send to the others is budgeted in bytes, and the rest is refused to it.
void TstHostileClients::broadcastAmplification() {
    std::vector<TestPlayer> lobby;
    RawSession bad;
    QVERIFY(crowdLobby(lobby, bad));
    const int writes = 150;
    for (int i = 0; i < writes; ++i)
        bad.send(Commands::SetUserVars, vars("v", DataValue::fromUtf(text(850 + i % 10))));
    settle([&] {
        return bad.count(Commands::UserVarsError) == writes - 1 ||
               from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()) >= writes;
    });
    QVERIFY2(witness->isConnected(), "the witness was cut off");
    QCOMPARE(from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()), 1);
    QCOMPARE(bad.count(Commands::UserVarsError), writes - 1);
    // a budget, not a ban: once paid back, the next write goes out
    h->clock += 20000;
    bad.send(Commands::SetUserVars, vars("v", DataValue::fromUtf("calm")));
    QVERIFY(witness.events->waitFor(NetEvent::USER_VARIABLES_UPDATE, 2));
    QCOMPARE(from(witness.events->all(NetEvent::USER_VARIABLES_UPDATE), bad.userId()), 2);
    for (const TestPlayer& p : lobby)
        QVERIFY(p->isConnected());
}

// Leaving and entering the lobby in a loop: every change is announced to everyone there.
void TstHostileClients::roomChurn() {
    std::vector<TestPlayer> lobby;
    RawSession bad;
    QVERIFY(crowdLobby(lobby, bad));
    const int entries = witness.events->count(NetEvent::USER_ENTER_ROOM);
    for (int i = 0; i < 30; ++i) {
        bad.send(Commands::CreateRoom, matchRoom(QStringLiteral("churn-%1").arg(i)));
        bad.send(Commands::Join, join("lobby"));
    }
    settle([&] { return bad.count(Commands::RoomJoin) + bad.count(Commands::RoomJoinError) +
                            bad.count(Commands::RoomCreateError) >= 61; });
    QVERIFY2(witness.events->count(NetEvent::USER_ENTER_ROOM) - entries <= 4,
             qPrintable(QStringLiteral("%1 entries").arg(witness.events->count(NetEvent::USER_ENTER_ROOM) - entries)));
    QVERIFY(bad.count(Commands::RoomJoinError) + bad.count(Commands::RoomCreateError) >= 50);
}

// Accepted invitations whose match room name is long, names no room, or names a room already
// offered: none of them may leave anything behind in the server.
void TstHostileClients::invitationPileUp() {
    RawSession inviter, invitee;
    QVERIFY(inviter.open(h->server->tcpPort()) && invitee.open(h->server->tcpPort()));
    QVERIFY(inviter.login(false) && invitee.login(false));
    inviter.send(Commands::CreateRoom, matchRoom("pile"));
    QVERIFY(QTest::qWaitFor([&] { return inviter.count(Commands::RoomJoin) == 1; }, 3000));
    const int inviteeId = invitee.userId();
    const qint64 before = residentKb();
    int answers = 0, invitations = 0;
    const int rounds = 250;
    for (int round = 0; round < rounds; ++round) {
        // a 16,000-character name for most, a room that is not there or the inviter's own for some
        const QString room = round % 50 == 1 ? QStringLiteral("pile") : round % 50 == 2 ? QStringLiteral("nowhere")
                                                                                       : text(16000);
        for (int i = 0; i < 4; ++i) {
            DataObject invite;
            invite.putInt("to", inviteeId);
            DataObject p;
            p.putUtf("crm", room);
            invite.putObject("p", p);
            inviter.send(Commands::Invite, invite);
        }
        QVERIFY2(QTest::qWaitFor(
            [&] {
                inviter.pump();
                invitee.pump();
                int a = 0, n = 0;
                for (const Message& m : std::as_const(inviter.received))
                    a += m.command == Commands::InviteReply ? 1 : 0;
                for (const Message& m : std::as_const(invitee.received))
                    n += m.command == Commands::Invitation ? 1 : 0;
                return a + n >= 4;
            },
            3000),
            qPrintable(QStringLiteral("round %1").arg(round)));
        for (const Message& m : std::as_const(invitee.received))
            if (m.command == Commands::Invitation) {
                DataObject reply;
                reply.putInt("iid", m.params.getInt("iid"));
                reply.putByte("r", 0);
                invitee.send(Commands::InviteReply, reply);
                ++invitations;
            }
        QVERIFY(QTest::qWaitFor(
            [&] {
                inviter.pump();
                int a = 0;
                for (const Message& m : std::as_const(inviter.received))
                    a += m.command == Commands::InviteReply ? 1 : 0;
                return a >= 4;
            },
            3000));
        answers += 4;
        inviter.received.clear();
        invitee.received.clear();
    }
    QTest::qWait(50);
    const qint64 grown = residentKb() - before;
    QVERIFY2(grown < 12 * 1024, qPrintable(QStringLiteral("the server grew by %1 KiB").arg(grown)));
    // only the inviter's own room could be taken, once
    QVERIFY(h->server->zone().acceptedCount() <= 1);
    QCOMPARE(h->server->zone().invitationCount(), 0);
    QVERIFY(invitations < rounds); // the long names were never sent on
    QCOMPARE(answers, rounds * 4);
}

// Sessions that begin frames and finish them a byte at a time, or never.
void TstHostileClients::slowFrames() {
    std::vector<std::unique_ptr<RawSession>> slow;
    QByteArray start(4, 0);
    qToBigEndian<quint32>(60000, start.data());
    start += QByteArray(30000, 'z');
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_unique<RawSession>();
        QVERIFY(s->open(h->server->tcpPort()));
        QVERIFY(s->login(false));
        s->sendBytes(start);
        slow.push_back(std::move(s));
    }
    const quint64 expected = quint64(40) * quint64(start.size());
    QVERIFY(QTest::qWaitFor([&] {
        return h->server->stats().tcpBytesIn >= expected || h->server->stats().inputCuts > 0;
    }, 5000));
    QTest::qWait(100);
    // the server holds no more unfinished input than its limit, whatever the sessions send
    QVERIFY(h->server->bufferedInputBytes() <= h->settings.maxBufferedInputBytes + start.size());
    const auto open = [&] {
        return int(std::count_if(slow.begin(), slow.end(), [](const auto& s) { return s->connected(); }));
    };
    QVERIFY2(open() < 40, "every session holds its unfinished frame");
    QVERIFY(h->server->stats().inputCuts > 0);
    // a byte now and then is no frame: once the frame time is over, every one of them is closed
    h->clock += h->settings.frameTimeoutMs / 2;
    for (const auto& s : slow)
        if (s->connected())
            s->sendBytes("z");
    QTest::qWait(50);
    h->clock += h->settings.frameTimeoutMs / 2 + 1;
    h->server->housekeeping();
    for (const auto& s : slow)
        QVERIFY(s->waitClosed());
    QVERIFY(QTest::qWaitFor([&] { return h->server->bufferedInputBytes() == 0; }, 3000));
    QVERIFY(h->server->stats().slowFrameCuts > 0);
}

// Requests far beyond the rate: the ones over it are dropped undecoded (a malformed one among them
// is never even looked at), and a session that keeps on is closed.
void TstHostileClients::floodBeforeDecode() {
    RawSession flood;
    QVERIFY(flood.open(h->server->tcpPort()));
    QVERIFY(flood.login(false));
    QByteArray bytes;
    const QByteArray ping = Message{Commands::Ping, {}}.encodeFrame();
    for (int i = 0; i < 300; ++i)
        bytes += ping;
    const QByteArray broken = QByteArray::fromHex("00000003a1616b");
    for (int i = 0; i < 3000; ++i)
        bytes += broken;
    flood.sendBytes(bytes);
    QVERIFY(flood.waitClosed(5000));
    QCOMPARE(h->server->stats().badFrames, quint64(0));
    QCOMPARE(h->server->stats().floodCuts, quint64(1));
    // the login took one request of the burst
    QCOMPARE(flood.count(Commands::Pong), 2 * h->settings.tcpRatePerSecond - 1);
}

// The same over the UDP channel.
void TstHostileClients::udpFlood() {
    TestPlayer flood = h->player(true);
    QVERIFY(flood->isUdpReady());
    DataObject u;
    for (const char* k : {"x", "y", "xv", "yv", "tr"})
        u.putDouble(k, 1);
    for (int i = 0; i < 6000; ++i)
        flood->sendRoomExtensionRequest("U", u, true);
    QVERIFY(flood.events->waitFor(NetEvent::CONNECTION_LOST, 1, 5000));
    QVERIFY(h->server->stats().floodCuts >= 1);
}

QTEST_GUILESS_MAIN(TstHostileClients)
#include "tst_hostileclients.moc"
