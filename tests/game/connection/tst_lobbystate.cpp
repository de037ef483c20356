// The lobby and room connection states against the real server, with other players as plain
// clients: users added, updated and removed, other players' values checked, invitations checked,
// the match room a challenge creates, the two-slot room-variable write, the listeners of
// RoomState::exitGame, and the server's profile answer in every state.

#include "GameOnServer.h"

#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/states/NotConnectedState.h"
#include "game/states/RoomState.h"
#include "game/states/States.h"
#include "game/ui/notifications/BubbleNotifications.h"

#include <QtTest>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {
// The names come out in list order, so a comparison with this result checks who is listed and in
// which order they were added.
QStringList listedNames() {
    QStringList names;
    for (const QVariant& v : GameData::currentUserList)
        names << v.value<kf::NetUser>().name;
    return names;
}

// Builds a complete "uo" for another player. The tests change or add one key on top of it, so a
// difference in the listed copy can be traced to that key.
DataObject userObject(const QString& name) {
    DataObject uo;
    uo.putUtf("udn", name);
    uo.putByte("utt", 1);
    uo.putByte("utpw", 0);
    uo.putUtf("lp", "LPG");
    return uo;
}

// The object is the value of a single user variable. To change one key a test builds the whole
// object again and sends it, as there is no write for a part of it.
void setUo(OtherPlayer& p, const DataObject& uo) {
    DataObject vars;
    vars.putObject("uo", uo);
    p->setUserVariables(vars);
}

// A profile answer (database answer 2) with one record of each array.
DataObject profileAnswer(int updateNum, quint32 coins) {
    DataObject profile;
    profile.putInt("update_num", updateNum);
    profile.putUtf("social_id", "4455");
    profile.putUtf("display_name", "Server Rook");
    profile.putInt("bank_money", 7);
    // putInt takes a signed value, so coins above 2147483647 would arrive as a negative number
    // here. The tests stay far below with 555.
    profile.putInt("total_coins", qint32(coins));
    profile.putInt("total_ai", 3);
    profile.putUtf("singleplayerlevels", "3,2,1");
    profile.putUtf("tanksBought", "0,1");
    profile.putUtf("upgradesBought", "0,4");
    DataObject match;
    match.putInt("match_type", 1);
    match.putInt("match_played", 9);
    match.putInt("matches_won", 5);
    match.putInt("matches_lost", 4);
    match.putInt("total_kills", 12);
    match.putInt("total_deaths", 8);
    DataObject ach;
    // Each achievement gets its own value, n times 10, so achievement 4 must read back as 40 and a
    // mix-up between two of them shows.
    for (int n = 2; n <= 6; ++n)
        ach.putInt(QStringLiteral("achievement_id_%1").arg(n), n * 10);
    DataObject answer;
    answer.putInt("id", 2);
    answer.putObjectArray("profile", {profile});
    answer.putObjectArray("matchdata", {match});
    answer.putObjectArray("achData", {ach});
    return answer;
}

// Hands the answer to the client's listeners directly instead of letting the server send it. That
// makes the content free to choose and works without a connection as well. The callers read the
// profile on the next line without waiting, so they rely on the listeners having run when
// dispatchEvent returns.
void deliver(kf::ServerClient* client, const DataObject& answer) {
    NetEvent e(NetEvent::EXTENSION_RESPONSE);
    e.command = QStringLiteral("dbr");
    e.params = answer;
    client->dispatchEvent(e);
}
} // namespace

// Each test runs against a server and a game of its own, started in init and stopped in cleanup.
// What the game knows sits in the static members of GameData, which the tests read and write
// directly, while g records the events and details that reached the interface.
class TestLobbyState : public QObject {
    Q_OBJECT
    GameOnServer g;

private slots:
    // Qt Test finds this slot by its name and runs it once before the others; when it fails, no
    // test of the class is run.
    void initTestCase() { QVERIFY(g.initOnce()); }
    // The order matters: connect needs the running server and the started game. The records are
    // cleared last, so the lobby entry of this first connection is not counted and the tests count
    // from zero.
    void init() {
        QVERIFY(g.startServer());
        g.startGame();
        QVERIFY(g.connect());
        g.uiEvents.clear();
        g.uiDetails.clear();
    }
    // The game goes first. Stopping the server under a running game would be heard as a lost
    // connection and change the state during the clean-up.
    void cleanup() {
        g.stopGame();
        g.stopServer();
    }

