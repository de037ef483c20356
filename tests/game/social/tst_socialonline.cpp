// The social login and the backend as a player meets them: the game started as it starts, the
// real server in this process (identity provider, backend API, database), the browser's part of
// the login played by HTTP requests. LOGIN on the login screen, the account taken over with its
// name, picture and friends; the profile checked and saved on the server; a booked match posted to
// the backend's boards and the server's tables; the profile back after a restart from the server
// alone; a guest's saves kept on the device; a share link and an invite.

#include "DbFixture.h"
#include "WebClient.h"
#include "tests/game/LocalServices.h"
#include "tests/game/connection/GameOnServer.h"

#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"
#include "engine/runtime/LinkOpener.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/RemoteLoader.h"
#include "engine/services/HttpBackendService.h"
#include "engine/ui/TextInput.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/CustomSFXEvent.h"
#include "game/events/GameEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/utils/Utils.h"
#include "server/auth/AccessTokens.h"
#include "server/auth/Passwords.h"
#include "server/db/AccountStore.h"
#include "server/db/AppRequestStore.h"
#include "server/db/BackendStore.h"
#include "server/db/GameStore.h"
#include "server/http/ProfilePicture.h"

#include <QFile>

#include <QtTest>
#include <algorithm>

namespace {
// Alice is the player who signs in. Bob never does; he has an account only to be her friend and to
// receive the invite.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
} // namespace

// The game talks to the server over real connections, so results arrive late. The tests therefore
// poll with a timeout and read the outcome directly from the server's stores through m_fx, past
// the game's own view of it.
class TstSocialOnline : public QObject {
    Q_OBJECT
    GameOnServer g;
    // prepare() runs once for the class, while start() and stop() run around each test.
    DbFixture m_fx{Backend::Sqlite};
    WebClient m_web;

