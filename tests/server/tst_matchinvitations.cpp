// Challenges as the inviter sees them: an acceptance counts only when the inviter stands in the
// match room it named, reply errors go to repliers alone, and an inviter whose accepted invitee
// does not come (or goes) hears that the invitee left the match room.

#include "NetHarness.h"

#include "protocol/Commands.h"

#include <QtTest>

using kf::NetEvent;
using kf::proto::Commands;
using kf::proto::DataObject;

namespace {

DataObject challengeParams(const QString& room) {
    DataObject p;
    p.putUtf("crm", room);
    p.putUtf("csn", "Challenger");
    p.putByte("cmt", 0);
    p.putByte("cmn", 1);
    return p;
}

} // namespace

class TstMatchInvitations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acceptanceNeedsTheInviterInItsRoom_data();
    void acceptanceNeedsTheInviterInItsRoom();
    void replyErrorsGoOnlyToRepliers();
    void acceptedInviteeWhoNeverComes();
    void acceptedInviteeLeavesBeforeJoining_data();
    void acceptedInviteeLeavesBeforeJoining();
    void acceptedInviteeWhoCameAndWent();
    void invitationNotSentIsAnsweredAtOnce_data();
    void invitationNotSentIsAnsweredAtOnce();

private:
    std::unique_ptr<NetHarness> h;
};

void TstMatchInvitations::init() {
    h = std::make_unique<NetHarness>();
    QVERIFY(h->start());
}

void TstMatchInvitations::cleanup() { h.reset(); }

void TstMatchInvitations::acceptanceNeedsTheInviterInItsRoom_data() {
    QTest::addColumn<QString>("setUp");
    QTest::newRow("the room is not there") << "none";
    QTest::newRow("the inviter left its room") << "left";
    QTest::newRow("another player's room") << "other";
    QTest::newRow("no room named") << "unnamed";
    QTest::newRow("the room was offered to another") << "offered";
}

void TstMatchInvitations::acceptanceNeedsTheInviterInItsRoom() {
    QFETCH(QString, setUp);
    TestPlayer a = h->player(), b = h->player(), c = h->player();
    const QString room = setUp == "other" ? QStringLiteral("c-room") : QStringLiteral("a-room");
    if (setUp == "left" || setUp == "offered") {
        a->createRoom(NetHarness::matchRoom("a-room", a.name()));
        QVERIFY(a.events->waitFor(NetEvent::ROOM_JOIN, 2));
    }
    if (setUp == "left") {
        a->joinRoom("lobby");
        QVERIFY(a.events->waitFor(NetEvent::ROOM_JOIN, 3));
    }
    if (setUp == "other") {
        c->createRoom(NetHarness::matchRoom("c-room", c.name()));
        QVERIFY(c.events->waitFor(NetEvent::ROOM_JOIN, 2));
    }
    if (setUp == "offered") {
        a->sendInvitation(c.id(), 20, challengeParams(room));
        QVERIFY(c.events->waitFor(NetEvent::INVITATION));
        c->replyToInvitation(c.events->last(NetEvent::INVITATION).invitation.id, 0);
        QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
        QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, 0);
    }
    const int replies = a.events->count(NetEvent::INVITATION_REPLY);
    a->sendInvitation(b.id(), 20, setUp == "unnamed" ? DataObject{} : challengeParams(room));
    QVERIFY(b.events->waitFor(NetEvent::INVITATION));
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY, replies + 1));
    const NetEvent answer = a.events->last(NetEvent::INVITATION_REPLY);
    QCOMPARE(answer.replyCode, Commands::ReplyNoMatchRoom);
    QCOMPARE(answer.user.id, b.id());
    QVERIFY(b.events->waitFor(NetEvent::INVITATION_REPLY_ERROR));
    QCOMPARE(a.events->count(NetEvent::INVITATION_REPLY_ERROR), 0);
    // nothing waits for b there
    b->joinRoom(room);
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
    QCOMPARE(b->lastJoinedRoom().name, QString("lobby"));
    QCOMPARE(h->server->zone().acceptedCount(), setUp == "offered" ? 1 : 0);
}

void TstMatchInvitations::replyErrorsGoOnlyToRepliers() {
    TestPlayer a = h->player(), b = h->player(), c = h->player();
    QVERIFY(h->challenge(a, b, "m-errors"));
    const int iid = b.events->last(NetEvent::INVITATION).invitation.id;
    c->replyToInvitation(iid, 0); // not c's invitation
    QVERIFY(c.events->waitFor(NetEvent::INVITATION_REPLY_ERROR));
    b->replyToInvitation(iid, 7); // not a reply code
    QVERIFY(b.events->waitFor(NetEvent::INVITATION_REPLY_ERROR));
    h->clock += 20000;
    h->server->housekeeping();
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, Commands::ReplyExpired);
    b->replyToInvitation(iid, 0); // too late
    QVERIFY(b.events->waitFor(NetEvent::INVITATION_REPLY_ERROR, 2));
    QTest::qWait(50);
    QCOMPARE(a.events->count(NetEvent::INVITATION_REPLY_ERROR), 0);
    QCOMPARE(a.events->count(NetEvent::INVITATION_REPLY), 1);
}

