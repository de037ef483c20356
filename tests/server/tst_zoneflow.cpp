/*
 * Runs a server and its clients against each other over real sockets and checks logins, rooms,
 * invitations, room variables, extension requests and the UDP channel from end to end. init gives
 * each test a new NetHarness, which holds the server, its settings and a clock that the tests move
 * by hand. A test sends through one player's client and then waits on the events that a player has
 * recorded. Those counts run on from the player's set-up, so a wait names the total it expects,
 * the lobby join included. Where nothing should happen, a test often sends one good request
 * afterwards and checks that its effect is the next to arrive.
 */
#include "NetHarness.h"

#include "protocol/Codec.h"
#include "protocol/Commands.h"
#include "protocol/EnetHost.h"

#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;
using kf::proto::Message;

namespace {

// Reads the copy of the room that this player's client holds, not the server's. Wait for the
// update at the same player first, or the old pair comes back.
QVector<qint32> pairOf(const TestPlayer& p, const QString& name) {
    return p->lastJoinedRoom().variable(name).value.toIntArray();
}

} // namespace

class TstZoneFlow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginGivesUniqueNamesNeverReused();
    void loginRefusals_data();
    void loginRefusals();
    void lobbyPresenceAndUserVariables();
    void lobbyEntriesBeyondTheJoinList();
    void fullChallenge();
    void refusal();
    void expiryAndLateReply();
    void uninvitedJoinRefused();
    void writeRulesOverTheWire();
    void positionEntriesAndClock();
    void gameplayRelayForcesSenderName();
    void badFrameClosesOnlyItsSession();
    void disconnectCleanup();
    void idleSessionDropped();
    void rateLimitPerSession();
    void droppedDatagramsStillDeliverEveryEventInOrder();
    void udpSetUpEndsInBoundedTime();
    void forgedUdpHelloRefused();
    void clientsSharingOneUdpHost();

private:
    // The players are locals of the test functions, so they are gone before cleanup destroys the
    // server they talk to.
    std::unique_ptr<NetHarness> h;
};

void TstZoneFlow::init() {
    h = std::make_unique<NetHarness>();
    // A failed check in init makes Qt Test skip the test function, so no test runs against a
    // server that did not start.
    QVERIFY(h->start());
}

void TstZoneFlow::cleanup() { h.reset(); }

void TstZoneFlow::loginGivesUniqueNamesNeverReused() {
    // The two flags leave out the UDP set-up and the lobby join; these players are only logged in.
    TestPlayer a = h->player(false, false), b = h->player(false, false);
    QVERIFY(a->isLoggedIn() && b->isLoggedIn());
    QVERIFY(a.name() != b.name());
    QVERIFY(a.id() != b.id());
    const int oldId = b.id();
    const QString oldName = b.name();
    b->disconnectFromServer();
    // The server has to forget b before c logs in. While b was still there, its id and name would
    // be taken anyway and the test would show nothing about reuse.
    QVERIFY(QTest::qWaitFor([&] { return h->server->zone().userCount() == 1; }, 3000));
    TestPlayer c = h->player(false, false);
    QVERIFY(c->isLoggedIn());
    QVERIFY(c.id() != oldId && c.id() != a.id());
    QVERIFY(c.name() != oldName);
}

// Each row departs from a plain guest login to GameZone in one point only, so a refusal can be put
// down to that point.
void TstZoneFlow::loginRefusals_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("other zone") << "TZone" << "" << "";
    QTest::newRow("named user") << "GameZone" << "admin" << "";
    QTest::newRow("password") << "GameZone" << "" << "secret";
}

void TstZoneFlow::loginRefusals() {
    QFETCH(QString, zone);
    QFETCH(QString, user);
    QFETCH(QString, password);
    TestPlayer p;
    p.client = std::make_unique<kf::ServerClient>();
    // The player is put together by hand, because this login is meant to fail. The recorder is
    // attached before connectToServer, so that no event can come before it listens.
    p.events = std::make_unique<EventRecorder>(*p.client);
    p->setConfig(h->clientConfig());
    p->connectToServer();
    QVERIFY(p.events->waitFor(NetEvent::CONNECTION));
    p->login(zone, user, password);
    QVERIFY(p.events->waitFor(NetEvent::LOGIN_ERROR));
    QCOMPARE(p.events->count(NetEvent::LOGIN), 0);
    QVERIFY(!p->isLoggedIn());
}

