// DBManager against the real server: the guards of each command, the fields as the server receives
// them, the friend pick, the statistics of "uo", the update-number rule end to end, and the
// single-player result's player-activity panel filled from the server.

#include "DbFixture.h"
#include "engine/display/TextField.h"
#include "engine/net/ClientConfig.h"
#include "engine/net/ServerClient.h"
#include "engine/runtime/LocalStore.h"
#include "game/core/OnlineWiring.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/DBManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/ui/singleplayergameover/GameOverScreen.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerActivity.h"
#include "game/ui/singleplayergameover/playeractivity/PlayerData.h"
#include "protocol/DataArray.h"
#include "server/DatabaseHandler.h"
#include "server/ServerUser.h"
#include "server/auth/AccessTokens.h"
#include "server/db/DatabaseCommands.h"
#include "server/db/GameStore.h"
#include "tests/game/PopUpStage.h"

#include <QTemporaryDir>
#include <QtTest>

using kf::NetEvent;
using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {

// The account that loggedIn() plays, in FRIEND's case a second one; both are written as the plain
// digit strings that go out in "sid", "pid" and "fids".
const QString FB_ID = QStringLiteral("100000000000001");
const QString FRIEND = QStringLiteral("100000000000002");

// Sits in front of the server's database commands and keeps what arrives.
class Recorder : public DatabaseHandler {
public:
    // Not owned. init() sets it after each server start, before the recorder is hooked in, because
    // handle() calls through it without a null check.
    DatabaseHandler* inner = nullptr;
    QVector<DataObject> seen;
    // Records the command before passing it on, so a command counts as received whatever the real
    // handler then does with it.
    void handle(ServerUser& user, const DataObject& command, const Reply& reply) override {
        seen << command;
        inner->handle(user, command, reply);
    }
};

// Captures DBManager's trace lines (the server's go to the fixture).
QStringList s_trace;
QtMessageHandler s_previous = nullptr;
// DBManager lines are kept and not passed on; other messages go to the handler that was installed
// before. Tests can therefore count s_trace exactly, for example one line for one refused command.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("[DBManager]")))
        s_trace << message;
    else if (s_previous)
        s_previous(type, context, message);
}

} // namespace

