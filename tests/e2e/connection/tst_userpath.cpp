// The player's way into the multiplayer lobby, as the game is run: the entry object's whole
// start-up in a window on the real clock (kf-userpath-driver), an asset folder whose
// server-config.xml names a kestrel-server started for the test, and clicks and keys. On a first
// start the login screen stands over the menu map; a name and ENTER close it and start the
// connection, whose every step shows on the progress bubble; the gate then takes the logged-in
// player to the lobby. A player whose login a lost network took away reaches the second gate,
// the guest pop-up and, with PROCEED (the login kind "LPG" seen by another player), the lobby;
// with the server stopped the same drive ends with the error bubble and the tank at the start.

#include "GameProcess.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString kDriver = QStringLiteral(KF_BINARY_DIR "/tests/e2e/connection/kf-userpath-driver");

// The progress texts of the login chain, in their order.
const QStringList kChain{QStringLiteral("Connecting to the server.."),
                         QStringLiteral("Config Loaded !! Connecting.."),
                         QStringLiteral("Connected to the server !! Logging in.."),
                         QStringLiteral("Login Success !! Initializing UDP.."),
                         QStringLiteral("UDP initialized !! Entering lobby.."),
                         QStringLiteral("Lobby room joined !!")};

// The menu map's places (map pixels).
const QPoint kStart(645, 2057);
const QPoint kLobbySpot(453, 313);

QPoint tankOf(const QHash<QString, QString>& status) {
    const QStringList xy = status.value(QStringLiteral("tank")).split(u',');
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint(-1, -1);
}

bool near(QPoint a, QPoint b) {
    return (a - b).manhattanLength() <= 2;
}

} // namespace

class TestUserPath : public QObject {
    Q_OBJECT

    QTemporaryDir m_assets;
    QTemporaryDir m_data;
    QString m_shots;

    // The built asset folder as a player's installation has it, with a server-config.xml of its
    // own that names the server (written again for each server).
    bool makeAssets() {
        const QDir built(QStringLiteral(KF_ASSETS_DIR));
        for (const QFileInfo& entry : built.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry.fileName() != QLatin1String("server-config.xml") &&
                !QFile::link(entry.absoluteFilePath(), m_assets.filePath(entry.fileName())))
                return false;
        return true;
    }
    bool pointAt(const ServerProcess& server) {
        QFile file(m_assets.filePath(QStringLiteral("server-config.xml")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServerConfig><ip>127.0.0.1</ip>"
                           "<port>%1</port><zone>TZone</zone><udpIp>127.0.0.1</udpIp><udpPort>%2</udpPort>"
                           "<debug>true</debug><httpPort>8080</httpPort><useHttpTunnel>true</useHttpTunnel>"
                           "<httpTunnelPollingRate>500</httpTunnelPollingRate></ServerConfig>\n")
                .arg(server.tcpPort)
                .arg(server.udpPort)
                .toUtf8());
        return true;
    }

    // A returning player (the onboarding done in an earlier run), started fresh: the run's first
    // start.
    bool startPlayer(GameProcess& game, const QString& shots) {
        QFile::remove(m_data.filePath(QStringLiteral("kestrelObject.json")));
        QFile store(m_data.filePath(QStringLiteral("kestrelObject.json")));
        if (!store.open(QIODevice::WriteOnly))
            return false;
        store.write(R"({"practiceObjective": 3})");
        store.close();
        return game.launch(kDriver,
                           {QStringLiteral("--assets"), m_assets.path(), QStringLiteral("--data"),
                            m_data.path(), QStringLiteral("--shots"), shots},
                           40000);
    }