    void startGame() {
        // The addresses and ports come from the running server, so m_fx has to be started first,
        // and they are written before the game starts and needs them. The restart within a test
        // takes the same way.
        localservices::write(localservices::at(m_fx.services->httpPort()));
        g.writeConfig(m_fx.server->tcpPort(), m_fx.server->udpPort());
        g.startGame();
    }
    LoginScreen* loginScreen() {
        // Null while the login screen is not up, which is why callers test the pointer before they
        // ask it anything.
        return qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
    }
    void tap(const kf::DisplayObject* object) {
        // The position is taken once, at this moment, so callers wait until the screen is fully
        // shown before they tap.
        const QPointF at = object->bounds(nullptr).center();
        g.stage->injectTouch(0, kf::TouchPhase::Began, at);
        g.stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }
    // Frames of the game until the condition holds (or 10 s of game time have gone).
    bool playUntil(const std::function<bool()>& condition) {
        // 200 steps of 0.05 s make the 10 s of game time. advance() moves the game's clock, while
        // qWait() gives the sockets real time, at least 200 times 5 ms. The condition is asked
        // once more at the end, so one met by the last step still counts.
        for (int i = 0; i < 200 && !condition(); ++i) {
            GameOnServer::advance(0.05);
            QTest::qWait(5);
        }
        return condition();
    }
    // LOGIN on the login screen, then the browser: Alice signs in.
    void logInThroughTheScreen() {
        QVERIFY(playUntil([this] { return loginScreen() && loginScreen()->isFormShown(); }));
        // A form that is shown may still be fading in; the tap waits for full alpha and an enabled
        // button.
        QVERIFY(playUntil(
            [this] { return loginScreen()->socialButton()->enabled() && loginScreen()->alpha() == 1; }));
        // Cleared just before the tap, so that the one recorded link is certain to be the one this
        // tap opened.
        kf::LinkOpener::clearRecorded();
        tap(loginScreen()->socialButton());
        QTRY_COMPARE_WITH_TIMEOUT(kf::LinkOpener::recorded().size(), 1, 5000);
        const QUrl page = kf::LinkOpener::recorded().first();
        // Compared without its query, which belongs to the single login. The sign-in below gets
        // the whole address, query included.
        QCOMPARE(page.toString(QUrl::RemoveQuery),
                 QStringLiteral("http://127.0.0.1:%1/oauth/authorize").arg(m_fx.services->httpPort()));
        QCOMPARE(m_web.signIn(page, ALICE, QStringLiteral("alice pw")).status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(GameData::fbIsLoggedIn, 5000);
    }
    bool inTheLobby() {
        return playUntil([this] { return g.uiCount(CustomSFXEvent::LOBBY_ENTERED) > 0; });
    }
    std::optional<GameStore::Profile> serverProfile() {
        std::optional<GameStore::Profile> p;
        m_fx.services->store().loadProfile(ALICE, &p);
        return p;
    }
    kf::HttpBackendService* backend() const {
        // Null if the game runs with another kind of backend service.
        return dynamic_cast<kf::HttpBackendService*>(g.root->backendService().get());
    }
    qint64 boardScore(const QString& board) {
        QVector<BackendStore::Score> rows;
        m_fx.services->backend().topTen(board, &rows);
        // -1 stands for an empty board and for one that Alice does not lead, so it cannot be taken
        // for a real score of 0. Looking at the first row is enough because no other player posts
        // scores here.
        return rows.isEmpty() || rows[0].socialId != ALICE ? -1 : rows[0].score;
    }
    qint64 tableScore(int table) {
        QVector<GameStore::ScoreRow> rows;
        m_fx.services->store().topTen(table, &rows);
        return rows.isEmpty() || rows[0].socialId != ALICE ? -1 : rows[0].score;
    }

private slots:
    void initTestCase() {
        QVERIFY(g.initOnce());
        kf::LinkOpener::setRecording(true);
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
    }
    void init() {
        // The files outlive a test. They are removed before the game starts, or it would find the
        // login, the profile or the unsent saves of the previous test.
        for (const QString& store :
             {Utils::STORE_NAME, QStringLiteral("kestrelSocial"), QStringLiteral("kestrelBackend")})
            QFile::remove(kf::LocalStore(store).filePath());
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        AccountStore& accounts = m_fx.services->accounts();
        // Alice gets a picture, which the login test expects to load, and Bob gets none. Both
        // accounts are added before their friendship.
        QCOMPARE(accounts.addAccount({ALICE, "Alice", Passwords::hash("alice pw", 1)},
                                     {ProfilePicture::makeDefault(ALICE), "image/png"}, m_fx.wallMs),
                 AccountStore::AddOutcome::Added);
        QCOMPARE(accounts.addAccount({BOB, "Bob", Passwords::hash("bob pw", 1)}, {}, m_fx.wallMs),
                 AccountStore::AddOutcome::Added);
        QVERIFY(accounts.addFriendship(ALICE, BOB));
        // Static data of the previous game; left in place, it would satisfy the waits for the
        // picture and the friends before anything was loaded.
        GameData::fbFriends.reset();
        GameData::fbProfilePic = QImage();
        GameData::socialAccessToken.clear();
        startGame();
    }
    void cleanup() {
        // The game stops first, while the server it is connected to still runs.
        g.stopGame();
        m_fx.stop();
    }

    void loginTakesTheAccountOverAndSavesItOnTheServer() {
        logInThroughTheScreen();
        UserProfile& profile = *GameData::playerProfile;
        QCOMPARE(profile.displayName(), QStringLiteral("Alice"));
        QCOMPARE(profile.socialID(), ALICE);
        QVERIFY(g.hasBubble(BubbleNotifications::FB_SUCCESS, QStringLiteral("Welcome Alice !!")));
        // The server's own check accepts the token the game holds and names Alice as its owner, at
        // the fixture's clock.
        QCOMPARE(m_fx.services->tokens().verify(GameData::socialAccessToken, m_fx.wallMs).socialId, ALICE);
        // the picture and the friends
        QTRY_VERIFY_WITH_TIMEOUT(!GameData::fbProfilePic.isNull(), 5000);
        QCOMPARE(GameData::fbProfilePic.size(), QSize(64, 64));
        QTRY_VERIFY_WITH_TIMEOUT(GameData::fbFriends.has_value(), 5000);
        QCOMPARE(GameData::fbFriends->size(), 1);
        QCOMPARE(GameData::fbFriends->first().toMap().value("id").toString(), BOB);
        // other players' pictures (leaderboard rows, player activity) come from the same host
        const QString square = kf::RemoteLoader::fillId(GameOverLinks::profilePictureAddress, ALICE);
        QCOMPARE(square, QStringLiteral("http://127.0.0.1:%1/%2/picture?type=square")
                             .arg(m_fx.services->httpPort())
                             .arg(ALICE));
        QCOMPARE(m_web.get(QUrl(square)).status, 200);
        // the screen goes, the chain runs to the lobby; the server has no profile yet, so the
        // device's is saved there, and with the backend once its login has gone through
        QVERIFY(inTheLobby());
        QTRY_VERIFY_WITH_TIMEOUT(serverProfile().has_value(), 5000);
        QCOMPARE(serverProfile()->displayName, QStringLiteral("Alice"));
        QTRY_VERIFY_WITH_TIMEOUT(backend()->isLoggedIn(), 5000);
        // Both conditions are needed: an empty queue alone could mean a save still on its way, and
        // no request in flight could mean one not sent yet.
        QTRY_VERIFY_WITH_TIMEOUT(backend()->queuedSaves().isEmpty() && backend()->requestsInFlight() == 0,
                                 5000);
        std::optional<QByteArray> entity;
        QVERIFY(m_fx.services->backend().entity(ALICE, UserProfile::ENTITY_ID, &entity));
        QVERIFY(entity);
        QVERIFY(entity->contains("\"displayName\":\"Alice\""));
        // the login's analytics event, the player's
        QVector<BackendStore::Report> events;
        QVERIFY(m_fx.services->backend().latestEvents(50, &events));
        // Searched by name, as other events may have been reported around it.
        const auto loggedIn = std::find_if(events.begin(), events.end(), [](const BackendStore::Report& r) {
            return r.name == "UserLoggedIn";
        });
        QVERIFY(loggedIn != events.end());
        QCOMPARE(loggedIn->json, QByteArray(R"({"userAs":"fbuser"})"));
        QCOMPARE(loggedIn->socialId, ALICE);
    }

    void aBookedMatchReachesTheBoardsAndComesBackAfterARestart() {
        logInThroughTheScreen();
        QVERIFY(inTheLobby());
        // The match is booked only after the backend's login, because without one nothing gets to
        // the boards, as the guest's test shows.
        QTRY_VERIFY_WITH_TIMEOUT(backend()->isLoggedIn(), 5000);
        // a one-on-one won, 3 kills, 1 death, 150 coins
        GameData::CURRENT_MATCH_TYPE = Constants::MATCH_ONE_ON_ONE;
        GameData::playerProfile->updateProfile(Constants::MATCH_ONE_ON_ONE, true, 150, 3, 1);
        // Read back from the profile and not written as 150, since the total includes the coins
        // the profile had before the match.
        const quint32 coins = GameData::playerProfile->coins();
        // The wait is on the last board of the list only. The others are compared once, without
        // waiting, so their scores have to be there by then.
        QTRY_COMPARE_WITH_TIMEOUT(boardScore("multiplayermatchesdeaths"), 1, 5000);
        const QList<std::pair<QString, qint64>> boards = {
            {"oneononematcheswon", 1},      {"oneononekills", 3},         {"oneononedeaths", 1},
            {"totalcoins", coins},          {"multiplayermatcheswon", 1}, {"multiplayermatcheskills", 3},
            {"multiplayermatchesdeaths", 1}};
        for (const auto& [board, score] : boards)
            QCOMPARE(boardScore(board), score);
        // and the same as commands 8 into the server's tables
        QTRY_COMPARE_WITH_TIMEOUT(tableScore(11), 1, 5000);
        // The pairs are a table's number and its score, in the same order as the boards above:
        // table 1 holds the one-on-one wins, table 0 the kills, table 12 the coins.
        for (const auto& [table, score] :
             QList<std::pair<int, qint64>>{{1, 1}, {0, 3}, {2, 1}, {12, coins}, {10, 1}, {9, 3}, {11, 1}})
            QCOMPARE(tableScore(table), score);
        // "1st Blood" reached: queued to be announced, once
        QVERIFY(AchievementsManager::achievementsStack().contains(1));
        int announced = 0;
        g.root->addEventListener(GameEvent::ACHIEVEMENT_UNLOCKED, [&announced](kf::Event& e) {
            if (static_cast<GameEvent&>(e).achievementID == 1)
                ++announced;
        });
        while (!AchievementsManager::achievementsStack().isEmpty())
            AchievementsManager::checkAchievementsStack();
        // A second win with 2 kills and no death. It passes the first achievement's mark again,
        // which must not announce it a second time.
        GameData::playerProfile->updateProfile(Constants::MATCH_ONE_ON_ONE, true, 150, 2, 0);
        while (!AchievementsManager::achievementsStack().isEmpty())
            AchievementsManager::checkAchievementsStack();
        QCOMPARE(announced, 1);
        // The server may have no profile yet while this polls; 0 then stands in for its coins and
        // the wait goes on.
        QTRY_COMPARE_WITH_TIMEOUT(serverProfile() ? serverProfile()->coins : 0,
                                  qint64(GameData::playerProfile->coins()), 5000);
        const quint32 saved = GameData::playerProfile->coins();
        // the achievement values of the record: trophy wins, all wins, kills per death, coins, kills
        QCOMPARE(serverProfile()->achievements[0], 0);
        QCOMPARE(serverProfile()->achievements[1], 2);
        // Two matches together: 3 + 2 = 5 kills and 1 + 0 = 1 death, so 5 kills per death here and
        // 5 kills in the last value.
        QCOMPARE(serverProfile()->achievements[7], 5);
        QCOMPARE(serverProfile()->achievements[8], qint64(saved));
        QCOMPARE(serverProfile()->achievements[9], 5);

        // The next run, with no profile on the device: the login kept comes back by itself, and
        // the server's profile with it.
        g.stopGame();
        // Only the profile's store is removed. The login is kept in another one and survives,
        // which is what lets the next run log in by itself.
        QFile::remove(kf::LocalStore(Utils::STORE_NAME).filePath());
        // The flag is static and still true from the first run; without this the wait below would
        // end at once and prove nothing.
        GameData::fbIsLoggedIn = false;
        startGame();
        // The device starts from the default coins, so the saved amount seen later can have come
        // only from the server.
        QCOMPARE(GameData::playerProfile->coins(), UserProfile::DEFAULT_COINS);
        QVERIFY(playUntil([] { return GameData::fbIsLoggedIn; }));
        QVERIFY(!loginScreen() || !loginScreen()->isFormShown());
        QVERIFY(inTheLobby());
        QTRY_COMPARE_WITH_TIMEOUT(GameData::playerProfile->coins(), saved, 5000);
        const UserProfile& p = *GameData::playerProfile;
        const MatchData& oneOnOne = p.matchesData().at(p.getMatchDataIndex(Constants::MATCH_ONE_ON_ONE));
        QCOMPARE(oneOnOne.matchesWon(), 2u);
        QCOMPARE(oneOnOne.kills(), 5u);
        QCOMPARE(p.displayName(), QStringLiteral("Alice"));
    }

    void aGuestsSavesStayOnTheDevice() {
        QVERIFY(playUntil([this] { return loginScreen() && loginScreen()->isFormShown(); }));
        QVERIFY(playUntil(
            [this] { return loginScreen()->enterButton()->enabled() && loginScreen()->alpha() == 1; }));
        // The name is set before the tap, which enters as a guest at once: the flag is checked
        // without a frame in between.
        loginScreen()->nameField()->setText(QStringLiteral("Rookie"));
        tap(loginScreen()->enterButton());
        QVERIFY(GameData::isGuestLoggedIn);
        QVERIFY(inTheLobby());
        GameData::CURRENT_MATCH_TYPE = Constants::MATCH_COINS;
        GameData::playerProfile->updateProfile(Constants::MATCH_COINS, true, 150, 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(backend()->requestsInFlight() == 0, 5000);
        // The guest's save is not dropped. It waits in the queue under the profile's ID, because
        // the backend has no login to send it with.
        QCOMPARE(backend()->queuedSaves(), QStringList{UserProfile::ENTITY_ID});
        QVERIFY(!backend()->isLoggedIn());
        QVector<BackendStore::Score> rows;
        QVERIFY(m_fx.services->backend().topTen(QStringLiteral("totalcoins"), &rows));
        // The coins won must not appear on the board for anybody, so the whole board is checked
        // and not only Alice's row.
        QVERIFY(rows.isEmpty());
        QVERIFY(!serverProfile());
    }

    void aShareOpensItsLinkAndAnInviteReachesTheFriend() {
        logInThroughTheScreen();
        // An invite does nothing while the friends are unknown, so their answer has to be in
        // before it is sent.
        QTRY_VERIFY_WITH_TIMEOUT(GameData::fbFriends.has_value(), 5000);
        SocialInterface* social = g.root->socialInterface();
        kf::LinkOpener::clearRecorded();
        social->facebookShareDialog();
        QCOMPARE(kf::LinkOpener::recorded().size(), 1);
        QCOMPARE(kf::LinkOpener::recorded().first().host(), QStringLiteral("www.facebook.com"));
        // The profile is new, so the first share takes its counter from 0 to 1, once the event
        // loop has run.
        QTRY_COMPARE(GameData::playerProfile->achID_5(), 1u);

        social->sendAppRequestToFriends();
        // Bob is the only friend, so the counter reaches 1. It moves when the request has been
        // completed, which makes this also the wait for the server to have stored it.
        QTRY_COMPARE_WITH_TIMEOUT(GameData::playerProfile->achID_2(), 1u, 5000);
        QVector<AppRequestStore::Request> received;
        QVERIFY(m_fx.services->appRequests().received(BOB, 10, &received));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].fromName, QStringLiteral("Alice"));
        QCOMPARE(received[0].message, QStringLiteral("Hey, check out this new multiplayer game !!"));
    }
};

// This class too is declared in a source file, so its moc output is included below.
QTEST_MAIN(TstSocialOnline)
#include "tst_socialonline.moc"