void TstZoneFlow::lobbyPresenceAndUserVariables() {
    TestPlayer a = h->player();
    TestPlayer b = h->player();
    // a was in the lobby first and learns of b by an event. b, who came second, finds a in the
    // user list of its own join.
    QVERIFY(a.events->waitFor(NetEvent::USER_ENTER_ROOM));
    QCOMPARE(a.events->last(NetEvent::USER_ENTER_ROOM).user.name, b.name());
    QVERIFY(b->lastJoinedRoom().userIds.contains(a.id()));
    QCOMPARE(b->userById(a.id()).name, a.name());

    DataObject uo;
    uo.putUtf("udn", "Bobby");
    uo.putByte("utt", 2);
    DataObject vars;
    vars.putObject("uo", uo);
    b->setUserVariables(vars);
    QVERIFY(a.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
    // The writer gets the event as well, and its own copy, read through mySelf, is brought up to
    // date with it.
    QVERIFY(b.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
    const NetEvent e = a.events->last(NetEvent::USER_VARIABLES_UPDATE);
    QCOMPARE(e.user.id, b.id());
    QCOMPARE(e.changedVars, QStringList{"uo"});
    QCOMPARE(a->userById(b.id()).variables.getObject("uo").getUtf("udn"), QString("Bobby"));
    QCOMPARE(b->mySelf().variables.getObject("uo").getByte("utt"), quint8(2));

    // a user in no room is seen by nobody
    TestPlayer c = h->player(false, false);
    c->setUserVariables(vars);
    QVERIFY(c.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
    // c has heard its own write by now, so the server has dealt with it. The 1 is b's update from
    // before.
    QCOMPARE(a.events->count(NetEvent::USER_VARIABLES_UPDATE), 1);
}

// A join answer lists the first users of the room; the others follow as entries, which carry
// each user's variables as they are now, not as they were when the user came in.
void TstZoneFlow::lobbyEntriesBeyondTheJoinList() {
    // init has already started a server with the default limit. The limit must be set before
    // start, so the whole harness is replaced.
    h = std::make_unique<NetHarness>();
    h->settings.lobbyJoinListLimit = 1;
    QVERIFY(h->start());
    TestPlayer a = h->player(), b = h->player(), c = h->player();
    DataObject uo;
    uo.putUtf("udn", "Bobby");
    DataObject vars;
    vars.putObject("uo", uo);
    b->setUserVariables(vars);
    // d may join only when the server has taken b's new variable; otherwise d could be shown b
    // without it.
    QVERIFY(a.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
    TestPlayer d = h->player();
    // With a limit of 1 the join answer cannot list everyone. After two entries d's room must hold
    // four ids: a, b, c and its own.
    QVERIFY(d.events->waitFor(NetEvent::USER_ENTER_ROOM, 2));
    QCOMPARE(d->lastJoinedRoom().userIds.size(), 4);
    QCOMPARE(d->userById(b.id()).variables.getObject("uo").getUtf("udn"), QString("Bobby"));
    QCOMPARE(d->userById(c.id()).name, c.name());
    QCOMPARE(d->userById(a.id()).name, a.name());
}

void TstZoneFlow::fullChallenge() {
    TestPlayer a = h->player(), b = h->player();
    // After challenge the inviter sits in the new game room, while b is still in the lobby with an
    // invitation it has not answered.
    QVERIFY(h->challenge(a, b, "match-1"));
    const NetEvent inv = b.events->last(NetEvent::INVITATION);
    QCOMPARE(inv.invitation.inviter.name, a.name());
    QCOMPARE(inv.invitation.secondsForAnswer, 20);
    QCOMPARE(inv.invitation.params.getUtf("crm"), QString("match-1"));
    QCOMPARE(inv.invitation.params.getByte("cmt"), quint8(1));

    const kf::NetRoom room = a->lastJoinedRoom();
    QCOMPARE(room.name, QString("match-1"));
    QVERIFY(room.isGame);
    QCOMPARE(room.groupId, QString("kw"));
    QCOMPARE(room.variables.size(), 13);
    QCOMPARE(room.variable("rp1").value.toUtf(), a.name());
    QCOMPARE(room.variable("rmn").value.toInt(), 2);
    QVERIFY(room.variable("rph").persistent);
    QVERIFY(!a->roomByName("lobby").isValid()); // the creator left the lobby
    // b is still in the lobby and therefore sees a leave it.
    QVERIFY(b.events->waitFor(NetEvent::USER_EXIT_ROOM));

    QVERIFY(h->accept(b, a, "match-1"));
    // Reply code 0 is a yes; refusal and expiry give other codes.
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, 0);
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).user.id, b.id());
    QCOMPARE(b->lastJoinedRoom().name, QString("match-1"));
    QCOMPARE(a->lastJoinedRoom().variable("rp2").value.toUtf(), b.name());
    QVERIFY(b.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE)); // the setter hears its own write

    a->setRoomVariables({{"rp1s", DataValue::fromBool(true), true}});
    // The first update a heard was b's name in rp2, written as b came in; this is the second. Only
    // one of the two flags is set, so no C may have been sent yet.
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, 2));
    QCOMPARE(a.events->responses("C").size(), size_t(0));
    b->setRoomVariables({{"rp2s", DataValue::fromBool(true), true}});
    // With rp2s both flags are true, and each of the two players gets the C.
    QVERIFY(a.events->waitForResponse("C"));
    QVERIFY(b.events->waitForResponse("C"));
    // a later flip of the flags announces nothing again
    a->setRoomVariables({{"rp1s", DataValue::fromBool(false), true}});
    a->setRoomVariables({{"rp1s", DataValue::fromBool(true), true}});
    // The five that b has heard are rp2, rp1s true, rp2s true, rp1s false and rp1s true. Waiting
    // for the fifth means that both flips have been handled before the C responses are counted.
    QVERIFY(b.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, 5));
    QCOMPARE(a.events->responses("C").size(), size_t(1));
    QCOMPARE(b.events->responses("C").size(), size_t(1));
}

