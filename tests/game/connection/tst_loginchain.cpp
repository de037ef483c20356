// The login chain against the real server: its steps with the progress bubble's texts, what the
// player publishes in "uo", and every failure (no network, no configuration, no server, a login
// error, no UDP channel, a refused lobby join) with its bubble and event, each ending the attempt
// so that another can start; a lost connection in each state; a window losing focus.

#include "GameOnServer.h"

#include "engine/net/ServerClient.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NetworkInfo.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/states/States.h"
#include "game/ui/UIManager.h"
#include "game/ui/notifications/BubbleNotifications.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUdpSocket>
#include <QtTest>

using kf::NetEvent;

namespace {
const QString kError = BubbleNotifications::CONNECTION_ERROR;
}

class TestLoginChain : public QObject {
    Q_OBJECT
    GameOnServer g;

private slots:
    void initTestCase() { QVERIFY(g.initOnce()); }
    void init() {
        kf::NetworkInfo::setForcedAnswer(true);
        QVERIFY(g.startServer());
        g.startGame();
    }
    void cleanup() {
        g.stopGame();
        g.stopServer();
        kf::NetworkInfo::setForcedAnswer(true);
    }

    void chainReachesTheLobby() {
        GameData::playerProfile->setDisplayName(QStringLiteral("Rook"));
        GameData::currentTankNum = 1;
        GameData::primaryWeaponID = 0;
        OtherPlayer watcher = g.otherPlayer();
        ConnectionManager::connectToSfxServer();
        QVERIFY(ConnectionManager::isConnectionInProgress());
        QVERIFY(g.progressShowing());
        // A second start during the attempt changes nothing.
        ConnectionManager::connectToSfxServer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::LOBBY_ENTERED));
        QCOMPARE(g.progressTexts, (QStringList{QStringLiteral("Config Loaded !! Connecting.."),
                                               QStringLiteral("Connected to the server !! Logging in.."),
                                               QStringLiteral("Login Success !! Initializing UDP.."),
                                               QStringLiteral("UDP initialized !! Entering lobby..")}));
        QVERIFY(!g.progressShowing());
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        QCOMPARE(g.state(), States::LOBBY_STATE);
        QCOMPARE(g.uiEvents, QStringList{CustomSFXEvent::LOBBY_ENTERED});
        QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_ON, QStringLiteral("Successfully connected to the server !!")));
        QCOMPARE(g.bubbles().size(), 1);
        QVERIFY(g.client()->isUdpReady());
        QCOMPARE(g.connectionReports(),
                 (QStringList{GATracker::CON_CONFIG_LOAD_SUCCESS, GATracker::CON_CONNECTION_SUCCESS,
                              GATracker::CON_LOGIN_SUCCESS, GATracker::CON_UDP_INIT_SUCCESS,
                              GATracker::CON_JOIN_ROOM_SUCCESS}));
        QCOMPARE(GameData::myUserName, g.client()->mySelf().name);
        QCOMPARE(GameData::myUserID, QString::number(g.client()->mySelf().id));

        // The others see the player's "uo" with its wire types.
        QVERIFY(watcher.waitFor(NetEvent::USER_ENTER_ROOM));
        const kf::NetUser seen = watcher.last(NetEvent::USER_ENTER_ROOM).user;
        QCOMPARE(seen.name, GameData::myUserName);
        const auto uo = seen.variables.getObject(QStringLiteral("uo"));
        QCOMPARE(uo.getUtf("udn"), QStringLiteral("Rook"));
        QCOMPARE(uo.typeOf("utt"), kf::proto::DataType::Byte);
        QCOMPARE(uo.getByte("utt"), quint8(1));
        QCOMPARE(uo.typeOf("utpw"), kf::proto::DataType::Byte);
        QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPG"));
        QVERIFY(!uo.contains("ufi"));
        QCOMPARE(uo.getUtf("ucr"), QStringLiteral("lby"));
        QCOMPARE(uo.getUtf("ust"), QStringLiteral("atp"));

        // Connected: a further start does nothing, and the flag is never left set.
        ConnectionManager::connectToSfxServer();
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        QCOMPARE(g.uiCount(CustomSFXEvent::LOBBY_ENTERED), 1);
    }

    void socialLoginIsPublished() {
        GameData::fbIsLoggedIn = true;
        GameData::fbID = QStringLiteral("100200300");
        QVERIFY(g.connect());
        QTRY_VERIFY(g.client()->mySelf().variables.getObject("uo").contains("ufi"));
        const auto uo = g.client()->mySelf().variables.getObject(QStringLiteral("uo"));
        QCOMPARE(uo.getUtf("lp"), QStringLiteral("LPFb"));
        QCOMPARE(uo.getUtf("ufi"), QStringLiteral("100200300"));
        QCOMPARE(GameData::playerProfile->socialID(), QStringLiteral("100200300"));
    }

    void failuresEndTheAttempt_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("report");
        QTest::newRow("no configuration") << "missing config" << BubbleNotifications::CONFIG_LOAD_ERROR
                                          << "Configuration load error !!"
                                          << QStringList{CustomSFXEvent::CONNECTION_ERROR_AT_GATE}
                                          << GATracker::CON_CONFIG_LOAD_FAILED;
        QTest::newRow("broken configuration") << "broken config" << BubbleNotifications::CONFIG_LOAD_ERROR
                                              << "Configuration load error !!"
                                              << QStringList{CustomSFXEvent::CONNECTION_ERROR_AT_GATE}
                                              << GATracker::CON_CONFIG_LOAD_FAILED;
        // The socket error is heard first, then the failed connection.
        QTest::newRow("no server") << "no server" << "connectionLost" << "Some error occurred !!"
                                   << QStringList{CustomSFXEvent::CONNECTION_LOST,
                                                  CustomSFXEvent::CONNECTION_ERROR_AT_GATE}
                                   << GATracker::CON_CONNECTION_FAILED;
        QTest::newRow("login refused") << "other zone" << BubbleNotifications::LOGIN_ERROR
                                       << "Login error occurred !!" << QStringList{CustomSFXEvent::LOGIN_ERROR}
                                       << GATracker::CON_LOGIN_FAILED;
        QTest::newRow("no UDP channel") << "no udp" << BubbleNotifications::UDP_ERROR
                                        << "UDP initialization error occurred !!"
                                        << QStringList{CustomSFXEvent::UDP_ERROR} << GATracker::CON_UDP_INIT_FAILED;
        // A refused lobby join is heard as a lost connection.
        QTest::newRow("lobby join refused") << "lobby full" << BubbleNotifications::ROOM_JOIN_ERROR
                                            << "Lobby (room) joining error !!"
                                            << QStringList{CustomSFXEvent::CONNECTION_LOST}
                                            << GATracker::CON_JOIN_ROOM_FAILED;
    }
    void failuresEndTheAttempt() {
        QFETCH(QString, failure);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QStringList, events);
        QFETCH(QString, report);
        QUdpSocket silentUdp; // a port where no UDP channel answers
        if (failure == "missing config") {
            ConnectionManager::setConfigPath(QStringLiteral("/nonexistent/server-config.xml"));
        } else if (failure == "broken config") {
            g.writeConfig(g.server->tcpPort(), g.server->udpPort());
            QFile f(ConnectionManager::configPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<ServerConfig><ip>127.0.0.1</ip>");
        } else if (failure == "no server") {
            const quint16 port = g.server->tcpPort();
            g.stopServer();
            g.writeConfig(port, port);
        } else if (failure == "other zone") {
            g.stopServer();
            QVERIFY(g.startServer([](ServerSettings& s) { s.zoneName = QStringLiteral("OtherZone"); }));
        } else if (failure == "no udp") {
            QVERIFY(silentUdp.bind(QHostAddress::LocalHost, 0));
            g.writeConfig(g.server->tcpPort(), silentUdp.localPort());
        } else if (failure == "lobby full") {
            g.stopServer();
            QVERIFY(g.startServer([](ServerSettings& s) { s.maxLobbyUsers = 0; }));
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!g.connect(10000));
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        // Each failure is reported once, with the error bubble and the events of its kind.
        QTRY_COMPARE(g.uiEvents, events);
        QVERIFY2(g.hasBubble(kError, text), qPrintable(text));
        QCOMPARE(g.bubbles().size(), 1);
        Q_UNUSED(code);
        QVERIFY(!g.connectionReports().isEmpty());
        QCOMPARE(g.connectionReports().last(), report);
        QVERIFY(!g.progressShowing());
        QCOMPARE(g.state(), States::NOT_CONNECTED_STATE);
        QVERIFY(!g.client()->isConnected());
        if (failure == "no udp") {
            // the channel had its three tries, about a second apart
            QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        }
        // The attempt is over: the next one starts (and, with the server back, reaches the lobby).
        g.advance(5);
        if (!g.server)
            QVERIFY(g.startServer());
        if (failure == "other zone" || failure == "lobby full") {
            g.stopServer();
            QVERIFY(g.startServer());
        }
        g.writeConfig(g.server->tcpPort(), g.server->udpPort());
        QVERIFY(g.connect());
        QCOMPARE(g.state(), States::LOBBY_STATE);
    }

    void shippedConfigurationReachesThisMachine() {
        // Unless told otherwise the game reads the file shipped in its assets folder, which names
        // a server on this machine (the one ./kf run starts).
        ConnectionManager::setConfigPath(QString());
        QCOMPARE(ConnectionManager::configPath(), QStringLiteral(KF_ASSETS_DIR "/server-config.xml"));
        QString error;
        const auto config = kf::ClientConfig::load(ConnectionManager::configPath(), &error);
        QVERIFY2(config, qPrintable(error));
        QCOMPARE(config->ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(config->port, quint16(9933));
        QCOMPARE(config->udpIp, QStringLiteral("127.0.0.1"));
        QCOMPARE(config->udpPort, quint16(9933));
    }

    void noNetworkShowsOnlyItsBubble() {
        GameData::isGuestLoggedIn = true;
        kf::NetworkInfo::setForcedAnswer(false);
        ConnectionManager::connectToSfxServer();
        QVERIFY(!ConnectionManager::isConnectionInProgress());
        QVERIFY(!g.progressShowing());
        QCOMPARE(g.bubbles().size(), 1);
        QVERIFY(g.hasBubble(kError, QStringLiteral("No internet connection !!")));
        QTest::qWait(100);
        QVERIFY(g.uiEvents.isEmpty());
        QVERIFY(!g.client()->isConnected());
    }

    void lostConnectionInEachState() {
        OtherPlayer other = g.otherPlayer();
        QVERIFY(g.connect());
        // In the lobby: back to the not-connected state; leaving the lobby state ends any wait.
        g.stopServer();
        QVERIFY(g.waitForUiEvent(CustomSFXEvent::CONNECTION_LOST));
        QCOMPARE(g.state(), States::NOT_CONNECTED_STATE);
        // (the statistics that the profile check put into "uo" come back as the player's update)
        QCOMPARE(g.uiDetails, (QStringList{CustomSFXEvent::LOBBY_ENTERED,
                                           CustomSFXEvent::USER_UPDATED + ":" + GameData::myUserName,
                                           CustomSFXEvent::EXIT_WAITING_IN_LOBBY + QStringLiteral(":"),
                                           CustomSFXEvent::CONNECTION_LOST}));
        QVERIFY(g.hasBubble(BubbleNotifications::CONNECTION_LOST, QStringLiteral("Disconnected from the server !!")));
        QVERIFY(!ConnectionManager::isConnectionInProgress());

        // During a match, with the menu map disposed: the match is left for the lobby section and
        // the event is dropped.
        QVERIFY(g.startServer());
        QVERIFY(g.connect());
        OtherPlayer challenger = g.otherPlayer();
        QVERIFY(g.challengeGame(challenger, QStringLiteral("m1")));
        g.acceptAsLobbySection();
        QTRY_COMPARE(g.state(), States::ROOM_STATE);
        QCOMPARE(GameData::I_AM_PLAYER, 2u);
        UIManager* ui = g.root->uiManager();
        ui->uiMachine().setState(UIStates::LOBBY_SECTION_STATE);
        ui->uiMachine().setState(UIStates::GAME_STATE);
        QCOMPARE(g.uiState(), UIStates::GAME_STATE);
        ui->hideUIMap(true);
        QVERIFY(!g.root->gameUI());
        g.advance(5);
        const int before = g.uiEvents.size();
        g.stopServer();
        QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        QCOMPARE(g.uiState(), UIStates::LOBBY_SECTION_STATE);
        QCOMPARE(g.uiEvents.size(), before);
    }

    void windowLosingFocusChangesNothing() {
        QVERIFY(g.connect());
        kf::Application* app = kf::Application::instance();
        app->applyApplicationState(Qt::ApplicationInactive);
        app->applyApplicationState(Qt::ApplicationActive);
        // asleep and awake again while connected: nothing of the connection changes either
        app->applyApplicationState(Qt::ApplicationHidden);
        app->applyApplicationState(Qt::ApplicationActive);
        QTest::qWait(100);
        QCOMPARE(g.state(), States::LOBBY_STATE);
        QVERIFY(g.client()->isConnected());
        // the lobby entry and the statistics that the profile check put into "uo"
        QCOMPARE(g.uiEvents, (QStringList{CustomSFXEvent::LOBBY_ENTERED, CustomSFXEvent::USER_UPDATED}));
    }

    void lostNetworkKeepsTheSocialLoginForTheRun() {
        int resumed = 0;
        ConnectionManager::resumeSocialLogin = [&] {
            ++resumed;
            GameData::fbIsLoggedIn = true; // what the social layer's takeover ends with
        };
        GameData::fbIsLoggedIn = true;
        QVERIFY(g.connect());
        QCOMPARE(resumed, 0);
        // The network goes and the connection with it: the login flags are cleared ...
        kf::NetworkInfo::setForcedAnswer(false);
        g.stopServer();
        QTRY_COMPARE(g.state(), States::NOT_CONNECTED_STATE);
        QVERIFY(!GameData::fbIsLoggedIn);
        // ... and the next lobby entry takes the social login over again.
        kf::NetworkInfo::setForcedAnswer(true);
        QVERIFY(g.startServer());
        QVERIFY(g.connect());
        QCOMPARE(resumed, 1);
        QVERIFY(GameData::fbIsLoggedIn);
    }
};

QTEST_MAIN(TestLoginChain)
#include "tst_loginchain.moc"