    // The login screen over the map, a name typed and ENTER: the screen goes and the connection
    // starts, every step of the chain on the progress bubble, up to the lobby room.
    void enterWithAName(GameProcess& game, const QString& shot) {
        QVERIFY2(!game.waitFor(QStringLiteral("^popup loginScreen on$"), 10000).isEmpty(),
                 qPrintable(game.lines().join('\n')));
        QVERIFY(!game.waitFor(QStringLiteral("^login form$"), 10000).isEmpty());
        auto s = game.status();
        QCOMPARE(s.value("ui"), QStringLiteral("menuSectionState"));
        QCOMPARE(s.value("place"), QStringLiteral("start"));
        QCOMPARE(s.value("started"), QStringLiteral("0"));
        QCOMPARE(s.value("conn"), QStringLiteral("notConnectedState"));
        QCOMPARE(s.value("connected"), QStringLiteral("0"));
        QCOMPARE(s.value("config"), m_assets.filePath(QStringLiteral("server-config.xml")));
        if (!shot.isEmpty())
            game.send("shot " + shot);
        game.mark();
        game.send(QStringLiteral("name Tester"));
        game.send(QStringLiteral("tap enter"));
        QVERIFY(!game.waitFor(QStringLiteral("^popup loginScreen off$")).isEmpty());
        QVERIFY2(
            !game.waitFor(QStringLiteral("^bubble connectionOn Successfully connected to the server !!$"))
                 .isEmpty(),
            qPrintable(game.lines().join('\n')));
        QStringList texts;
        for (const QString& line : game.matching(QStringLiteral("^progress ")))
            texts << line.mid(9);
        QVERIFY2(texts == kChain, qPrintable(texts.join('|')));
        QVERIFY(!game.matching(QStringLiteral("^ui lobbyEntered$")).isEmpty());
        s = game.status();
        QCOMPARE(s.value("name"), QStringLiteral("Tester"));
        QCOMPARE(s.value("started"), QStringLiteral("1"));
        QCOMPARE(s.value("guest"), QStringLiteral("1"));
        QCOMPARE(s.value("conn"), QStringLiteral("lobbyState"));
        QCOMPARE(s.value("progress"), QStringLiteral("0"));
        QCOMPARE(s.value("place"), QStringLiteral("start")); // the tank stays where it is
    }

private slots:
    void initTestCase() {
        QVERIFY(m_assets.isValid() && m_data.isValid());
        QVERIFY(makeAssets());
        m_shots = QStringLiteral(KF_BINARY_DIR "/screens/userpath");
        QDir().mkpath(m_shots);
    }

    // A first start: the login screen, a name and ENTER, the chain; the gate then opens for the
    // guest and the tank drives through it to the lobby spot.
    void firstStartToTheLobby() {
        ServerProcess server;
        QVERIFY(server.start());
        QVERIFY(pointAt(server));
        GameProcess game;
        QVERIFY(startPlayer(game, m_shots + QStringLiteral("/first")));
        enterWithAName(game, m_shots + QStringLiteral("/login_over_map.png"));
        if (QTest::currentTestFailed())
            return;
        game.mark();
        game.send(QStringLiteral("tap gate"));
        QVERIFY(!game.waitFor(QStringLiteral("^place firstGate$")).isEmpty());
        QVERIFY(!game.waitFor(QStringLiteral("^uistate lobbySectionState$"), 10000).isEmpty());
        const auto s = game.status();
        QVERIFY2(near(tankOf(s), kLobbySpot), qPrintable(s.value("tank")));
        QCOMPARE(s.value("lp"), QStringLiteral("LPG"));
        // no second gate on the way, and nothing went wrong
        QVERIFY(game.matching(QStringLiteral("^place secondGate|^bubble")).isEmpty());
        // The lobby's store loads and its five controls come in.
        QTRY_COMPARE_WITH_TIMEOUT(game.status().value("lobby"), QStringLiteral("5"), 10000);
        QTest::qWait(1000); // the game options and the welcome line settle
        game.send("shot " + m_shots + QStringLiteral("/lobby_spot_by_first_gate.png"));
        QVERIFY(!game.waitFor(QStringLiteral("^shot ")).isEmpty());
    }

