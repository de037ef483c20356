// The backend door over HTTP against the real server's backend API: the calls the game makes as a
// table, the saves queued on the device until a login succeeds (across runs, and for good for a
// guest), the login refused, and scores sent whatever the login's outcome.

#include "DbFixture.h"
#include "WaitUntil.h"
#include "tests/engine/assets/MessageCapture.h"

#include "engine/runtime/LocalStore.h"
#include "engine/services/HttpBackendService.h"
#include "protocol/BackendApi.h"
#include "server/db/BackendStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Two players are needed to show under whose id something is stored when the login key and the
// token differ, or when the player changes.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
const QString ENTITY = kf::proto::BackendApi::PlayerEntity;
} // namespace

// Each test talks to a server that the fixture starts for it and stops after it. Door objects
// stand for runs of the game: destroying one and making another is a restart, with the store file
// as the only link between them.
class TstHttpBackend : public QObject {
    Q_OBJECT
    std::unique_ptr<MessageCapture> m_capture;
    DbFixture m_fx{Backend::Sqlite};
    QTemporaryDir m_data;
    // Shared by all tests and changed by one of them, so the checks compare with this member and
    // not with fixed numbers.
    QJsonObject m_profile{{"displayName", "Alice"}, {"coins", 2000}};

    // The port comes from the running services, so this can be called only between start() and
    // stop() of the fixture.
    kf::BackendSettings settings(const QString& key = QStringLiteral("kestrel-field-local-game-key")) const {
        return {QStringLiteral("kestrel-field"), key,
                QStringLiteral("http://127.0.0.1:%1/backend").arg(m_fx.services->httpPort())};
    }
    std::unique_ptr<kf::HttpBackendService> door(const kf::BackendSettings& s) {
        auto d = std::make_unique<kf::HttpBackendService>(s);
        d->start(s.gameId, s.gameKey, QStringLiteral("0.8.1"));
        // The door gets a function instead of a copy of the profile, so it can fetch the content
        // when it sends. The function refers to this object, which outlives every door.
        d->setEntitySource(ENTITY, [this] { return m_profile; });
        return d;
    }
    std::unique_ptr<kf::HttpBackendService> door() { return door(settings()); }
    // Gives false if requests are still open after five seconds. Tests call it before they read
    // the server's data, since sending is asynchronous.
    bool settled(kf::HttpBackendService& d) {
        return waitUntil([&] { return d.requestsInFlight() == 0; }, 5000);
    }
    // Logs in and gives the outcome.
    std::optional<bool> login(kf::HttpBackendService& d, const QString& key, const QString& token) {
        // Stays empty if no answer comes within five seconds. Comparing it with false therefore
        // tells a refusal from a callback that never came.
        std::optional<bool> outcome;
        d.login(key, token, [&outcome](bool ok) { outcome = ok; });
        waitUntil([&] { return outcome.has_value(); }, 5000);
        return outcome;
    }
    // Reads the server's data directly, past the HTTP interface, so it shows what was stored and
    // not what the client believes. Nothing stored gives an empty optional.
    std::optional<QJsonObject> stored(const QString& id) {
        std::optional<QByteArray> data;
        if (!m_fx.services->backend().entity(id, ENTITY, &data) || !data)
            return std::nullopt;
        return QJsonDocument::fromJson(*data).object();
    }
    QVector<BackendStore::Report> events() {
        QVector<BackendStore::Report> out;
        m_fx.services->backend().latestEvents(100, &out);
        return out;
    }

private slots:
    // Preparing the fixture happens once, while starting it is repeated in init(). The store
    // folder is set first because init() asks a store for its path.
    void initTestCase() {
        kf::LocalStore::setFolder(m_data.path());
        m_capture = std::make_unique<MessageCapture>();
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
    }
    void init() {
        // Removes the queue left on the device by the test before. Otherwise the first door would
        // start with saves that this test never made.
        QFile::remove(kf::LocalStore(kf::HttpBackendService::STORE_NAME).filePath());
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
    }
    // Also runs after the test that has already stopped the fixture itself, so stop() has to
    // accept a second call.
    void cleanup() { m_fx.stop(); }