// A test calls connect() for the link it needs, sets the account with loggedIn(), calls DBManager,
// then waits with sync() before it reads received(). The wait matters most when a command must not
// arrive: an empty list means something only after a later request has got through. DBManager
// reads its account and profile from the static GameData, so init() has to put that state back
// before each test.
class TstDBManager : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    DbFixture m_fx{Backend::Sqlite};
    Recorder m_recorder;
    std::unique_ptr<kf::ServerClient> m_client;
    // Parameters of the "dbr" extension responses in order of arrival. The update-number test
    // feeds them to the profile by hand.
    QVector<DataObject> m_answers;
    PopUpStage m_ui;

    enum class Link { None, Connected, Udp };
    // Brings the client up to the requested link, one step at a time, and returns false as soon as
    // a step has timed out and the later ones are skipped. Link::None leaves an unconnected client
    // in Root, so the guards see a client that is there but offline rather than a null one.
    bool connect(Link link) {
        m_client = std::make_unique<kf::ServerClient>();
        Root::setSfx(m_client.get());
        if (link == Link::None)
            return true;
        kf::ClientConfig c;
        c.port = m_fx.server->tcpPort();
        c.udpPort = m_fx.server->udpPort();
        m_client->setConfig(c);
        // The three listeners below count into these locals by reference. They are added before
        // connectToServer() so that an early event is not missed.
        int logins = 0, udp = 0, joins = 0;
        m_client->addEventListener(NetEvent::LOGIN, [&](kf::Event&) { ++logins; });
        m_client->addEventListener(NetEvent::UDP_INIT, [&](kf::Event&) { ++udp; });
        m_client->addEventListener(NetEvent::ROOM_JOIN, [&](kf::Event&) { ++joins; });
        // Captures only this, not the locals, so it can stay for the life of the client and go on
        // filling m_answers after connect() has returned.
        m_client->addEventListener(NetEvent::EXTENSION_RESPONSE, [this](kf::Event& e) {
            auto& n = static_cast<NetEvent&>(e);
            if (n.command == "dbr")
                m_answers << n.params;
        });
        m_client->connectToServer();
        waitUntil([&] { return m_client->isConnected(); });
        m_client->login("GameZone");
        bool ok = waitUntil([&] { return logins > 0; });
        // UDP is started only after the login, and both the event and the client's own ready flag
        // must agree before the link counts as up.
        if (ok && link == Link::Udp) {
            m_client->initUdp();
            ok = waitUntil([&] { return udp > 0; }) && m_client->isUdpReady();
        }
        if (ok) {
            m_client->joinRoom("lobby");
            ok = waitUntil([&] { return joins > 0; });
        }
        // Must run before the return on success and on timeout alike: the lambdas refer to locals
        // of this call, and a later event would write through dangling references.
        for (const QString& type : {NetEvent::LOGIN, NetEvent::UDP_INIT, NetEvent::ROOM_JOIN})
            m_client->removeEventListeners(type);
        // Taken from the client after the login, since this is the name expected as "un" in
        // commands 0 and 5.
        GameData::myUserName = m_client->mySelf().name;
        return ok;
    }
    // Everything sent so far has reached the server: a request of its own is sent and awaited.
    bool sync() {
        // The count is needed as well as the comparison. Each probe has the same content, so on a
        // second call the last command may still be the previous probe, and comparing alone would
        // succeed at once without waiting.
        const int before = int(m_recorder.seen.size());
        DataObject probe;
        probe.putByte("sql_cmd", 1);
        probe.putUtf("elo", "barrier");
        m_client->sendZoneExtensionRequest("dbq", probe);
        return waitUntil([&] { return m_recorder.seen.size() > before && m_recorder.seen.last() == probe; });
    }
    // Drops the probes of sync(), which pass through the recorder like other commands. Test
    // commands must therefore not use "barrier" as their "elo".
    QVector<DataObject> received() {
        QVector<DataObject> out;
        for (const DataObject& c : m_recorder.seen)
            if (c.getUtf("elo") != "barrier")
                out << c;
        return out;
    }
    // Gives the user a "uo" with two fields that are not statistics, then waits until the client's
    // own copy holds it. A later test can then tell whether those fields survive an update.
    void setUserObject() {
        DataObject uo;
        uo.putUtf("udn", "Device");
        uo.putByte("utt", 2);
        DataObject vars;
        vars.putObject("uo", uo);
        m_client->setUserVariables(vars);
        QVERIFY(waitUntil([&] { return m_client->mySelf().variables.contains("uo"); }));
    }
    // Reads the variable on the server side, so a match proves that the update travelled there and
    // was not just set in the client. The user is looked up by id and dereferenced, so the client
    // must be logged in.
    DataObject serverUserObject() {
        return m_fx.server->zone().user(m_client->mySelf().id)->variables.getObject("uo");
    }
    // Sets the account state directly, with no social service involved. The id and a server-issued
    // token are set for a guest too; what differs is the login flag and the profile's social id,
    // so the guest rows show that DBManager goes by those.
    void loggedIn(bool social) {
        GameData::fbIsLoggedIn = social;
        GameData::fbID = FB_ID;
        GameData::socialAccessToken = m_fx.services->tokens().issue(FB_ID, m_fx.services->now());
        GameData::playerProfile->setSocialID(social ? FB_ID : UserProfile::DEFAULT_SOCIAL_ID);
    }
    // The profile check binds the social id to the session; its answer is awaited and dropped.
    bool bind() {
        // Waits for more answers than there were, not just for a non-empty list, so an older
        // answer cannot end the wait. The list is then cleared so that the caller's next wait
        // starts from nothing.
        const int before = int(m_answers.size());
        DBManager::checkProfileOnServer();
        const bool ok = waitUntil([&] { return m_answers.size() > before; });
        m_answers.clear();
        return ok;
    }