// The invitee accepts and never joins: about ten seconds later the match room ends for the
// inviter as though the invitee had left it.
void TstMatchInvitations::acceptedInviteeWhoNeverComes() {
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "m-never"));
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, 0);
    QCOMPARE(h->server->zone().acceptedCount(), 1);
    h->clock += h->settings.acceptedJoinTimeoutMs - 1;
    h->server->housekeeping();
    QTest::qWait(50);
    QCOMPARE(a.events->count(NetEvent::USER_EXIT_ROOM), 0);
    h->clock += 1;
    h->server->housekeeping();
    QVERIFY(a.events->waitFor(NetEvent::USER_EXIT_ROOM));
    const NetEvent left = a.events->last(NetEvent::USER_EXIT_ROOM);
    QCOMPARE(left.user.name, b.name());
    QCOMPARE(left.user.id, b.id());
    QCOMPARE(left.room.name, QString("m-never"));
    QCOMPARE(h->server->zone().acceptedCount(), 0);
    // too late now
    b->joinRoom("m-never");
    QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
}

void TstMatchInvitations::acceptedInviteeLeavesBeforeJoining_data() {
    QTest::addColumn<bool>("disconnect");
    QTest::newRow("disconnects") << true;
    QTest::newRow("goes to a room of its own") << false;
}

// The invitee goes before it joins: the room is closed to it at once, and the inviter hears that
// it left when the acceptance would have run out (the inviter's match listens for the opponent's
// exit only once it has loaded, a few seconds after the acceptance).
void TstMatchInvitations::acceptedInviteeLeavesBeforeJoining() {
    QFETCH(bool, disconnect);
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "m-gone"));
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    const QString name = b.name();
    if (disconnect) {
        b->disconnectFromServer();
        QVERIFY(QTest::qWaitFor([&] { return h->server->zone().userCount() == 1; }, 3000));
    } else {
        b->createRoom(NetHarness::matchRoom("b-room", name));
        QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN, 2));
        b->joinRoom("m-gone");
        QVERIFY(b.events->waitFor(NetEvent::ROOM_JOIN_ERROR));
    }
    QTest::qWait(50);
    QCOMPARE(a.events->count(NetEvent::USER_EXIT_ROOM), 0);
    h->clock += h->settings.acceptedJoinTimeoutMs;
    h->server->housekeeping();
    QVERIFY(a.events->waitFor(NetEvent::USER_EXIT_ROOM));
    QCOMPARE(a.events->last(NetEvent::USER_EXIT_ROOM).user.name, name);
    QCOMPARE(a.events->last(NetEvent::USER_EXIT_ROOM).room.name, QString("m-gone"));
    QCOMPARE(h->server->zone().acceptedCount(), 0);
}

// One who came and went is announced once, when it goes, and not again when the time is up.
void TstMatchInvitations::acceptedInviteeWhoCameAndWent() {
    TestPlayer a = h->player(), b = h->player();
    QVERIFY(h->challenge(a, b, "m-came"));
    QVERIFY(h->accept(b, a, "m-came"));
    QCOMPARE(h->server->zone().acceptedCount(), 0);
    b->joinRoom("lobby");
    QVERIFY(a.events->waitFor(NetEvent::USER_EXIT_ROOM));
    h->clock += h->settings.acceptedJoinTimeoutMs + 1;
    h->server->housekeeping();
    QTest::qWait(50);
    QCOMPARE(a.events->count(NetEvent::USER_EXIT_ROOM), 1);
}

void TstMatchInvitations::invitationNotSentIsAnsweredAtOnce_data() {
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("code");
    QTest::newRow("no such user") << "nobody" << Commands::ReplyInviteeGone;
    QTest::newRow("the inviter itself") << "self" << Commands::ReplyRefused;
    QTest::newRow("a room name that is no name") << "badroom" << Commands::ReplyRefused;
}

// The inviter's waiting ends only on an answer: an invitation the server does not pass on is
// answered at once rather than never.
void TstMatchInvitations::invitationNotSentIsAnsweredAtOnce() {
    QFETCH(QString, to);
    QFETCH(int, code);
    TestPlayer a = h->player(), b = h->player();
    const int id = to == "nobody" ? 99999 : to == "self" ? a.id() : b.id();
    a->sendInvitation(id, 20, challengeParams(to == "badroom" ? QString(40, 'r') : QStringLiteral("a-room")));
    QVERIFY(a.events->waitFor(NetEvent::INVITATION_REPLY));
    QCOMPARE(a.events->last(NetEvent::INVITATION_REPLY).replyCode, code);
    QCOMPARE(b.events->count(NetEvent::INVITATION), 0);
    QCOMPARE(h->server->zone().invitationCount(), 0);
}

QTEST_GUILESS_MAIN(TstMatchInvitations)
#include "tst_matchinvitations.moc"