    // Each call of the game, and what the service holds after it.
    void theCallsOfTheGame_data() {
        QTest::addColumn<QString>("call");
        QTest::newRow("an event") << "event";
        QTest::newRow("an error report") << "error";
        QTest::newRow("a login") << "login";
        QTest::newRow("a save after the login") << "save";
        QTest::newRow("a score") << "score";
    }
    void theCallsOfTheGame() {
        QFETCH(QString, call);
        auto d = door();
        const QString token = m_fx.token(ALICE);
        // An event and an error report are sent without logging in, which is why the event below
        // carries no player id.
        if (call != QLatin1String("event") && call != QLatin1String("error"))
            QCOMPARE(login(*d, ALICE, token), std::optional<bool>(true));
        if (call == QLatin1String("event"))
            d->logEvent(QStringLiteral("UserLoggedIn"), {{"userAs", "guest"}});
        else if (call == QLatin1String("error"))
            d->logError({{"errorID", 7}}, QStringLiteral("[GameOverScreen] Back pic load Error !!"));
        else if (call == QLatin1String("save"))
            d->saveEntity(ENTITY);
        else if (call == QLatin1String("score"))
            d->postScore(QStringLiteral("totalcoins"), 2150, QStringLiteral("Alice"));
        QVERIFY(settled(*d));

        if (call == QLatin1String("event")) {
            QCOMPARE(events().size(), 1);
            QCOMPARE(events()[0].name, QStringLiteral("UserLoggedIn"));
            QCOMPARE(QJsonDocument::fromJson(events()[0].json).object(), (QJsonObject{{"userAs", "guest"}}));
            QCOMPARE(events()[0].socialId, QString()); // before any login: nobody's
        } else if (call == QLatin1String("error")) {
            QVector<BackendStore::Report> errors;
            QVERIFY(m_fx.services->backend().latestErrors(10, &errors));
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors[0].name, QStringLiteral("[GameOverScreen] Back pic load Error !!"));
        } else if (call == QLatin1String("login")) {
            QVERIFY(d->isLoggedIn());
            QVERIFY(!stored(ALICE)); // a login alone saves nothing
        } else if (call == QLatin1String("save")) {
            QCOMPARE(stored(ALICE), std::optional<QJsonObject>(m_profile));
            QVERIFY(d->queuedSaves().isEmpty());
        } else {
            QVector<BackendStore::Score> rows;
            QVERIFY(m_fx.services->backend().topTen(QStringLiteral("totalcoins"), &rows));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].socialId, ALICE);
            QCOMPARE(rows[0].playerName, QStringLiteral("Alice"));
            QCOMPARE(rows[0].score, qint64(2150));
        }
        // Neither the token nor the game key may appear in any captured message, whichever call
        // was made.
        for (const QString& line : m_capture->lines())
            QVERIFY2(!line.contains(token) && !line.contains(QStringLiteral("kestrel-field-local-game-key")),
                     qPrintable(line));
    }

    // Saves made before the login wait on the device, across a restart, and go once it succeeds.
    void savesWaitOnTheDeviceForTheLogin() {
        {
            auto d = door();
            d->saveEntity(ENTITY);
            // The second save adds no second entry: the queue holds the names of entities, not
            // their contents, so one name stands for both.
            d->saveEntity(ENTITY);
            QVERIFY(settled(*d));
            QCOMPARE(d->queuedSaves(), QStringList{ENTITY});
        }
        QVERIFY(!stored(ALICE));
        // The earlier door is gone by now, so the queue can only have come from the device.
        auto next = door(); // the next run
        QCOMPARE(next->queuedSaves(), QStringList{ENTITY});
        m_profile.insert("coins", 2300); // what is sent is the profile as it is then
        QCOMPARE(login(*next, ALICE, m_fx.token(ALICE)), std::optional<bool>(true));
        QVERIFY(settled(*next));
        QCOMPARE(stored(ALICE), std::optional<QJsonObject>(m_profile));
        QVERIFY(next->queuedSaves().isEmpty());
        // Another new door finds nothing queued, so the emptied queue was written to the device
        // too.
        QVERIFY(door()->queuedSaves().isEmpty());
    }

    // A refused login sends no save; scores still go with the token, which names its own player.
    void aRefusedLoginKeepsTheSavesQueued_data() {
        QTest::addColumn<QString>("key");
        // Age in seconds, where a negative number means no token at all.
        QTest::addColumn<int>("tokenAge");
        QTest::addColumn<QString>("gameKey");
        QTest::addColumn<bool>("scored");
        // The token is genuine and belongs to Alice, only the key names Bob. The login is refused
        // because the two differ, but the score is accepted and goes to Alice.
        QTest::newRow("another player's key") << BOB << 0 << "kestrel-field-local-game-key" << true;
        // 7200 seconds make the token two hours old by the fixture's clock, which is too old for
        // the server.
        QTest::newRow("an expired token") << ALICE << 7200 << "kestrel-field-local-game-key" << false;
        QTest::newRow("no token") << ALICE << -1 << "kestrel-field-local-game-key" << false;
        // Here the token is good and the game key is not, so even the score is turned away.
        QTest::newRow("a wrong game key") << ALICE << 0 << "not the key" << false;
    }
    void aRefusedLoginKeepsTheSavesQueued() {
        QFETCH(QString, key);
        QFETCH(int, tokenAge);
        QFETCH(QString, gameKey);
        QFETCH(bool, scored);
        auto d = door(settings(gameKey));
        d->saveEntity(ENTITY);
        // The factor is a 64-bit number, so the product is too: 7200 becomes 7200000 ms, taken off
        // the fixture's time.
        const QString token = tokenAge < 0 ? QString() : m_fx.token(ALICE, m_fx.wallMs - tokenAge * 1000LL);
        QCOMPARE(login(*d, key, token), std::optional<bool>(false));
        QVERIFY(!d->isLoggedIn());
        // One save comes before the refusal and one after it. Both wait under the same name, so
        // the list below has one entry.
        d->saveEntity(ENTITY);
        d->postScore(QStringLiteral("oneononematcheswon"), 7, QStringLiteral("Alice"));
        QVERIFY(settled(*d));
        QVERIFY(!stored(ALICE));
        // Bob is checked as well, since in the first row he is the one named by the login key.
        QVERIFY(!stored(BOB));
        QCOMPARE(d->queuedSaves(), QStringList{ENTITY});
        QVector<BackendStore::Score> rows;
        QVERIFY(m_fx.services->backend().topTen(QStringLiteral("oneononematcheswon"), &rows));
        QCOMPARE(rows.size(), scored ? 1 : 0);
        if (scored)
            QCOMPARE(rows[0].socialId, ALICE);
    }

    // After a logout nothing goes for the player until the next login; the queue waits for it.
    void afterALogoutSavesWaitForTheNextLogin() {
        auto d = door();
        QCOMPARE(login(*d, ALICE, m_fx.token(ALICE)), std::optional<bool>(true));
        d->logout();
        d->saveEntity(ENTITY);
        d->postScore(QStringLiteral("totalcoins"), 10, QStringLiteral("Alice"));
        // An event is sent even without a login. It arrives with an empty player id, so the logout
        // has also cut the link to Alice.
        d->logEvent(QStringLiteral("OptionsButton"), {});
        QVERIFY(settled(*d));
        QVERIFY(!stored(ALICE));
        QCOMPARE(d->queuedSaves(), QStringList{ENTITY});
        QCOMPARE(events().size(), 1);
        QCOMPARE(events()[0].socialId, QString());
        // The queue belongs to the device and not to a player: the save made after Alice's logout
        // goes out under Bob, and Alice still has nothing stored.
        QCOMPARE(login(*d, BOB, m_fx.token(BOB)), std::optional<bool>(true));
        QVERIFY(settled(*d));
        QVERIFY(stored(BOB));
        QVERIFY(!stored(ALICE));
    }

    // The service down: nothing blocks, the save stays queued.
    void aServiceThatDoesNotAnswerLosesNothingQueued() {
        // Taken before the stop, because the port is read from the running services. The door then
        // points at a port where the server no longer answers.
        const kf::BackendSettings s = settings();
        m_fx.stop();
        auto d = door(s);
        d->logEvent(QStringLiteral("UserLoggedIn"), {});
        d->saveEntity(ENTITY);
        // The callback has to come even with no server there, and with false. The text of the
        // token does not matter, as nobody checks it.
        QCOMPARE(login(*d, ALICE, QStringLiteral("a token")), std::optional<bool>(false));
        QVERIFY(settled(*d));
        QCOMPARE(d->queuedSaves(), QStringList{ENTITY});
    }
};

QTEST_GUILESS_MAIN(TstHttpBackend)
#include "tst_httpbackend.moc"