private slots:
    void initTestCase() {
        // Test mode and the temporary folder keep the local store away from the settings of a real
        // user.
        QStandardPaths::setTestModeEnabled(true);
        kf::LocalStore::setFolder(m_dir.path());
        // Sets the number of match types that the wire test relies on: it expects 6 as "md" in
        // command 0 and six rows, 0 to 5, in command 5.
        GameData::totalMatchTypes = 6;
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
        // The returned handler is what capture() forwards to and what cleanupTestCase() puts back.
        s_previous = qInstallMessageHandler(capture);
        QVERIFY(m_ui.load({QStringLiteral("fonts"), QStringLiteral("singleplayercontent")}));
    }
    void cleanupTestCase() { qInstallMessageHandler(s_previous); }
    // Starts the server, puts the recorder between zone and real commands, then restores the
    // static state. The hooks and the DBManager functions are cleared before the two install()
    // calls, so each test begins with the same wiring whatever the one before it replaced. A test
    // that needs its own random source or backend save sets it afterwards.
    void init() {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        m_recorder.inner = m_fx.services->commands();
        m_recorder.seen.clear();
        m_fx.server->zone().setDatabaseHandler(&m_recorder);
        m_answers.clear();
        s_trace.clear();
        ServiceHooks::reset();
        GameOverLinks::reset();
        DBManager::random = {};
        DBManager::queueBackendSave = {};
        DBManager::achievementValue = {};
        GameData::playerProfile = std::make_unique<UserProfile>();
        GameData::fbFriends.reset();
        GameData::fbIsLoggedIn = false;
        GameData::socialAccessToken.clear();
        ConnectionManager::install();
        OnlineWiring::install();
    }
    // Root holds a plain pointer to the client, so it is set to null before the client is
    // destroyed. The client in turn goes before the server stops.
    void cleanup() {
        Root::setSfx(nullptr);
        m_client.reset();
        m_fx.stop();
        ServiceHooks::reset();
        GameOverLinks::reset();
    }

    // Builds 42 rows: seven operations, three links, guest or social login. Expected sending and
    // expected trace are worked out separately, because an operation without a connection guard
    // sends nothing while offline and yet writes no trace line.
    void guards_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("link"); // Link
        QTest::addColumn<bool>("social");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("trace"); // the start of the trace line of a command not sent
        struct Op {
            const char* name;
            bool needsConnection, needsUdp, needsSocial;
            const char* trace;
        };
        const Op ops[] = {
            {"checkProfileOnServer", true, false, true, "[DBManager] Profile check not sent,command 0"},
            {"saveProfileToServer", true, false, true, "[DBManager] Profile save not sent,command 5"},
            {"getLeaderBoard", true, true, false, "[DBManager] Leaderboard not connected,command 1"},
            {"getPlayerActivity", false, false, false, ""},
            {"getFriendsAchievementData", false, false, false, ""},
            {"saveFeedbackToServer", true, false, false, "[DBManager] Feedback not sent,command 7"},
            {"sendScoreToLeaderboard", true, false, true, "[DBManager] Leaderboard not connected,command 8"},
        };
        const char* links[] = {"not connected", "connected", "UDP up"};
        for (const Op& op : ops)
            for (int link = 0; link < 3; ++link)
                for (bool social : {false, true}) {
                    // Nothing arrives without a connection, whatever the guards say. For
                    // getLeaderBoard at link 1 this gives false, since it needs UDP and link is
                    // not 2; at link 2 it gives true even for a guest.
                    const bool sent = link > 0 && (!op.needsUdp || link == 2) && (!op.needsSocial || social);
                    // True when one of the operation's own guards refuses. getPlayerActivity has
                    // none, so offline it yields sent false and skipped false, and the row expects
                    // an empty trace.
                    const bool skipped = (op.needsConnection && link == 0) || (op.needsUdp && link < 2) ||
                                         (op.needsSocial && !social);
                    QTest::addRow("%s, %s, %s", op.name, links[link], social ? "social login" : "guest")
                        << QString::fromLatin1(op.name) << link << social << sent
                        << (skipped ? QString::fromLatin1(op.trace) : QString());
                }
    }
    // Runs one operation in one state and checks both sides: what the server received and what
    // DBManager logged.
    void guards() {
        QFETCH(QString, operation);
        QFETCH(int, link);
        QFETCH(bool, social);
        QFETCH(bool, sent);
        QFETCH(QString, trace);
        QVERIFY(connect(Link(link)));
        loggedIn(social);
        const QHash<QString, std::function<void()>> calls = {
            {"checkProfileOnServer", [] { DBManager::checkProfileOnServer(); }},
            {"saveProfileToServer", [] { DBManager::saveProfileToServer(); }},
            {"getLeaderBoard", [] { DBManager::getLeaderBoard("mw"); }},
            {"getPlayerActivity", [] { DBManager::getPlayerActivity(); }},
            {"getFriendsAchievementData", [] { DBManager::getFriendsAchievementData(); }},
            {"saveFeedbackToServer", [] { DBManager::saveFeedbackToServer("hello"); }},
            {"sendScoreToLeaderboard", [] { DBManager::sendScoreToLeaderboard(DBManager::TOTAL_WONS, 3); }},
        };
        // An operation name missing from the table would give an empty function here, and calling
        // that throws, so a new row in guards_data() also needs an entry in the table above.
        calls.value(operation)();
        // Offline there is no server to wait for, and a probe could not arrive; the recorder is
        // simply expected to be empty.
        if (link > 0)
            QVERIFY(sync());
        QCOMPARE(received().size(), sent ? 1 : 0);
        if (trace.isEmpty()) {
            QVERIFY(s_trace.isEmpty());
        } else {
            // Exactly one line per refused call, even where several guards fail at once, as for
            // sendScoreToLeaderboard by an offline guest.
            QCOMPARE(s_trace.size(), 1);
            QVERIFY2(s_trace.first().startsWith(trace), qPrintable(s_trace.first()));
            // the line names every guard's state
            for (const QString& guard :
                 {QStringLiteral("database=on"), QStringLiteral("connected=%1").arg(link > 0 ? "yes" : "no"),
                  QStringLiteral("udp=%1").arg(link == 2 ? "yes" : "no"),
                  QStringLiteral("socialLogin=%1").arg(social ? "yes" : "no")})
                QVERIFY2(s_trace.first().contains(guard), qPrintable(s_trace.first()));
        }
    }

    // Compares whole command objects, so a missing, additional or differently typed field fails as
    // well as a wrong value. The profile is filled with numbers that make cutting and adding
    // visible, and the expected objects are written out by hand below.
    void fieldsOnTheWire() {
        QVERIFY(connect(Link::Udp));
        loggedIn(true);
        GameData::fbID = FB_ID;
        UserProfile& p = *GameData::playerProfile;
        p.setDisplayName("Ace");
        // The fractions show that values are cut, not rounded: 40.9 goes out as 40. The two
        // updateProfile() calls below raise the update number, and it goes out as 14.
        p.setUpdateNum(12.7);
        p.setBankMoney(40.9);
        p.setCoins(2150);
        p.setAiChips(3);
        p.setSinglePlayerLevels({3, 2, 1});
        p.boughtTanks() << 2;
        p.setAchID_2(2);
        p.setAchID_6(6);
        p.updateProfile(5, true, 0, 4, 1);  // also sends command 5 through the wiring
        p.updateProfile(0, false, 0, 1, 2); // and again
        // Set only after the two automatic saves, which are counted and thrown away. With id *
        // 1.5, ids 1, 7 and 9 give 1.5, 10.5 and 13.5, which go out as 1, 10 and 13.
        DBManager::achievementValue = [](int id) { return id * 1.5; };
        QVERIFY(sync());
        QCOMPARE(received().size(), 2);
        m_recorder.seen.clear();

        DBManager::checkProfileOnServer();
        DBManager::saveProfileToServer();
        DBManager::getLeaderBoard("k");
        // The quote, bracket and dashes mean something in SQL; the text has to reach the server
        // unchanged, character for character.
        DBManager::saveFeedbackToServer("Great game'); --");
        DBManager::sendScoreToLeaderboard(DBManager::ONE_ON_ONE_WONS, 7);
        QVERIFY(sync());
        const QVector<DataObject> got = received();
        QCOMPARE(got.size(), 5);

        DataObject c0;
        c0.putByte("sql_cmd", 0);
        c0.putUtf("sid", FB_ID);
        c0.putUtf("un", GameData::myUserName);
        c0.putUtf("dn", "Ace");
        c0.putInt("md", 6);
        c0.putUtf("tok", GameData::socialAccessToken);
        QCOMPARE(got[0], c0);

        DataObject c5;
        c5.putByte("sql_cmd", 5);
        c5.putUtf("sid", FB_ID);
        c5.putUtf("un", GameData::myUserName);
        c5.putUtf("dn", "Ace");
        c5.putInt("bm", 40);
        c5.putInt("tc", 2150);
        c5.putInt("tai", 3);
        // Totals over both updates: two matches, one won and one lost, "tk" 4 + 1 = 5 and "td" 1 +
        // 2 = 3.
        c5.putInt("tmp", 2);
        c5.putInt("tmw", 1);
        c5.putInt("tml", 1);
        c5.putInt("tk", 5);
        c5.putInt("td", 3);
        c5.putUtf("spp", "3,2,1");
        // The appended tank 2 follows the 0 that a new profile already sends for this list.
        c5.putUtf("tbo", "0,2");
        c5.putUtf("ubo", "0");
        c5.putInt("unm", 14);
        DataArray md;
        // A row is the match type followed by its counts. The call (5, true, 0, 4, 1) became {5,
        // 1, 1, 0, 4, 1}: one match, one won, none lost, then 4 and 1. Types that were not played
        // are still sent, with zeros.
        for (const QVector<qint32>& m : QVector<QVector<qint32>>{{0, 1, 0, 1, 1, 2},
                                                                 {1, 0, 0, 0, 0, 0},
                                                                 {2, 0, 0, 0, 0, 0},
                                                                 {3, 0, 0, 0, 0, 0},
                                                                 {4, 0, 0, 0, 0, 0},
                                                                 {5, 1, 1, 0, 4, 1}})
            md.add(DataValue::fromIntArray(m));
        c5.putArray("md", md);
        // Indexes 2 and 6 hold what setAchID_2 and setAchID_6 stored, and 3 to 5 stay 0. The
        // remaining ones come from achievementValue, for example 8 * 1.5 = 12.
        const int ach[] = {0, 1, 2, 0, 0, 0, 6, 10, 12, 13}; // 2 to 6 the counters, the others the values
        for (int i = 0; i <= 9; ++i)
            c5.putInt(QStringLiteral("ach_id_%1").arg(i), ach[i]);
        QCOMPARE(got[1], c5);

        DataObject c1;
        c1.putByte("sql_cmd", 1);
        c1.putUtf("elo", "k");
        QCOMPARE(got[2], c1);
        DataObject c7;
        c7.putByte("sql_cmd", 7);
        c7.putUtf("sid", FB_ID);
        c7.putUtf("feed", "Great game'); --");
        QCOMPARE(got[3], c7);
        DataObject c8;
        c8.putByte("sql_cmd", 8);
        c8.putByte("tableid", 1);
        c8.putInt("score", 7);
        c8.putUtf("sid", FB_ID);
        QCOMPARE(got[4], c8);

        // the server took all of it for the bound id
        std::optional<GameStore::Profile> stored;
        // Looks past the recorder into the store: command 0 went first and bound the id to the
        // session, so the save in command 5 was accepted with update number 14.
        QVERIFY(m_fx.services->store().loadProfile(FB_ID, &stored));
        QVERIFY(stored);
        QCOMPARE(stored->updateNum, 14);
    }

    // Two accounts use one connection in turn, first a guest, then a social login. Three calls are
    // made and two commands expected, which also covers the score for the unknown table.
    void aGuestsFeedbackNamesTheDisplayNameAndANewProfileSendsZeros() {
        QVERIFY(connect(Link::Connected));
        loggedIn(false);
        GameData::playerProfile->setDisplayName("Visitor");
        DBManager::saveFeedbackToServer("hi");
        loggedIn(true);
        DBManager::saveProfileToServer();
        DBManager::sendScoreToLeaderboard(13, 1); // no such table: not sent
        QVERIFY(sync());
        const QVector<DataObject> got = received();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].getUtf("sid"), QStringLiteral("Visitor"));
        // An empty progress still goes out as the text "0" in these three fields, not as an empty
        // string or a missing field.
        for (const char* list : {"spp", "tbo", "ubo"})
            QCOMPARE(got[1].getUtf(QLatin1String(list)), QStringLiteral("0"));
    }

    // The pick is the random number times the list length, cut to an index. With three friends 0.5
    // gives 1.5, so index 1, and 0.9999 gives 2.9997, so index 2; the last row stays inside the
    // list because r is below 1.
    void friendPick_data() {
        QTest::addColumn<bool>("social");
        QTest::addColumn<QVariant>("friends"); // invalid: no friend list yet
        QTest::addColumn<double>("random");
        QTest::addColumn<QStringList>("fids");
        auto list = [](const QStringList& ids) {
            QVariantList l;
            for (const QString& id : ids)
                l << QVariantMap{{"id", id}, {"name", "n"}};
            return QVariant(l);
        };
        const QStringList three{"100000000000011", "100000000000012", "100000000000013"};
        QTest::newRow("no friend list yet") << true << QVariant() << 0.5 << QStringList{};
        QTest::newRow("no friends") << true << list({}) << 0.5 << QStringList{};
        QTest::newRow("the only friend") << true << list({FRIEND}) << 0.99 << QStringList{FRIEND};
        QTest::newRow("r 0 picks the first") << true << list(three) << 0.0 << QStringList{three[0]};
        QTest::newRow("r 0.5 picks the second") << true << list(three) << 0.5 << QStringList{three[1]};
        QTest::newRow("r just below 1 picks the last")
            << true << list(three) << 0.9999 << QStringList{three[2]};
        QTest::newRow("a guest sends no friend") << false << list(three) << 0.5 << QStringList{};
    }
    // Both requests choose a friend the same way, so they are checked together against one
    // expected list.
    void friendPick() {
        QFETCH(bool, social);
        QFETCH(QVariant, friends);
        QFETCH(double, random);
        QFETCH(QStringList, fids);
        QVERIFY(connect(Link::Connected));
        loggedIn(social);
        if (friends.isValid())
            GameData::fbFriends = friends.toList();
        // A fixed source makes the pick repeatable and gives both calls the same number.
        DBManager::random = [random] { return random; };
        DBManager::getPlayerActivity();
        DBManager::getFriendsAchievementData();
        QVERIFY(sync());
        const QVector<DataObject> got = received();
        QCOMPARE(got.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The commands arrive in the order of the calls: 3 for the player activity, 4 for the
            // friends' achievement data.
            QCOMPARE(got[i].getByte("sql_cmd"), quint8(3 + i));
            // Tells an empty array from a missing field: "fids" has to be there even when no
            // friend was picked, while "pid" is left out for a guest.
            bool isArray = false;
            QCOMPARE(got[i].getUtfArray("fids", &isArray), fids);
            QVERIFY(isArray);
            QCOMPARE(got[i].contains("pid"), social);
            if (social)
                QCOMPARE(got[i].getUtf("pid"), FB_ID);
        }
    }

    // Shows that the statistics travel as a user variable, apart from the database command and its
    // social login guard. The existing "udn" and "utt" must survive, so the statistics are merged
    // into "uo" and do not replace it.
    void statisticsOfTheUserObject() {
        // UDP up: "uo" gets the statistics even though the command itself is not sent (a guest)
        QVERIFY(connect(Link::Udp));
        loggedIn(false);
        setUserObject();
        GameData::playerProfile->setMatchData(1, true, 7, 2);
        GameData::playerProfile->setGlobalRank(4);
        int backendSaves = 0;
        DBManager::queueBackendSave = [&] { ++backendSaves; };
        DBManager::checkProfileOnServer();
        QVERIFY(sync());
        // sync() only vouches for database commands, so the variable is waited for on its own.
        QVERIFY(waitUntil([&] { return serverUserObject().contains("smp"); }));
        DataObject uo = serverUserObject();
        QCOMPARE(uo.getUtf("udn"), QStringLiteral("Device"));
        QCOMPARE(uo.getByte("utt"), quint8(2));
        const std::pair<const char*, int> stats[] = {{"sgr", 4}, {"smp", 1}, {"smw", 1},
                                                     {"sml", 0}, {"stk", 7}, {"std", 2}};
        // The fallback of -1 keeps a missing key from passing as a real 0, which matters for
        // "sml".
        for (const auto& [key, value] : stats)
            QCOMPARE(uo.getInt(QLatin1String(key), -1), value);
        QCOMPARE(received().size(), 0);
        // A second, lost match makes "sml" go from 0 to 1, which proves that the save sends fresh
        // statistics too. One backend save over both calls shows that only one of them queues it.
        GameData::playerProfile->setMatchData(1, false, 1, 1);
        DBManager::saveProfileToServer();
        QVERIFY(waitUntil([&] { return serverUserObject().getInt("sml") == 1; }));
        QCOMPARE(backendSaves, 1);
    }

    // The counterpart of the test above: without UDP both commands go out, but "uo" gets no
    // statistics.
    void withoutUdpTheUserObjectIsLeftAlone() {
        QVERIFY(connect(Link::Connected));
        loggedIn(true);
        setUserObject();
        int backendSaves = 0;
        DBManager::queueBackendSave = [&] { ++backendSaves; };
        DBManager::saveProfileToServer();
        DBManager::checkProfileOnServer();
        QVERIFY(sync());
        QCOMPARE(received().size(), 2);
        QVERIFY(!serverUserObject().contains("smp"));
        QCOMPARE(backendSaves, 1); // the backend save does not wait for the server
    }

    // One profile object plays both devices: it saves as the first, then its number is set back to
    // act as the second. The higher update number wins in both directions, 10 over 5 for the
    // server and 20 over 10 for the device.
    void updateNumberRuleBothWays() {
        // another device of the same account has saved update number 10
        QVERIFY(connect(Link::Connected));
        loggedIn(true);
        QVERIFY(bind());
        UserProfile& device = *GameData::playerProfile;
        device.setUpdateNum(10);
        device.setCoins(9999);
        DBManager::saveProfileToServer();
        // The save must have reached the server before the check below asks for the profile.
        QVERIFY(sync());
        // this device is behind: it takes the server's profile
        device.setUpdateNum(5);
        // Coins differ on the two sides, so the values afterwards show which profile won: 9999
        // from the server here, 12345 from the device later.
        device.setCoins(1);
        DBManager::checkProfileOnServer();
        QVERIFY(waitUntil([&] { return !m_answers.isEmpty(); }));
        QCOMPARE(device.applyServerProfile(m_answers.takeLast()), UserProfile::ServerProfileOutcome::Applied);
        QCOMPARE(device.coins(), 9999u);
        QCOMPARE(device.updateNum(), 10.0);
        // progress made offline is ahead: it stays and goes to the server (command 5)
        device.setUpdateNum(20);
        device.setCoins(12345);
        DBManager::checkProfileOnServer();
        QVERIFY(waitUntil([&] { return !m_answers.isEmpty(); }));
        QCOMPARE(device.applyServerProfile(m_answers.takeLast()), UserProfile::ServerProfileOutcome::Kept);
        QCOMPARE(device.coins(), 12345u);
        // Nothing here calls saveProfileToServer() again; keeping the local profile is what sends
        // it, and the store must then hold 20 and 12345.
        QVERIFY(sync());
        std::optional<GameStore::Profile> stored;
        QVERIFY(m_fx.services->store().loadProfile(FB_ID, &stored));
        QCOMPARE(stored->updateNum, 20);
        QCOMPARE(stored->coins, 12345);
    }

    // Runs the whole path: scores sent through DBManager, stored by the server, asked for by the
    // result screen and shown in its two player boxes.
    void resultPanelShowsThePlayersFromTheServer() {
        // two players known to the server: the player and a friend, with their totals
        QVERIFY(connect(Link::Connected));
        loggedIn(true);
        QVERIFY(bind());
        GameData::playerProfile->setDisplayName("Alice");
        // With a single friend in the list the pick is the same for any random number, so the
        // right box can be predicted.
        GameData::fbFriends = QVariantList{QVariantMap{{"id", FRIEND}}};
        DBManager::saveProfileToServer();
        DBManager::sendScoreToLeaderboard(DBManager::TOTAL_WONS, 4);
        DBManager::sendScoreToLeaderboard(DBManager::TOTAL_KILLS, 11);
        // The player's name and totals must be on the server before the screen opens and asks for
        // them.
        QVERIFY(sync());
        // The friend has no client in this test, so the rows are written straight into the store.
        // Only one score is saved, the 2 that appears as matches won; the missing kills must show
        // as 0.
        GameStore::Profile bob;
        bob.socialId = FRIEND;
        bob.userName = "other";
        bob.displayName = "Bob";
        bob.levels = bob.tanks = bob.upgrades = "0";
        QCOMPARE(m_fx.services->store().saveProfile(bob, 1), GameStore::SaveOutcome::Saved);
        QVERIFY(m_fx.services->store().saveScore(10, FRIEND, 2, 1));

        m_ui.setUp(this);
        GameData::CURRENT_MATCH_TYPE = 4;
        GameData::currentMapNumber = 1;
        MatchType infiltration;
        infiltration.id = 4;
        infiltration.totalLevels = 20;
        GameData::singlePlayerMatches = {infiltration};
        GameData::playerRanks = {{QStringLiteral("Newbie"), 0, 0, 0}};
        GameOverScreen::registerPopUp();
        PopUpManager::initPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP, {{QStringLiteral("numOfStars"), 0u}});
        PopUpManager::showPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
        auto* result =
            static_cast<GameOverScreen*>(PopUpManager::popUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP));
        QVERIFY(result);
        PlayerData* left = result->playerActivity()->leftPlayerData();
        PlayerData* right = result->playerActivity()->rightPlayerData();
        // Only the left name is waited for. The other texts are compared right after it, so the
        // one answer has to fill both boxes.
        QVERIFY(waitUntil([&] { return left->nameText()->text() == "Alice"; }));
        QCOMPARE(left->wonText()->text(), QStringLiteral("MATCHES WON: 4"));
        QCOMPARE(left->killsText()->text(), QStringLiteral("TOTAL KILLS: 11"));
        QCOMPARE(right->nameText()->text(), QStringLiteral("Bob"));
        QCOMPARE(right->wonText()->text(), QStringLiteral("MATCHES WON: 2"));
        QCOMPARE(right->killsText()->text(), QStringLiteral("TOTAL KILLS: 0"));
        PopUpStage::advance(3.0);
        // The picture is written only when KF_SHOTS names a folder; the test result does not
        // depend on it.
        if (qEnvironmentVariableIsSet("KF_SHOTS"))
            m_ui.stage->renderToImage().save(qEnvironmentVariable("KF_SHOTS") + "/result-activity.png");
        m_ui.tearDown();
    }

    // Pins the values of the configuration file in the assets folder without connecting. The other
    // tests build their configuration from the fixture's ports, so a change to the file is noticed
    // only here.
    void shippedClientConfiguration() {
        QString error;
        const auto config =
            kf::ClientConfig::load(QStringLiteral(KF_ASSETS_DIR "/server-config.xml"), &error);
        QVERIFY2(config, qPrintable(error));
        QCOMPARE(config->ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(config->port, quint16(9933));
        QCOMPARE(config->zone, QStringLiteral("TZone"));
        QCOMPARE(config->udpPort, quint16(9933));
        QCOMPARE(config->httpPort, quint16(8080));
        QVERIFY(config->debug);
        QVERIFY(config->useHttpTunnel);
        QCOMPARE(config->httpTunnelPollingRate, 500);
    }
};

// Generates main(). The moc output has to be included below because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(TstDBManager)
#include "tst_dbmanager.moc"
