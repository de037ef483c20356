// Whole flows across processes: kestrel-server as a process, and each player's game in a process
// of its own (the game's statics are per process). The login chain and each of its failures with
// the bubble and the event a player gets; the lobby's users coming, changing and going; and a
// challenge sent, accepted, refused, run out and answered late, with both sides' states and slots.

#include "GameProcess.h"

#include <QFile>
#include <QUdpSocket>
#include <QtTest>

class TestChallenge : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerProcess> m_server;
    QString m_config;

    // Two players in the lobby, Bravo entering after Alpha; their server names.
    bool bothInLobby(GameProcess& a, GameProcess& b, QString* aName, QString* bName) {
        if (!a.start(m_config, "Alpha") || !b.start(m_config, "Bravo"))
            return false;
        *aName = a.connect();
        *bName = b.connect();
        return !aName->isEmpty() && !bName->isEmpty() &&
               !a.waitFor("^ui userOnlineAdded " + QRegularExpression::escape(*bName) + "$").isEmpty();
    }

private slots:
    void init() {
        m_server = std::make_unique<ServerProcess>();
        QVERIFY(m_server->start());
        m_config = m_server->writeConfig();
    }
    void cleanup() { m_server.reset(); }

    void chainSteps() {
        GameProcess a;
        QVERIFY(a.start(m_config, "Alpha"));
        a.send("connect");
        QVERIFY(!a.waitFor("^ui lobbyEntered$").isEmpty());
        QVERIFY(!a.waitFor("^bubble connectionOn Successfully connected to the server !!$").isEmpty());
        const auto s = a.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("room"), QStringLiteral("lobby"));
        QCOMPARE(s.value("progress"), QStringLiteral("0"));
        QVERIFY(!s.value("me").isEmpty());
        // The server going away is a lost connection.
        m_server->stop();
        QVERIFY(!a.waitFor("^bubble connectionLost Disconnected from the server !!$").isEmpty());
        QVERIFY(!a.waitFor("^ui connectionLost$").isEmpty());
        QCOMPARE(a.status().value("state"), QStringLiteral("notConnectedState"));
    }

    void failures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("no network") << "network" << "No internet connection !!" << QStringList{};
        QTest::newRow("no server") << "server" << "Some error occurred !!"
                                   << QStringList{"connectionLost", "connectionErrorAtGate"};
        QTest::newRow("no configuration") << "config" << "Configuration load error !!"
                                          << QStringList{"connectionErrorAtGate"};
        QTest::newRow("login error") << "zone" << "Login error occurred !!" << QStringList{"loginError"};
        QTest::newRow("no UDP channel") << "udp" << "UDP initialization error occurred !!" << QStringList{"udpError"};
        QTest::newRow("lobby join error") << "lobby" << "Lobby (room) joining error !!"
                                          << QStringList{"connectionLost"};
    }
    void failures() {
        QFETCH(QString, failure);
        QFETCH(QString, bubble);
        QFETCH(QStringList, events);
        QTemporaryDir dir;
        QString config = m_config;
        QUdpSocket silent;
        if (failure == "server") {
            m_server->stop();
        } else if (failure == "config") {
            config = dir.filePath("missing.xml");
        } else if (failure == "udp") {
            QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
            config = m_server->writeConfig(silent.localPort());
        } else if (failure == "zone" || failure == "lobby") {
            QFile settings(dir.filePath("server.xml"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(failure == "zone" ? "<KestrelServer><zoneName>OtherZone</zoneName></KestrelServer>"
                                             : "<KestrelServer><maxLobbyUsers>1</maxLobbyUsers></KestrelServer>");
            settings.close();
            m_server = std::make_unique<ServerProcess>();
            QVERIFY(m_server->start({"--config", settings.fileName()}));
            config = m_server->writeConfig();
        }
        // A lobby for one, taken by another player.
        GameProcess other;
        if (failure == "lobby") {
            QVERIFY(other.start(config, "Zulu"));
            QVERIFY(!other.connect().isEmpty());
        }
        GameProcess a;
        QVERIFY(a.start(config, "Alpha"));
        if (failure == "network")
            a.send("network no");
        a.send("connect");
        QVERIFY2(!a.waitFor("^bubble connectionError " + QRegularExpression::escape(bubble) + "$", 10000).isEmpty(),
                 qPrintable(a.lines().join('\n')));
        // The attempt has ended: no progress left, not connected, and only the failure's events.
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("progress"), QStringLiteral("0"), 5000);
        QTest::qWait(300);
        QStringList raised;
        for (const QString& line : a.matching("^ui "))
            raised << line.mid(3);
        QCOMPARE(raised, events);
        QCOMPARE(a.matching("^bubble ").size(), 1);
        QCOMPARE(a.status().value("state"), QStringLiteral("notConnectedState"));
    }

    void lobbyUsersComeChangeAndGo() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        QCOMPARE(a.status().value("users"), bName);
        // The one who came first is in the lobby's list of the newcomer, not announced to it.
        QVERIFY(b.matching("^ui userOnlineAdded").isEmpty());
        b.send("rename Bravissimo");
        QVERIFY(!a.waitFor("^ui userUpdated " + QRegularExpression::escape(bName) + "$").isEmpty());
        QVERIFY(!b.waitFor("^ui userUpdated " + QRegularExpression::escape(bName) + "$").isEmpty());
        b.send("quit");
        QVERIFY(!a.waitFor("^ui userLeft " + QRegularExpression::escape(bName) + "$").isEmpty());
        QCOMPARE(a.status().value("users"), QString());
        QCOMPARE(a.matching("^ui userOnlineAdded").size(), 1);
    }

    void challengeAccepted() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        a.mark();
        b.mark();
        a.send(QStringLiteral("challenge %1 duel1 1 1 20").arg(bName));
        // The challenger waits in the match room it made, as player 1.
        QVERIFY(!a.waitFor("^ui enterWaitingInLobby$").isEmpty());
        auto s = a.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("sub"), QStringLiteral("lobbyWaitingState"));
        QCOMPARE(s.value("slot"), QStringLiteral("1"));
        QCOMPARE(s.value("room"), QStringLiteral("duel1"));
        QVERIFY(!b.waitFor("^ui challengeRecieved duel1$").isEmpty());
        QVERIFY(!b.waitFor("^bubble challengeIncoming").isEmpty());
        // The invitee accepts: player 2 in the room, "rp2" its name, "roomState".
        b.send("accept");
        QVERIFY(!b.waitFor("^ui prepareForFight$").isEmpty());
        // (the challenger left the lobby for the match room it made)
        QCOMPARE(b.matching("^ui ").join('|'), "ui challengeRecieved duel1|ui userLeft " + aName +
                                                   "|ui enterWaitingInLobby|ui exitWaitingInLobby|ui prepareForFight");
        s = b.status();
        QCOMPARE(s.value("state"), QStringLiteral("roomState"));
        QCOMPARE(s.value("slot"), QStringLiteral("2"));
        QCOMPARE(s.value("room"), QStringLiteral("duel1"));
        // The challenger hears the acceptance, then the lobby section moves it to "roomState".
        QVERIFY(!a.waitFor("^ui oppChallengeAccepted " + QRegularExpression::escape(bName) + "$").isEmpty());
        a.send("roomState");
        QVERIFY(!a.waitFor("^ui prepareForFight$").isEmpty());
        QCOMPARE(a.matching("^ui ").join('|'),
                 "ui enterWaitingInLobby|ui exitWaitingInLobby accepted|ui oppChallengeAccepted " + bName +
                     "|ui exitWaitingInLobby|ui prepareForFight");
        s = a.status();
        QCOMPARE(s.value("state"), QStringLiteral("roomState"));
        QCOMPARE(s.value("slot"), QStringLiteral("1"));
        QCOMPARE(s.value("opp"), bName);
        QTRY_COMPARE(a.status().value("rp2"), bName);
        // After the match both go back to the lobby, with no slot.
        a.send("exitGame");
        b.send("exitGame");
        for (GameProcess* p : {&a, &b}) {
            QTRY_COMPARE_WITH_TIMEOUT(p->status().value("state"), QStringLiteral("lobbyState"), 5000);
            s = p->status();
            QCOMPARE(s.value("slot"), QStringLiteral("0"));
            QCOMPARE(s.value("room"), QStringLiteral("lobby"));
            QCOMPARE(s.value("sub"), QStringLiteral("lobbyChallengeState"));
        }
    }

    // The multiplayer chooser as the lobby uses it: the opponent named, a card tapped; the
    // invitation with its 20 s and parameters, the match room with its thirteen persistent
    // variables, the join and the slots; the next challenge takes the next map.
    void chooserChallenge() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        const QString aId = a.status().value("uid");
        QVERIFY(!aId.isEmpty());
        a.mark();
        b.mark();
        a.send(QStringLiteral("choose %1 1").arg(bName));
        const QString chooser = a.waitFor("^chooser ");
        const auto named = QRegularExpression("^chooser (GR_" + aId + "[01]\\.\\d{3}) 1$").match(chooser);
        QVERIFY2(named.hasMatch(), qPrintable(chooser));
        const QString room = named.captured(1);
        QVERIFY(!a.waitFor("^picked 1 yes$").isEmpty());
        QVERIFY(!a.waitFor("^ui enterWaitingInLobby$").isEmpty());
        auto s = a.status();
        QCOMPARE(s.value("sub"), QStringLiteral("lobbyWaitingState"));
        QCOMPARE(s.value("slot"), QStringLiteral("1"));
        QCOMPARE(s.value("room"), room);
        QVERIFY(!b.waitFor("^ui challengeRecieved " + QRegularExpression::escape(room) + "$").isEmpty());
        QCOMPARE(b.waitFor("^invitation "), QStringLiteral("invitation from=%1 t=20 crm=%2 csn=Alpha cmt=1 ctt=0 cmn=1")
                                                 .arg(aName, room));
        // The room as the invitee finds it on joining: the thirteen variables, all persistent.
        b.send("accept");
        QVERIFY(!b.waitFor("^ui prepareForFight$").isEmpty());
        b.send("roomvars");
        QCOMPARE(b.waitFor("^roomvars "),
                 QStringLiteral("roomvars %1 rmn=3:1 rmt=3:1 rp1=6:'%2' rp1s=1:false rp2=6:'%3' rp2s=1:false "
                                "rpc=7:[0,0] rpd=7:[0,0] rph=7:[100,100] rpk=7:[0,0] rpt=7:[0,0] rptr=3:0 "
                                "rpts=7:[0,0]")
                     .arg(room, aName, bName));
        QCOMPARE(b.status().value("slot"), QStringLiteral("2"));
        QVERIFY(!a.waitFor("^ui oppChallengeAccepted " + QRegularExpression::escape(bName) + "$").isEmpty());
        a.send("roomState");
        QVERIFY(!a.waitFor("^ui prepareForFight$").isEmpty());
        QTRY_COMPARE(a.status().value("rp2"), bName);
        a.send("exitGame");
        b.send("exitGame");
        for (GameProcess* p : {&a, &b})
            QTRY_COMPARE_WITH_TIMEOUT(p->status().value("room"), QStringLiteral("lobby"), 5000);

        // The next challenge is on map 2; the opponent refuses it.
        a.mark();
        b.mark();
        a.send(QStringLiteral("choose %1 5").arg(bName));
        QVERIFY(!a.waitFor("^chooser GR_.* 2$").isEmpty());
        QVERIFY(!a.waitFor("^ui enterWaitingInLobby$").isEmpty());
        QVERIFY(!b.waitFor("^invitation from=" + QRegularExpression::escape(aName) + " t=20 .* cmt=5 ctt=0 cmn=2$")
                     .isEmpty());
        b.send("reply 1");
        QVERIFY(!a.waitFor("^ui oppChallengeRejected$").isEmpty());
        QVERIFY(!a.matching("^ui exitWaitingInLobby rejected$").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("room"), QStringLiteral("lobby"), 5000);
        QCOMPARE(a.status().value("slot"), QStringLiteral("0"));
    }

    // A reply 0 counts only while the invitation's match room stands with its inviter in it: an
    // invitation whose room was never made is refused to the inviter, and the replier gets a
    // reply error; neither enters a match room.
    void replyZeroNeedsTheMatchRoom() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        a.mark();
        b.mark();
        a.send(QStringLiteral("invite %1 ghost").arg(bName));
        QVERIFY(!b.waitFor("^ui challengeRecieved ghost$").isEmpty());
        b.send("accept");
        QVERIFY(!b.waitFor("^bubble connectionError Challenge reply error !!$").isEmpty());
        QVERIFY(!b.waitFor("^ui oppChallengeRejected$").isEmpty());
        QVERIFY(!b.matching("^ui exitWaitingInLobby error$").isEmpty());
        QVERIFY(!a.waitFor("^ui oppChallengeRejected$").isEmpty());
        QVERIFY(!a.matching("^ui exitWaitingInLobby rejected$").isEmpty());
        QTest::qWait(500);
        for (GameProcess* p : {&a, &b}) {
            const auto s = p->status();
            QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
            QCOMPARE(s.value("room"), QStringLiteral("lobby"));
            QCOMPARE(s.value("slot"), QStringLiteral("0"));
            QVERIFY(p->matching("^ui prepareForFight|^ui oppChallengeAccepted").isEmpty());
        }
        // the inviter's refusal says nothing more to its player
        QVERIFY2(a.matching("^bubble ").isEmpty(), qPrintable(a.matching("^bubble ").join('\n')));
    }

    void challengeRefused() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        a.mark();
        a.send(QStringLiteral("challenge %1 duel2 5 2 20").arg(bName));
        QVERIFY(!b.waitFor("^ui challengeRecieved duel2$").isEmpty());
        QVERIFY(!a.waitFor("^ui enterWaitingInLobby$").isEmpty());
        b.send("reply 1");
        QVERIFY(!a.waitFor("^ui oppChallengeRejected$").isEmpty());
        QCOMPARE(a.matching("^ui (enter|exit)Waiting|^ui opp").join('|'),
                 QStringLiteral("ui enterWaitingInLobby|ui exitWaitingInLobby rejected|ui oppChallengeRejected"));
        // The challenger is back in the lobby room, in "lobbyState", without a slot or an opponent.
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("room"), QStringLiteral("lobby"), 5000);
        auto s = a.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("slot"), QStringLiteral("0"));
        QCOMPARE(s.value("opp"), QString());
        s = b.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("slot"), QStringLiteral("0"));
        QCOMPARE(s.value("room"), QStringLiteral("lobby"));
    }

    void challengeRunsOutThenAnsweredLate() {
        GameProcess a, b;
        QString aName, bName;
        QVERIFY(bothInLobby(a, b, &aName, &bName));
        a.mark();
        b.mark();
        // The answer time runs out on the server: the challenger hears a refusal.
        a.send(QStringLiteral("challenge %1 duel3 0 1 1").arg(bName));
        QVERIFY(!b.waitFor("^ui challengeRecieved duel3$").isEmpty());
        QVERIFY(!a.waitFor("^ui oppChallengeRejected$", 6000).isEmpty());
        QVERIFY(!a.waitFor("^ui exitWaitingInLobby rejected$").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(a.status().value("room"), QStringLiteral("lobby"), 5000);
        QCOMPARE(a.status().value("slot"), QStringLiteral("0"));
        // The invitee accepts too late: its reply fails, shown, and counts as a refusal; the
        // room is gone, so it stays in the lobby.
        b.send("accept");
        QVERIFY(!b.waitFor("^bubble connectionError Challenge reply error !!$").isEmpty());
        QVERIFY(!b.waitFor("^ui oppChallengeRejected$").isEmpty());
        QVERIFY(!b.waitFor("^ui exitWaitingInLobby error$").isEmpty());
        QTest::qWait(300);
        auto s = b.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("room"), QStringLiteral("lobby"));
        QCOMPARE(s.value("slot"), QStringLiteral("0"));
        QVERIFY(b.matching("^ui prepareForFight").isEmpty());
        s = a.status();
        QCOMPARE(s.value("state"), QStringLiteral("lobbyState"));
        QVERIFY(a.matching("^ui oppChallengeAccepted").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChallenge)
#include "tst_challenge.moc"