void TstZoneFlow::refusal() {
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "match-r"));
    // Code 1 refuses. The inviter must get the same code, and no right to enter the room comes of
    // it.
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 1);
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, 1);
    b->joinRoom("match-r");
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
    // A join that fails must not cost the user the room it is in: b is still in the lobby.
    QCOMPARE(b->lastJoinedRoom().name, QString("lobby"));
}

void TstZoneFlow::expiryAndLateReply() {
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "match-x"));
    // The invitation allows 20 seconds and the clock counts milliseconds. At 19000 it must still
    // be open, and the next 1000 bring it to its end.
    h->clock += 19000;
    h->server->housekeeping();
    // An event that should not come cannot be waited for, so a wrong one is given 50 ms to arrive.
    QTest::qWait(50);
    QCOMPARE(a.events->count(NetEvent::INVITATION_REPLY), 0);
    h->clock += 1000;
    h->server->housekeeping();
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    QVERIFY(a.events->last(NetEvent::INVITATION_REPLY).replyCode != 0);
    // the answer comes too late for the invitee
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    // The late yes comes back to b as an error and is not passed on: a keeps the one reply it got
    // at expiry. Nor does it open the room to b.
    QVERIFY(b.events->waitFor(NetEvent::INVITATION_REPLY_ERROR));
    QCOMPARE(a.events->count(NetEvent::INVITATION_REPLY), 1);
    b->joinRoom("match-x");
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
}

void TstZoneFlow::uninvitedJoinRefused() {
    TestPlayer a = h->player(), b = h->player(), c = h->player();
    QVERIFY(h->challenge(a, b, "match-u"));
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    // c knows the name of the room but was not invited; the name alone must not let it in.
    c->joinRoom("match-u");
    QVERIFY(c.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
    b->joinRoom("match-u");
    // The lobby was b's first join, so this is the second, and the return to the lobby below is
    // the third.
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN, 2));
    QCOMPARE(b->lastJoinedRoom().name, QString("match-u"));
    // the grant is spent: after leaving, b cannot come back on it
    b->joinRoom("lobby");
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN, 3));
    // a is still in the room, so the room exists and the refusal can only concern b's right to
    // enter.
    b->joinRoom("match-u");
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
}

