// The lobby as players meet in it, across processes: kestrel-server as a process and each player's
// whole game in a process of its own. Two guests reach the lobby through the menu map, see each
// other in the online-users list with their statistics while a third player comes and goes, and
// one challenges the other: a refusal, an answer time that runs out, and an acceptance that drives
// both into the match.

#include "GameProcess.h"

#include <QDir>
#include <QtTest>

namespace {
const QString DRIVER = QStringLiteral(KF_BINARY_DIR "/tests/e2e/lobby/kf-lobby-driver");
const QString SHOTS = QStringLiteral(KF_BINARY_DIR "/screens/lobby/e2e_");
} // namespace

class TestLobby : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerProcess> m_server;
    QString m_config;

    // Starts a game, enters the name on the first-start login screen (the player is a guest and the
    // chain runs) and waits for the lobby room; the server's name for the player.
    QString guestInLobbyRoom(GameProcess& game, const QString& name) {
        if (!game.start(m_config, name, DRIVER))
            return {};
        if (game.waitFor("^uistate menuSectionState$").isEmpty())
            return {};
        // The login screen comes with the map.
        if (game.waitFor("^loginScreen shown$", 10000).isEmpty())
            return {};
        QTest::qWait(1600); // the form slides in
        game.send("login " + name);
        if (game.waitFor("^ui lobbyEntered$", 10000).isEmpty())
            return {};
        return game.status().value("me");
    }
    // Through the multiplayer gate to the loaded lobby.
    bool driveToLobby(GameProcess& game) {
        game.send("tap btnMultiplayerClosed");
        return !game.waitFor("^uistate lobbySectionState$", 15000).isEmpty() &&
               !game.waitFor("^lobby loaded$", 10000).isEmpty();
    }
    void shot(GameProcess& game, const QString& name) {
        QDir().mkpath(QFileInfo(SHOTS).path());
        game.send("shot " + SHOTS + name);
        QVERIFY(!game.waitFor("^shot " + QRegularExpression::escape(SHOTS + name) + "$").isEmpty());
    }
    // `from` opens the list and challenges `to` to a match type.
    void challenge(GameProcess& from, const QString& to, int matchType) {
        from.mark();
        from.send("tap btnAddOpponent");
        QTRY_COMPARE_WITH_TIMEOUT(from.status().value("shown"), QStringLiteral("1"), 5000);
        from.send("playwith " + to);
        QVERIFY(!from.waitFor("^tapped playwith").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(from.status().value("chooser"), QStringLiteral("1"), 5000);
        from.send(QStringLiteral("pick %1").arg(matchType));
        QVERIFY(!from.waitFor("^tapped pick").isEmpty());
        QVERIFY(!from.waitFor("^ui enterWaitingInLobby$").isEmpty());
        QVERIFY(
            !from.waitFor("^waiting Waiting for the opponent to accept your challenge\\.\\.\\.$").isEmpty());
    }

private slots:
    void init() {
        m_server = std::make_unique<ServerProcess>();
        QVERIFY(m_server->start());
        m_config = m_server->writeConfig();
    }
    void cleanup() { m_server.reset(); }

    void guestsMeetAndChallenge() {
        GameProcess a, b;
        const QString aName = guestInLobbyRoom(a, "Alpha");
        const QString bName = guestInLobbyRoom(b, "Bravo");
        QVERIFY2(!aName.isEmpty() && !bName.isEmpty(),
                 qPrintable((a.lines() + QStringList{"----"} + b.lines()).join('\n')));
        QVERIFY2(driveToLobby(a), qPrintable(a.lines().join('\n')));
        QVERIFY2(driveToLobby(b), qPrintable(b.lines().join('\n')));
        QTest::qWait(600);
        shot(a, "lobby_controls.png");
        QCOMPARE(a.status().value("controls"), QStringLiteral("5"));

        // Each sees the other in the online-users list, with the statistics of a new player.
        a.send("tap btnAddOpponent");
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("shown"), QStringLiteral("1"), 5000);
        auto sa = a.status();
        QCOMPARE(sa.value("shown"), QStringLiteral("1"));
        QCOMPARE(sa.value("tab"), QStringLiteral("tabOnline"));
        QCOMPARE(sa.value("online"), bName);
        QCOMPARE(sa.value("stats"), bName + ":Bravo:0/0/0");
        QTest::qWait(700); // the list has slid in
        shot(a, "online_list.png");
        // A guest cannot open FRIENDS.
        a.send("tab friends");
        QVERIFY(!a.waitFor("^missing tab friends$|^tapped tab friends$").isEmpty());
        QCOMPARE(a.status().value("tab"), QStringLiteral("tabOnline"));
        b.send("tap btnAddOpponent");
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("shown"), QStringLiteral("1"), 5000);
        QCOMPARE(b.status().value("online"), aName);

        // A third player entering and leaving the lobby changes the open lists.
        {
            GameProcess c;
            const QString cName = guestInLobbyRoom(c, "Charlie");
            QVERIFY(!cName.isEmpty());
            QVERIFY(!a.waitFor("^ui userOnlineAdded " + QRegularExpression::escape(cName) + "$").isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(a.status().value("online"), bName + "," + cName, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(b.status().value("online"), aName + "," + cName, 5000);
        }
        QVERIFY(!a.waitFor("^ui userLeft ").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("online"), bName, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("online"), aName, 5000);
        b.send("tap Close_btn");
        QTest::qWait(800);

        // Refusal: the challenger's wait turns into "busy" with OK; both stay in the lobby.
        b.mark();
        challenge(a, bName, 1);
        QVERIFY(!b.waitFor("^ui challengeRecieved ").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("rows"), QStringLiteral("1"), 3000);
        QTest::qWait(2000);
        shot(a, "waiting.png");
        b.send("tap btnChallengeNotify");
        QTest::qWait(400);
        shot(b, "received_challenge.png");
        b.send("answer decline");
        QVERIFY(!b.waitFor("^tapped answer decline$").isEmpty());
        QVERIFY(!a.waitFor("^waiting Opponent is busy  try again later !!$").isEmpty());
        QVERIFY(!a.waitFor("^ui exitWaitingInLobby rejected$").isEmpty());
        QTest::qWait(500);
        a.send("tap YesNoOK_btn");
        QVERIFY(!a.waitFor("^tapped YesNoOK_btn$").isEmpty());
        QVERIFY(!a.waitFor("^waiting closed$").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("room"), QStringLiteral("lobby"), 5000);
        sa = a.status();
        QCOMPARE(sa.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(sa.value("opp"), QString());
        QCOMPARE(b.status().value("rows"), QStringLiteral("0"));
        b.send("tap btnChallengeNotify"); // closes the list
        QTest::qWait(300);

        // The answer time runs out: the row goes on the invitee's side, the challenger hears a
        // refusal from the server.
        b.mark();
        challenge(a, bName, 0);
        QVERIFY(!b.waitFor("^ui challengeRecieved ").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("rows"), QStringLiteral("1"), 3000);
        QVERIFY(
            !a.waitFor("^waiting Waiting for the opponent to accept your challenge\\.\\.\\. 1 sec left !!$",
                       25000)
                 .isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("rows"), QStringLiteral("0"), 5000);
        QVERIFY(!a.waitFor("^waiting Opponent is busy  try again later !!$", 8000).isEmpty());
        QTest::qWait(500);
        a.mark();
        a.send("tap YesNoOK_btn");
        QVERIFY(!a.waitFor("^tapped YesNoOK_btn$").isEmpty());
        QVERIFY(!a.waitFor("^waiting closed$").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("room"), QStringLiteral("lobby"), 5000);

        // Acceptance: both drive into "prepareForFight", the opponent's tank comes, the match.
        b.mark();
        challenge(a, bName, 5);
        QVERIFY(!b.waitFor("^ui challengeRecieved ").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(b.status().value("rows"), QStringLiteral("1"), 3000);
        b.send("tap btnChallengeNotify");
        QTest::qWait(400);
        b.send("answer accept");
        QVERIFY(!b.waitFor("^ui prepareForFight$").isEmpty());
        QVERIFY(!a.waitFor("^ui prepareForFight$").isEmpty());
        QVERIFY(!a.waitFor("^bubble challengeAccepted Challenge accepted !!$").isEmpty());
        QTest::qWait(1800);
        shot(b, "opponent_arrived.png");
        const auto sb = b.status();
        QCOMPARE(sb.value("dummy"), QStringLiteral("796,313"));
        QCOMPARE(sb.value("match"), QStringLiteral("5"));
        QCOMPARE(sb.value("slot"), QStringLiteral("2"));
        QCOMPARE(sb.value("ach4"), QStringLiteral("1"));
        QCOMPARE(a.status().value("slot"), QStringLiteral("1"));
        QVERIFY(!a.waitFor("^uistate gameState$", 5000).isEmpty());
        QVERIFY(!b.waitFor("^uistate gameState$", 5000).isEmpty());
        QCOMPARE(a.status().value("state"), QStringLiteral("roomState"));
        QCOMPARE(b.status().value("state"), QStringLiteral("roomState"));
    }
};

QTEST_GUILESS_MAIN(TestLobby)
#include "tst_lobby.moc"