    // Connected, with the login a lost network took away: the second gate, the guest pop-up,
    // PROCEED and the lobby. Before it, with the server stopped, the gate sends the tank back.
    void serverStoppedThenSecondGateAsAGuest() {
        auto server = std::make_unique<ServerProcess>();
        QVERIFY(server->start());
        QVERIFY(pointAt(*server));
        GameProcess game;
        const QString shots = m_shots + QStringLiteral("/second");
        QVERIFY(startPlayer(game, shots));
        enterWithAName(game, {});
        if (QTest::currentTestFailed())
            return;

        // The network goes and the server with it: entering the not-connected state without a
        // network ends the login of the run.
        game.mark();
        game.send(QStringLiteral("network no"));
        server->stop();
        QVERIFY(!game.waitFor(QStringLiteral("^bubble connectionLost Disconnected from the server !!$"))
                     .isEmpty());
        auto s = game.status();
        QCOMPARE(s.value("conn"), QStringLiteral("notConnectedState"));
        QCOMPARE(s.value("guest"), QStringLiteral("0"));
        QCOMPARE(s.value("place"), QStringLiteral("start"));
        game.send(QStringLiteral("network yes"));

        // The server stopped: the drive to the gate ends with the error bubble and the tank back.
        game.mark();
        game.send(QStringLiteral("tap gate"));
        QVERIFY(!game.waitFor(QStringLiteral("^place firstGate$")).isEmpty());
        QVERIFY2(
            !game.waitFor(QStringLiteral("^bubble connectionError Some error occurred !!$"), 15000).isEmpty(),
            qPrintable(game.lines().join('\n')));
        QVERIFY(!game.waitFor(QStringLiteral("^place start$"), 10000).isEmpty());
        s = game.status();
        QVERIFY2(near(tankOf(s), kStart), qPrintable(s.value("tank")));
        QCOMPARE(s.value("ui"), QStringLiteral("menuSectionState"));
        QCOMPARE(s.value("progress"), QStringLiteral("0"));
        QCOMPARE(game.matching(QStringLiteral("^bubble ")).size(), 1);
        game.send("shot " + m_shots + QStringLiteral("/back_at_start_no_server.png"));

        // A server again, and another player in its lobby, who sees the guest's login kind.
        server = std::make_unique<ServerProcess>();
        QVERIFY(server->start());
        QVERIFY(pointAt(*server));
        GameProcess other;
        QVERIFY(other.start(server->writeConfig(), QStringLiteral("Zulu")));
        QVERIFY(!other.connect().isEmpty());

        game.mark();
        game.send(QStringLiteral("tap gate"));
        QVERIFY(!game.waitFor(QStringLiteral("^place firstGate$")).isEmpty());
        QVERIFY(!game.waitFor(QStringLiteral("^ui lobbyEntered$"), 15000).isEmpty());
        QVERIFY(!game.waitFor(QStringLiteral("^place secondGate$"), 10000).isEmpty());
        QStringList texts;
        for (const QString& line : game.matching(QStringLiteral("^progress ")))
            texts << line.mid(9);
        QVERIFY2(texts == kChain, qPrintable(texts.join('|')));
        QTest::qWait(500); // the login buttons pop in
        game.send("shot " + m_shots + QStringLiteral("/second_gate.png"));
        s = game.status();
        const QString me = s.value("me");
        QVERIFY(!me.isEmpty());
        QCOMPARE(s.value("guest"), QStringLiteral("0"));
        QCOMPARE(s.value("fb"), QStringLiteral("0"));
        QCOMPARE(s.value("ui"), QStringLiteral("menuSectionState"));

        game.send(QStringLiteral("tap guest"));
        QVERIFY(!game.waitFor(QStringLiteral("^popup guestLoginScreen on$")).isEmpty());
        QTest::qWait(500); // its fade-in
        game.send("shot " + m_shots + QStringLiteral("/guest_popup.png"));
        QVERIFY(!game.waitFor(QStringLiteral("^shot .*guest_popup")).isEmpty());
        other.mark();
        game.send(QStringLiteral("tap proceed"));
        QVERIFY(!game.waitFor(QStringLiteral("^popup guestLoginScreen off$")).isEmpty());
        // PROCEED wrote "lp" = "LPG" into the player's "uo": the other player hears of it
        QVERIFY(!other.waitFor("^ui userUpdated " + QRegularExpression::escape(me) + "$").isEmpty());
        QVERIFY2(other.status().value("lp").split(u',').contains(me + QStringLiteral(":LPG")),
                 qPrintable(other.status().value("lp")));
        QVERIFY(!game.waitFor(QStringLiteral("^uistate lobbySectionState$"), 10000).isEmpty());
        s = game.status();
        QVERIFY2(near(tankOf(s), kLobbySpot), qPrintable(s.value("tank")));
        QCOMPARE(s.value("guest"), QStringLiteral("1"));
        QCOMPARE(s.value("lp"), QStringLiteral("LPG"));
        QCOMPARE(s.value("conn"), QStringLiteral("lobbyState"));
        game.send("shot " + m_shots + QStringLiteral("/lobby_spot_by_second_gate.png"));
        QVERIFY(!game.waitFor(QStringLiteral("^shot .*lobby_spot")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUserPath)
#include "tst_userpath.moc"