void TstZoneFlow::writeRulesOverTheWire() {
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "match-w"));
    QVERIFY(h->accept(b, a, "match-w"));
    // Each step waits for one update more than the last, so every check looks at the result of the
    // write just before it.
    int updates = a.events->count(NetEvent::ROOM_VARIABLES_UPDATE);
    // a owns the first place of the pair and b the second; what a writer puts in the other's place
    // is ignored. So {5, 77} from a is stored as {5, 0}, {0, 2} from b makes it {5, 2}, and {9, 3}
    // from b makes it {5, 3}.
    a->setRoomVariables({{"rpc", DataValue::fromIntArray({5, 77}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    QCOMPARE(pairOf(a, "rpc"), (QVector<qint32>{5, 0}));
    b->setRoomVariables({{"rpc", DataValue::fromIntArray({0, 2}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    QCOMPARE(pairOf(a, "rpc"), (QVector<qint32>{5, 2}));
    b->setRoomVariables({{"rpc", DataValue::fromIntArray({9, 3}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    QCOMPARE(pairOf(a, "rpc"), (QVector<qint32>{5, 3}));
    QCOMPARE(pairOf(b, "rpc"), (QVector<qint32>{5, 3}));
    b->setRoomVariables({{"rpt", DataValue::fromIntArray({0, 1}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    // rpt is not merged place by place as rpc is. b has written {0, 1}, a now writes {1, 1}, and
    // the pair ends as {1, 0}: only the last writer's place is set.
    a->setRoomVariables({{"rpt", DataValue::fromIntArray({1, 1}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    QCOMPARE(pairOf(a, "rpt"), (QVector<qint32>{1, 0}));

    // refused writes change nothing and send nothing; a good one after them is the next update
    b->setRoomVariables({{"rp1", DataValue::fromUtf(b.name()), true}});
    b->setRoomVariables({{"rmt", DataValue::fromInt(5), true}});
    b->setRoomVariables({{"rp1s", DataValue::fromBool(true), true}});
    b->setRoomVariables({{"rp2", DataValue::fromUtf("someone"), true}});
    a->setRoomVariables({{"rp2s", DataValue::fromBool(true), true}});
    b->setRoomVariables({{"rpd", DataValue::fromIntArray({0, 1}), true}});
    QVERIFY(a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, ++updates));
    // b sent rpd after its four refused writes on the same connection. That the next update
    // carries rpd alone shows that none of the four was sent out.
    QCOMPARE(a.events->last(NetEvent::ROOM_VARIABLES_UPDATE).changedVars, QStringList{"rpd"});
    const kf::NetRoom room = a->lastJoinedRoom();
    QCOMPARE(room.variable("rp1").value.toUtf(), a.name());
    QCOMPARE(room.variable("rp2").value.toUtf(), b.name());
    QCOMPARE(room.variable("rmt").value.toInt(), 1);
    QCOMPARE(room.variable("rp1s").value.toBool(), false);
    QCOMPARE(room.variable("rp2s").value.toBool(), false);
}

void TstZoneFlow::positionEntriesAndClock() {
    TestPlayer a = h->player(true), b = h->player(true);
    QVERIFY(h->challenge(a, b, "match-p"));
    QVERIFY(h->accept(b, a, "match-p"));
    DataObject u;
    u.putDouble("x", 10.5);
    u.putDouble("y", 20);
    u.putDouble("xv", 1);
    u.putDouble("yv", -1);
    u.putDouble("tr", 0.25);
    u.putInt("sc", 1);
    u.putInt("t", 0);
    // The clock is set to round values because the server stamps them into its answers, where they
    // are compared exactly.
    h->clock = 5000;
    a->sendRoomExtensionRequest("U", u, true);
    // The clock may move only when a's answer is here; a request still on its way would be stamped
    // 5200 and not 5000.
    QVERIFY(a.events->waitForResponse("U"));
    h->clock = 5200;
    u.putDouble("x", 99);
    b->sendRoomExtensionRequest("U", u, true);
    QVERIFY(b.events->waitForResponse("U"));
    // The answer carries the server's time in t and one object for each player under that player's
    // name. Each T is the time at which that player's entry came in, so a's stays 5000 while t is
    // already 5200.
    const DataObject p = b.events->responses("U").back().params;
    QCOMPARE(p.getLong("t"), qint64(5200));
    QCOMPARE(p.getObject(a.name()).getInt("T"), 5000);
    QCOMPARE(p.getObject(a.name()).getDouble("x"), 10.5);
    QCOMPARE(p.getObject(a.name()).getDouble("tr"), 0.25);
    QCOMPARE(p.getObject(b.name()).getInt("T"), 5200);
    QCOMPARE(p.getObject(b.name()).getDouble("x"), 99.0);
    // only the sender gets the answer
    QCOMPARE(a.events->responses("U").size(), size_t(1));
    // a position that is not a number is dropped
    u.putDouble("x", std::numeric_limits<double>::quiet_NaN());
    // This gets no answer. If it did, it could be taken for the second response below, and the
    // comparison with 1.0 would fail.
    a->sendRoomExtensionRequest("U", u, true);
    u.putDouble("x", 1);
    a->sendRoomExtensionRequest("U", u, false); // over TCP it works too
    QVERIFY(a.events->waitForResponse("U", 2));
    QCOMPARE(a.events->responses("U").back().params.getObject(a.name()).getDouble("x"), 1.0);
}

void TstZoneFlow::gameplayRelayForcesSenderName() {
    TestPlayer a = h->player(true), b = h->player(true);
    QVERIFY(h->challenge(a, b, "match-g"));
    QVERIFY(h->accept(b, a, "match-g"));
    DataObject bad;
    bad.putInt("x", 1);
    // Three requests that must not reach b: an unknown name after GU., no name after it, and a
    // command the room does not know.
    a->sendRoomExtensionRequest("GU.hack", bad, true);
    a->sendRoomExtensionRequest("GU.", bad, true);
    a->sendRoomExtensionRequest("XX", bad, true);
    DataObject cc;
    cc.putByte("cc", 3);
    cc.putUtf("pn", b.name()); // a forged sender
    a->sendRoomExtensionRequest("GU.cc", cc, true);
    // The response arrives as cc, without the GU. in front of it.
    QVERIFY(b.events->waitForResponse("cc"));
    QVERIFY(a.events->waitForResponse("cc")); // the sender's own comes back too
    const NetEvent e = b.events->responses("cc").front();
    // The server puts in the sender's name itself, over whatever the request said, so b can rely
    // on pn.
    QCOMPARE(e.params.getUtf("pn"), a.name());
    QCOMPARE(e.params.getByte("cc"), quint8(3));
    QCOMPARE(e.roomId, b->lastJoinedRoom().id);
    // One response in all: the three requests before cc were dropped and not passed on.
    QCOMPARE(b.events->count(NetEvent::EXTENSION_RESPONSE), 1);
}

void TstZoneFlow::badFrameClosesOnlyItsSession() {
    TestPlayer a = h->player();
    // Writes to a bare TCP socket, so the test can send bytes that are no proper message.
    RawSession raw;
    QVERIFY(raw.open(h->server->tcpPort()));
    QVERIFY(raw.login());
    DataObject join;
    join.putUtf("rn", "lobby");
    raw.send(kf::proto::Commands::Join, join);
    // a must have seen the newcomer first; the exit it hears later then belongs to that session.
    QVERIFY(a.events->waitFor(NetEvent::USER_ENTER_ROOM));
    // a frame with a sound length and a broken body
    raw.socket.write(QByteArray::fromHex("00000003a1616b"));
    raw.socket.flush();
    QVERIFY(QTest::qWaitFor([&] { return raw.socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    QVERIFY(a.events->waitFor(NetEvent::USER_EXIT_ROOM));
    QVERIFY(a->isConnected());
    QCOMPARE(h->server->stats().badFrames, quint64(1));
    // and a length beyond the limit
    RawSession huge;
    QVERIFY(huge.open(h->server->tcpPort()));
    // Announces 2147483647 bytes and sends one. The server has to close on the length alone, since
    // the rest never comes.
    huge.socket.write(QByteArray::fromHex("7fffffff00"));
    huge.socket.flush();
    QVERIFY(QTest::qWaitFor([&] { return huge.socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    DataObject vars;
    vars.putInt("n", 1);
    a->setUserVariables(vars);
    // After both closures a is still served, not merely still connected.
    QVERIFY(a.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
}

void TstZoneFlow::disconnectCleanup() {
    TestPlayer a = h->player(), b = h->player(), c = h->player();
    QVERIFY(h->challenge(a, b, "match-d"));
    QVERIFY(h->accept(b, a, "match-d"));
    const int bId = b.id();
    b->disconnectFromServer();
    QVERIFY(a.events->waitFor(NetEvent::USER_EXIT_ROOM));
    QCOMPARE(a.events->last(NetEvent::USER_EXIT_ROOM).user.id, bId);
    // One player is left in the match room, so it has to stay until a goes too.
    QVERIFY(h->server->zone().room("match-d"));
    a->joinRoom("lobby");
    // a's joins so far are the lobby, match-d and now the lobby again.
    QVERIFY(a.events->waitFor(NetEvent::ROOM_JOIN, 3));
    QVERIFY(!h->server->zone().room("match-d")); // the empty match room is gone
    QVERIFY(h->server->zone().room("lobby"));

    // the invitee leaves: the inviter is answered with a refusal
    TestPlayer d = h->player();
    DataObject params;
    params.putUtf("crm", "match-e");
    a->sendInvitation(d.id(), 20, params);
    QVERIFY(d.events->waitFor(NetEvent::INVITATION));
    d->disconnectFromServer();
    // The first reply was b's yes to match-d. This second one comes from the server, as d never
    // answered.
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY, 2));
    QVERIFY(a.events->last(NetEvent::INVITATION_REPLY).replyCode != 0);

    // the inviter leaves: the invitation is gone for the invitee
    a->sendInvitation(c.id(), 20, params);
    QVERIFY(c.events->waitFor(NetEvent::INVITATION));
    a->disconnectFromServer();
    // The server must have noticed that a is gone before c answers, or the yes could still find
    // the invitation.
    QVERIFY(QTest::qWaitFor([&] { return h->server->zone().invitationCount() == 0; }, 3000));
    c->replyToInvitation(c.events->last(NetEvent::INVITATION).invitation.id, 0);
    QVERIFY(c.events->waitFor(NetEvent::INVITATION_REPLY_ERROR));
    // Of the four players a, b and d have left, which leaves c.
    QCOMPARE(h->server->zone().userCount(), 1);
}

void TstZoneFlow::idleSessionDropped() {
    TestPlayer a = h->player();
    RawSession silent, unnamed;
    QVERIFY(silent.open(h->server->tcpPort()));
    QVERIFY(silent.login());
    QVERIFY(unnamed.open(h->server->tcpPort()));
    // The three are a, the silent one and the one that never logs in. All must be known to the
    // server before the clock jumps, since their waiting time counts from then.
    QVERIFY(QTest::qWaitFor([&] { return h->server->sessionCount() == 3; }, 3000));
    h->clock += h->settings.loginTimeoutMs + 1;
    a->setUserVariables(DataObject{}); // refused, but it is traffic: a stays fresh
    DataObject v;
    v.putInt("k", 1);
    a->setUserVariables(v);
    // Once this update is back, the server has read a's traffic at the new time, and housekeeping
    // can run without dropping a.
    QVERIFY(a.events->waitFor(NetEvent::USER_VARIABLES_UPDATE));
    h->server->housekeeping();
    QVERIFY(QTest::qWaitFor([&] { return unnamed.socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    // The login limit concerns only sessions that have not logged in. This one has, and the idle
    // limit has not run out for it.
    QCOMPARE(silent.socket.state(), QAbstractSocket::ConnectedState);
    // The silent session was last heard before the first jump, so it is now past the idle limit. a
    // writes again at the new time and stays.
    h->clock += h->settings.idleTimeoutMs;
    a->setUserVariables(v);
    QVERIFY(a.events->waitFor(NetEvent::USER_VARIABLES_UPDATE, 2));
    h->server->housekeeping();
    QVERIFY(QTest::qWaitFor([&] { return silent.socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    QVERIFY(a->isConnected());
}

void TstZoneFlow::rateLimitPerSession() {
    RawSession flood;
    QVERIFY(flood.open(h->server->tcpPort()));
    for (int i = 0; i < 500; ++i)
        flood.send(kf::proto::Commands::Ping);
    // the clock stands still: exactly the burst passes
    const int burst = 2 * h->settings.tcpRatePerSecond;
    QVERIFY(QTest::qWaitFor([&] { return flood.count(kf::proto::Commands::Pong) >= burst; }, 5000));
    // Time for answers beyond the burst to turn up, if the limit let them through.
    QTest::qWait(100);
    QCOMPARE(flood.count(kf::proto::Commands::Pong), burst);
    QCOMPARE(h->server->stats().rateLimited, quint64(500 - burst));
    // another session has its own budget
    TestPlayer a = h->player();
    QVERIFY(a->isLoggedIn());
}

void TstZoneFlow::droppedDatagramsStillDeliverEveryEventInOrder() {
    TestPlayer a = h->player(true), b = h->player(true);
    QVERIFY(h->challenge(a, b, "match-l"));
    QVERIFY(h->accept(b, a, "match-l"));
    // lose every third datagram into b, every fourth into the server
    int intoB = 0, intoServer = 0, droppedB = 0, droppedServer = 0;
    // The count goes up before the test, so datagrams 3, 6, 9 and so on are lost.
    b->setUdpDropFilter([&](const QByteArray&) {
        const bool drop = ++intoB % 3 == 0;
        droppedB += drop ? 1 : 0;
        return drop;
    });
    h->server->udpHost().setDropFilter([&](const QByteArray&) {
        const bool drop = ++intoServer % 4 == 0;
        droppedServer += drop ? 1 : 0;
        return drop;
    });
    const int events = 60;
    for (int i = 0; i < events; ++i) {
        DataObject cc;
        // The byte is the event's place in the row, 0 to 59, and is what the order is checked by
        // at the end.
        cc.putByte("cc", quint8(i));
        a->sendRoomExtensionRequest("GU.cc", cc, true);
        // The short waits run the event loop, so sending, loss and resending overlap.
        if (i % 10 == 0)
            QTest::qWait(5);
    }
    // What is lost has to be sent again after a delay, hence the long limit of 20 seconds.
    QVERIFY(b.events->waitForResponse("cc", events, 20000));
    const auto got = b.events->responses("cc");
    QCOMPARE(int(got.size()), events);
    for (int i = 0; i < events; ++i)
        QCOMPARE(int(got[size_t(i)].params.getByte("cc")), i);
    // Without a loss in both directions the test would pass and prove nothing.
    QVERIFY(droppedB > 0);
    QVERIFY(droppedServer > 0);
    // The server lives on until cleanup, but its filter counts in variables of this function, so
    // it is taken out here.
    h->server->udpHost().setDropFilter({});
}

void TstZoneFlow::udpSetUpEndsInBoundedTime() {
    TestPlayer a = h->player(false, false);
    QUdpSocket sink; // takes the handshake and never answers
    // No port is given, so the system picks a free one, and the client is pointed at it below.
    QVERIFY(sink.bind(QHostAddress::LocalHost));
    kf::ClientConfig cfg = h->clientConfig();
    cfg.udpPort = sink.localPort();
    a->setConfig(cfg);
    // Of these limits only the 300 lies under the 3000 that the wait below allows, so it is the
    // one that must end the attempt.
    a->setTimeouts({10000, 10000, 10000, 300, 5000});
    a->initUdp();
    QVERIFY(a.events->waitFor(NetEvent::UDP_INIT, 1, 3000));
    // A failed set-up is reported by the same event as a good one, so listeners have to look at
    // success.
    QVERIFY(!a.events->last(NetEvent::UDP_INIT).success);
    QVERIFY(!a->isUdpReady());
    // a second attempt at the real port succeeds
    a->setConfig(h->clientConfig());
    // The login over TCP has outlived the failed attempt, so the set-up can simply be started
    // again.
    a->initUdp();
    QVERIFY(a.events->waitFor(NetEvent::UDP_INIT, 2, 3000));
    QVERIFY(a.events->last(NetEvent::UDP_INIT).success);
}

// A datagram peer that claims another user's session: with a wrong key, or the right user id and
// no key, it is refused and cut off, and the real user's own set-up still works afterwards.
void TstZoneFlow::forgedUdpHelloRefused() {
    TestPlayer victim = h->player(false, false);
    // The second key is a null string, which stands for a hello without any key field.
    for (const QString& key : {QStringLiteral("00112233445566778899aabbccddeeff"), QString()}) {
        kf::proto::EnetHost forger;
        QVERIFY(forger.open(kf::proto::Commands::ChannelCount));
        QStringList got;
        bool cut = false;
        forger.onReceive = [&](ENetPeer*, quint8, const QByteArray& b) {
            if (auto m = Message::decode(b))
                got << m->command;
        };
        forger.onDisconnect = [&](ENetPeer*) { cut = true; };
        // The claim is the first thing sent on the new connection. The handlers are in place
        // before connectTo, so neither the answer nor the cut can be missed.
        forger.onConnect = [&](ENetPeer* peer) {
            DataObject hello;
            hello.putInt("uid", victim.id());
            if (!key.isNull())
                hello.putUtf("key", key);
            forger.send(peer, kf::proto::Commands::ReliableChannel, Message{kf::proto::Commands::UdpHello, hello}.encode(),
                        true);
        };
        QVERIFY(forger.connectTo(QHostAddress::LocalHost, h->server->udpPort(), kf::proto::Commands::ChannelCount, 0));
        QVERIFY(QTest::qWaitFor([&] { return cut; }, 5000));
        // Exactly one answer, the error. Anything else in the list would mean that the server had
        // treated the peer as the victim.
        QCOMPARE(got, QStringList{kf::proto::Commands::UdpError});
    }
    victim->initUdp();
    QVERIFY(victim.events->waitFor(NetEvent::UDP_INIT));
    QVERIFY(victim.events->last(NetEvent::UDP_INIT).success);
}

// Processes that run many clients send them all through one UDP host: each client still gets
// only its own answers, and one leaving does not take the channel from the others.
void TstZoneFlow::clientsSharingOneUdpHost() {
    // Declared before the players, so it is destroyed after the clients that send through it.
    kf::proto::EnetHost shared;
    QVERIFY(shared.open(kf::proto::Commands::ChannelCount, 4));
    TestPlayer a = h->player(true, true, &shared), b = h->player(true, true, &shared);
    QVERIFY(a->isUdpReady() && b->isUdpReady());
    QVERIFY(h->challenge(a, b, "match-shared"));
    QVERIFY(h->accept(b, a, "match-shared"));
    DataObject u;
    for (const char* k : {"y", "xv", "yv", "tr"})
        u.putDouble(k, 0);
    u.putDouble("x", 1);
    a->sendRoomExtensionRequest("U", u, true);
    u.putDouble("x", 2);
    b->sendRoomExtensionRequest("U", u, true);
    QVERIFY(a.events->waitForResponse("U"));
    QVERIFY(b.events->waitForResponse("U"));
    QTest::qWait(100);
    // An answer handed to the wrong client would show as a second one here; the wait above gives
    // it time to come.
    QCOMPARE(a.events->responses("U").size(), size_t(1));
    QCOMPARE(b.events->responses("U").size(), size_t(1));
    QCOMPARE(b.events->responses("U").back().params.getObject(b.name()).getDouble("x"), 2.0);
    QCOMPARE(a->udpBytesSent(), quint64(0)); // the host's bytes, not the client's
    // a leaves while the host stays open. b must still be ready and get a further answer, with its
    // new x of 3.
    a->disconnectFromServer();
    u.putDouble("x", 3);
    b->sendRoomExtensionRequest("U", u, true);
    QVERIFY(b.events->waitForResponse("U", 2));
    QVERIFY(b->isUdpReady());
    QCOMPARE(b.events->responses("U").back().params.getObject(b.name()).getDouble("x"), 3.0);
}

QTEST_GUILESS_MAIN(TstZoneFlow)
#include "tst_zoneflow.moc"