    void lobbyUsersAreTracked() {
        OtherPlayer a = g.otherPlayer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_ONLINE_ADDED));
        QCOMPARE(listedNames(), QStringList{a.name()});
        // A change of the user's variables refreshes the listed copy.
        setUo(a, userObject("Ace"));
        // The wait proves that the change made the round trip through the server, so the listed
        // copy read below is the refreshed one.
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_UPDATED));
        QCOMPARE(g.uiDetails.last(), CustomSFXEvent::USER_UPDATED + ":" + a.name());
        QCOMPARE(GameData::currentUserList.first().value<kf::NetUser>().variables.getObject("uo").getUtf("udn"),
                 QStringLiteral("Ace"));
        // The player's own changes are announced too, and the player is never listed.
        DataObject mine;
        mine.putObject("uo", userObject("Me"));
        g.client()->setUserVariables(mine);
        // The second argument is the total since init, not a number of further events: one update
        // came from the other player, the second is the player's own.
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_UPDATED, 2));
        QCOMPARE(g.uiDetails.last(), CustomSFXEvent::USER_UPDATED + ":" + GameData::myUserName);
        QCOMPARE(listedNames(), QStringList{a.name()});
        // A second user; the first one leaves.
        OtherPlayer b = g.otherPlayer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_ONLINE_ADDED, 2));
        QCOMPARE(listedNames(), (QStringList{a.name(), b.name()}));
        // The name is kept before the connection ends, so that the comparison does not depend on
        // what the client still reports afterwards.
        const QString aName = a.name();
        a->disconnectFromServer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_LEFT));
        QCOMPARE(g.uiDetails.last(), CustomSFXEvent::USER_LEFT + ":" + aName);
        QCOMPARE(listedNames(), QStringList{b.name()});
        // A user who leaves without being listed leaves the list as it was, and is announced.
        GameData::currentUserList.clear();
        b->disconnectFromServer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_LEFT, 2));
        QVERIFY(GameData::currentUserList.isEmpty());
        // Still two additions in all: neither the variable changes nor the departures, nor the
        // player's own update, were announced as a new user.
        QCOMPARE(g.uiCount(CustomSFXEvent::USER_ONLINE_ADDED), 2);
    }

    // Each row puts one value under one key of an otherwise usual "uo" and tells what the game's
    // listed copy must hold. A default DataValue is null and stands for a key that must be
    // missing, not for a key with an empty value.
    void otherPlayersValuesAreChecked_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<DataValue>("sent");
        QTest::addColumn<DataValue>("seen"); // null: dropped
        // This character lies outside the 16-bit range, so a QString stores it as two units, a
        // surrogate pair.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // Names are cut to 12 units: "Commander " takes 10 and "Lo" the last two.
        QTest::newRow("long name") << "udn" << DataValue::fromUtf("Commander Longname") << DataValue::fromUtf("Commander Lo");
        // Line breaks are taken out, not replaced by spaces, and the words close up.
        QTest::newRow("name on two lines") << "udn" << DataValue::fromUtf("Ace\nof\rtanks") << DataValue::fromUtf("Aceoftanks");
        // Eleven letters and the pair make 13 units. A plain cut at 12 would keep half of the
        // pair, so the whole character has to go and 11 letters remain.
        QTest::newRow("name never split") << "udn" << DataValue::fromUtf("abcdefghijk" + emoji) << DataValue::fromUtf("abcdefghijk");
        QTest::newRow("name not text") << "udn" << DataValue::fromInt(5) << DataValue();
        QTest::newRow("tank in range") << "utt" << DataValue::fromByte(2) << DataValue::fromByte(2);
        QTest::newRow("tank beyond the garage") << "utt" << DataValue::fromByte(99) << DataValue();
        // A number of another integer type is accepted and listed as a byte. The range is checked
        // on the value as sent: the -1 of the next row must be dropped, not turned into the byte
        // 255.
        QTest::newRow("tank as int") << "utt" << DataValue::fromInt(1) << DataValue::fromByte(1);
        QTest::newRow("tank negative") << "utt" << DataValue::fromInt(-1) << DataValue();
        QTest::newRow("weapon known") << "utpw" << DataValue::fromByte(0) << DataValue::fromByte(0);
        QTest::newRow("weapon unknown") << "utpw" << DataValue::fromByte(200) << DataValue();
        QTest::newRow("social id digits") << "ufi" << DataValue::fromUtf("1234567890") << DataValue::fromUtf("1234567890");
        QTest::newRow("social id with a path") << "ufi" << DataValue::fromUtf("12/../x") << DataValue();
        QTest::newRow("social id empty") << "ufi" << DataValue::fromUtf("") << DataValue();
        // These are digits to Unicode, and QChar::isDigit would accept them. The row makes sure
        // that just 0 to 9 pass.
        QTest::newRow("social id of other digits") << "ufi" << DataValue::fromUtf(QString::fromUtf8("١٢٣")) << DataValue();
        QTest::newRow("login kind social") << "lp" << DataValue::fromUtf("LPFb") << DataValue::fromUtf("LPFb");
        QTest::newRow("login kind unknown") << "lp" << DataValue::fromUtf("ADMIN") << DataValue();
        QTest::newRow("statistic") << "smw" << DataValue::fromInt(4) << DataValue::fromInt(4);
        QTest::newRow("statistic negative") << "smw" << DataValue::fromInt(-4) << DataValue();
        // Text is not converted to a number, even when it reads as a valid one.
        QTest::newRow("statistic as text") << "sgr" << DataValue::fromUtf("9") << DataValue();
    }
    void otherPlayersValuesAreChecked() {
        QFETCH(QString, key);
        QFETCH(DataValue, sent);
        QFETCH(DataValue, seen);
        OtherPlayer a = g.otherPlayer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_ONLINE_ADDED));
        DataObject uo = userObject("Ace");
        // Replaces the usual value when the key is already there, as with "udn", and adds the key
        // when it is not, as with "ufi" or "smw".
        uo.put(key, sent);
        setUo(a, uo);
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_UPDATED));
        // Taking the first entry is enough, because there is one other player and the player is
        // not listed.
        const DataObject listed = GameData::currentUserList.first().value<kf::NetUser>().variables.getObject("uo");
        if (seen.isNull())
            QVERIFY2(!listed.contains(key), qPrintable(listed.debugString()));
        else
            QCOMPARE(listed.value(key), seen);
        // The other values stay.
        if (key != "udn")
            QCOMPARE(listed.getUtf("udn"), QStringLiteral("Ace"));
    }

    // Each row changes one parameter of a good invitation; the empty key leaves it as it is. A bad
    // match type, map or room name makes the game drop the invitation, while a bad sender name or
    // tank is repaired and the invitation still shows.
    void invitationsAreChecked_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<DataValue>("value");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("listed");
        QTest::newRow("good") << "" << DataValue() << 20 << true;
        QTest::newRow("match type one on one") << "cmt" << DataValue::fromByte(5) << 20 << true;
        // Being a known kind of match is not enough: types 1 and 5 can be invited to, type 2
        // cannot.
        QTest::newRow("match type practice") << "cmt" << DataValue::fromByte(2) << 20 << false;
        QTest::newRow("match type as text") << "cmt" << DataValue::fromUtf("1") << 20 << false;
        QTest::newRow("map 0") << "cmn" << DataValue::fromByte(0) << 20 << false;
        QTest::newRow("map beyond the maps") << "cmn" << DataValue::fromByte(9) << 20 << false;
        QTest::newRow("no room name") << "crm" << DataValue::fromUtf("") << 20 << false;
        QTest::newRow("room name too long") << "crm" << DataValue::fromUtf(QString(40, u'r')) << 20 << false;
        QTest::newRow("room name of two lines") << "crm" << DataValue::fromUtf("a\nb") << 20 << false;
        // The sender's name follows the 12-unit rule of the user names: "Challenger " is 11 units,
        // so one more letter fits.
        QTest::newRow("sender name cut") << "csn" << DataValue::fromUtf("Challenger Supreme") << 20 << true;
        // Only the tank is taken out of the parameters; the invitation itself stays.
        QTest::newRow("tank beyond the garage") << "ctt" << DataValue::fromByte(40) << 20 << true;
    }
    void invitationsAreChecked() {
        QFETCH(QString, key);
        QFETCH(DataValue, value);
        QFETCH(int, seconds);
        QFETCH(bool, listed);
        OtherPlayer a = g.otherPlayer();
        DataObject params;
        params.putUtf("crm", "room7");
        params.putUtf("csn", "Ace");
        params.putByte("cmt", 1);
        params.putByte("ctt", 0);
        params.putByte("cmn", 2);
        if (!key.isEmpty())
            params.put(key, value);
        a->sendInvitation(g.client()->mySelf().id, seconds, params);
        // A mark that the invitation has been handled: the other player's next variable change.
        setUo(a, userObject("Ace"));
        // A dropped invitation gives no event to wait for. The same client sent the invitation
        // first and the variable change second, so once the change is heard a count of 0 means
        // dropped and not merely late.
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::USER_UPDATED));
        QCOMPARE(g.uiCount(CustomSFXEvent::CHALLENGE_RECIEVED), listed ? 1 : 0);
        // For a dropped invitation nothing was recorded in this test, so there is no
        // lastInvitation to look at.
        if (!listed)
            return;
        const kf::NetInvitation& inv = g.lastInvitation;
        QCOMPARE(inv.inviter.name, a.name());
        QCOMPARE(inv.secondsForAnswer, seconds);
        QCOMPARE(inv.params.getUtf("crm"), QStringLiteral("room7"));
        if (key == "csn")
            QCOMPARE(inv.params.getUtf("csn"), QStringLiteral("Challenger S"));
        if (key == "ctt")
            QVERIFY(!inv.params.contains("ctt"));
        if (key == "cmt")
            QCOMPARE(inv.params.getByte("cmt"), quint8(5));
    }

    void challengeCreatesTheMatchRoom() {
        OtherPlayer b = g.otherPlayer();
        // The challenge event carries just the room's name. The match type and the map are taken
        // from GameData, so both must be set before the event is dispatched.
        GameData::CURRENT_MATCH_TYPE = 5;
        GameData::currentMapNumber = 2;
        CustomSFXEvent sent(CustomSFXEvent::CHALLENGE_SENT);
        sent.roomNameToJoin = QStringLiteral("duel-1");
        g.root->dispatchEvent(sent);
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::ENTER_WAITING_IN_LOBBY));
        // The creator holds slot 1 as soon as the room is made but stays in the lobby state,
        // waiting for an opponent.
        QCOMPARE(GameData::I_AM_PLAYER, 1u);
        QCOMPARE(g.state(), States::LOBBY_STATE);
        const kf::NetRoom room = g.client()->lastJoinedRoom();
        QCOMPARE(room.name, QStringLiteral("duel-1"));
        QVERIFY(room.isGame);
        QCOMPARE(room.groupId, QStringLiteral("kw"));
        // Four variables for names, type and map, five pairs that start at zero, the "rph" pair,
        // "rptr" and the two "s" flags: 4 + 5 + 1 + 1 + 2 = 13. A new room variable changes this
        // number.
        QCOMPARE(room.variables.size(), 13);
        QCOMPARE(room.variable("rp1").value.toUtf(), GameData::myUserName);
        // The second slot is free while its name is empty; a player who joins puts a name there,
        // as twoSlotWrite waits to see.
        QCOMPARE(room.variable("rp2").value.toUtf(), QString());
        QCOMPARE(room.variable("rmt").value.toInt(), 5);
        QCOMPARE(room.variable("rmn").value.toInt(), 2);
        for (const char* pair : {"rpc", "rpk", "rpd", "rpt", "rpts"})
            QCOMPARE(room.variable(pair).value.toIntArray(), (QVector<qint32>{0, 0}));
        QCOMPARE(room.variable("rph").value.toIntArray(), (QVector<qint32>{100, 100}));
        QCOMPARE(room.variable("rptr").value.toInt(), 0);
        // The argument is the fallback value. With true, a missing flag or one of another type
        // fails the check instead of passing as false.
        QVERIFY(!room.variable("rp1s").value.toBool(true));
        QVERIFY(!room.variable("rp2s").value.toBool(true));
        for (const kf::NetRoomVariable& v : room.variables)
            QVERIFY2(v.persistent, qPrintable(v.name));
        // A second room of the same name cannot be made: the error shows, the wait stays.
        g.root->dispatchEvent(sent);
        QTRY_VERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ERROR, QStringLiteral("Lobby (room) joining error !!")));
        QCOMPARE(GameData::I_AM_PLAYER, 1u);
    }

    void twoSlotWrite() {
        // The game joins a match room as player 2; the room's creator wrote "rpc" [5, 2].
        OtherPlayer a = g.otherPlayer();
        QVERIFY(g.challengeGame(a, QStringLiteral("slots")));
        g.acceptAsLobbySection();
        QTRY_COMPARE(g.state(), States::ROOM_STATE);
        QCOMPARE(GameData::I_AM_PLAYER, 2u);
        // The state can change before the game's own name has come back from the server, so this
        // is waited for separately before the variables are used.
        QTRY_COMPARE(g.client()->lastJoinedRoom().variable("rp2").value.toUtf(), GameData::myUserName);
        a->setRoomVariables({{"rpc", DataValue::fromIntArray({5, 0}), true}});
        // The game's client must hold [5, 0] before it writes. A write built on the older pair [0,
        // 0] would send [0, 3] and wipe out the creator's 5.
        QTRY_COMPARE(g.client()->lastJoinedRoom().variable("rpc").value.toIntArray(), (QVector<qint32>{5, 0}));
        // The caller gives one number and the slot follows from I_AM_PLAYER: player 2 owns index
        // 1, so [5, 0] becomes [5, 3] and the other player's half is kept.
        ConnectionManager::setGameRoomVariable("rpc", 3);
        QTRY_COMPARE(g.client()->lastJoinedRoom().variable("rpc").value.toIntArray(), (QVector<qint32>{5, 3}));
        ConnectionManager::setGameRoomVariable("rpt", 1);
        QTRY_COMPARE(g.client()->lastJoinedRoom().variable("rpt").value.toIntArray(), (QVector<qint32>{0, 1}));
        // Without a slot, or for a variable that is no two-slot one, nothing is sent.
        const int updates = a.count(NetEvent::ROOM_VARIABLES_UPDATE);
        // With 0 there is no slot to write to. The value goes back to 2 right after the call, as
        // the later writes need it.
        GameData::I_AM_PLAYER = 0;
        ConnectionManager::setGameRoomVariable("rpc", 9);
        GameData::I_AM_PLAYER = 2;
        // "rph" holds a pair too, [100, 100], yet this method must not write it: the shape of the
        // value does not decide which variables it accepts. "nothere" is not in the room at all.
        ConnectionManager::setGameRoomVariable("rph", 9);
        ConnectionManager::setGameRoomVariable("nothere", 9);
        // A mark that everything sent before it has been answered.
        ConnectionManager::setGameRoomVariable("rpd", 1);
        QVERIFY(a.waitFor(NetEvent::ROOM_VARIABLES_UPDATE, updates + 1));
        // The mark may arrive before a stray update does, so a short pause gives an extra one the
        // time to show up in the count.
        QTest::qWait(50);
        QCOMPARE(a.count(NetEvent::ROOM_VARIABLES_UPDATE), updates + 1);
        QCOMPARE(a->lastJoinedRoom().variable("rpc").value.toIntArray(), (QVector<qint32>{5, 3}));
        QCOMPARE(a->lastJoinedRoom().variable("rpd").value.toIntArray(), (QVector<qint32>{0, 1}));

        // exitGame as player 2 clears "rp2s" only and brings the player back to the lobby.
        a->setRoomVariables({{"rp1s", DataValue::fromBool(true), true}});
        // Both flags are set to true first, each by its own player, so that clearing one can be
        // told from clearing both.
        g.client()->setRoomVariables({{"rp2s", DataValue::fromBool(true), true}});
        QTRY_VERIFY(a->lastJoinedRoom().variable("rp2s").value.toBool());
        QTRY_VERIFY(g.client()->lastJoinedRoom().variable("rp1s").value.toBool());
        // The cast is not checked at run time; it holds because the state kept under ROOM_STATE is
        // the RoomState.
        auto* room = static_cast<RoomState*>(g.root->connectionState().getState(States::ROOM_STATE));
        room->exitGame();
        // The fallback of true makes a removed variable fail: the flag has to be there and be
        // false.
        QTRY_VERIFY(!a->lastJoinedRoom().variable("rp2s").value.toBool(true));
        QVERIFY(a->lastJoinedRoom().variable("rp1s").value.toBool());
        QTRY_COMPARE(g.state(), States::LOBBY_STATE);
        QCOMPARE(GameData::I_AM_PLAYER, 0u);
        QCOMPARE(g.client()->lastJoinedRoom().name, QStringLiteral("lobby"));
    }

    // Guards the life of the listeners that exitGame adds: they must go when the state in which it
    // was called exits, even if the lobby join they wait for never came.
    void exitGameListenersLeaveWithTheirState() {
        // In a match room as player 2, the connection is lost; the lobby section's exitGame then
        // runs in the not-connected state. Two reconnections later the chain still ends in the
        // lobby as it should (a listener left behind would take the lobby join from it).
        OtherPlayer a = g.otherPlayer();
        QVERIFY(g.challengeGame(a, QStringLiteral("lost")));
        g.acceptAsLobbySection();
        QTRY_COMPARE(g.state(), States::ROOM_STATE);
        g.stopServer();
        QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        // The state object can be fetched and used while another state is the current one, which
        // is how exitGame comes to run outside the room.
        auto* room = static_cast<RoomState*>(g.root->connectionState().getState(States::ROOM_STATE));
        room->exitGame();
        // Each round connects and loses the connection again, so a listener that survives one
        // change of state would still be caught in the next round.
        for (int round = 1; round <= 2; ++round) {
            g.advance(5);
            QVERIFY(g.startServer());
            QVERIFY(g.connect());
            QCOMPARE(g.state(), States::LOBBY_STATE);
            QVERIFY(!g.progressShowing());
            // One lobby entry for each reconnection. A leftover listener that took the join would
            // leave the count behind the round.
            QCOMPARE(g.uiCount(CustomSFXEvent::LOBBY_ENTERED), round);
            g.stopServer();
            QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        }
        // Called in the lobby state, its listeners go when that state exits.
        QVERIFY(g.startServer());
        QVERIFY(g.connect());
        room->exitGame();
        QTRY_COMPARE(g.client()->lastJoinedRoom().name, QStringLiteral("lobby"));
        g.stopServer();
        QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        QVERIFY(g.startServer());
        QVERIFY(g.connect());
        // Two entries from the rounds and one from each of the two connections after them. The
        // exitGame called in the lobby adds none.
        QCOMPARE(g.uiCount(CustomSFXEvent::LOBBY_ENTERED), 4);
    }

    void profileAnswerInEveryState_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("lobby") << States::LOBBY_STATE;
        QTest::newRow("room") << States::ROOM_STATE;
        QTest::newRow("not connected") << States::NOT_CONNECTED_STATE;
    }
    // The same answer must be applied whichever connection state is current when it arrives, so
    // each row only brings the game into its state and the checks are shared.
    void profileAnswerInEveryState() {
        QFETCH(QString, state);
        GameData::playerProfile->setSocialID(QStringLiteral("4455")); // the answer is for this player
        if (state == States::ROOM_STATE) {
            OtherPlayer a = g.otherPlayer();
            QVERIFY(g.challengeGame(a, QStringLiteral("answer")));
            g.acceptAsLobbySection();
            QTRY_COMPARE(g.state(), States::ROOM_STATE);
            // Delivered inside the block, while the other player still exists. That player goes
            // out of scope at the brace, and the match room should not lose its creator before the
            // answer is handled.
            deliver(g.client(), profileAnswer(4, 555));
        } else {
            if (state == States::NOT_CONNECTED_STATE) {
                g.stopServer();
                QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
            }
            deliver(g.client(), profileAnswer(4, 555));
        }
        UserProfile* p = GameData::playerProfile.get();
        QCOMPARE(p->coins(), 555u);
        QCOMPARE(p->displayName(), QStringLiteral("Server Rook"));
        QCOMPARE(p->socialID(), QStringLiteral("4455"));
        QCOMPARE(p->updateNum(), 4.0);
        QCOMPARE(p->singlePlayerLevels(), (QList<quint32>{3, 2, 1}));
        QCOMPARE(p->boughtTanks(), (QList<quint32>{0, 1}));
        // Match records are found through their type, not by a fixed place: the index for type 1
        // leads to the record with 5 wins.
        QCOMPARE(p->matchesData().at(p->getMatchDataIndex(1)).matchesWon(), 5u);
        QCOMPARE(p->achID_4(), 40u);
        QVERIFY(!p->isPlayerNew());
    }

    // The answer carries update number 4 and is applied when the device's number is not higher: 3
    // and 4 let it in, 5 keeps the device's data. The broken rows use 0, so that age cannot be the
    // reason for their refusal.
    void profileAnswerRule_data() {
        QTest::addColumn<int>("deviceUpdate");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<bool>("applied");
        QTest::newRow("server newer") << 3 << "" << true;
        QTest::newRow("same update number") << 4 << "" << true;
        QTest::newRow("device newer") << 5 << "" << false;
        QTest::newRow("no profile record") << 0 << "no profile" << false;
        QTest::newRow("profile not an array") << 0 << "profile type" << false;
        QTest::newRow("negative coins") << 0 << "coins" << false;
        QTest::newRow("bad comma list") << 0 << "list" << false;
        QTest::newRow("unknown match type") << 0 << "match type" << false;
        QTest::newRow("achievement not a number") << 0 << "achievement" << false;
    }
    void profileAnswerRule() {
        QFETCH(int, deviceUpdate);
        QFETCH(QString, breakIt);
        QFETCH(bool, applied);
        UserProfile* p = GameData::playerProfile.get();
        p->setSocialID(QStringLiteral("4455"));
        p->setUpdateNum(deviceUpdate);
        // The coins and the achievement start at values the answer does not contain, so it can be
        // seen afterwards which side won.
        p->setCoins(100);
        p->setAchID_4(1);
        DataObject answer = profileAnswer(4, 555);
        // Gives the first record of an array to be changed. The change counts only once the record
        // is put back with putObjectArray, as each case below does.
        auto first = [&](const char* array) { return answer.getObjectArray(array).first(); };
        if (breakIt == "no profile") {
            // The key stays but its array is empty; the next case keeps the key and gives it a
            // value of the wrong type.
            answer.putObjectArray("profile", {});
        } else if (breakIt == "profile type") {
            answer.putUtf("profile", "none");
        } else if (breakIt == "coins") {
            DataObject r = first("profile");
            r.putInt("total_coins", -5);
            answer.putObjectArray("profile", {r});
        } else if (breakIt == "list") {
            DataObject r = first("profile");
            // One bad entry between two good ones refuses the whole answer; the list is not
            // applied in part.
            r.putUtf("tanksBought", "0,x,2");
            answer.putObjectArray("profile", {r});
        } else if (breakIt == "match type") {
            DataObject r = first("matchdata");
            r.putInt("match_type", 42);
            // The good record stays in front, so a check that looked at the first one alone would
            // miss the unknown type in the second.
            answer.putObjectArray("matchdata", {first("matchdata"), r});
        } else if (breakIt == "achievement") {
            DataObject r = first("achData");
            // The profile record is still good here, but the coins must stay at 100 all the same.
            r.putUtf("achievement_id_4", "many");
            answer.putObjectArray("achData", {r});
        }
        // Called directly, without an event or a particular state, because the result tells
        // whether the answer was applied.
        QCOMPARE(NotConnectedState::applyProfileAnswer(answer), applied);
        // All or nothing: a refused answer leaves the coins, the achievement and the update number
        // as the device had them. This holds only if every array is checked before the first value
        // is written.
        QCOMPARE(p->coins(), applied ? 555u : 100u);
        QCOMPARE(p->achID_4(), applied ? 40u : 1u);
        QCOMPARE(p->updateNum(), applied ? 4.0 : double(deviceUpdate));
    }
};

// Makes the main function that creates the application object and runs the slots. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLobbyState)
#include "tst_lobbystate.moc"
