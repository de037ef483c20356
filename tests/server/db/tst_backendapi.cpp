// The game-backend API and the app requests on the server's HTTP port: who may call them, what
// each stores, and the requests refused whole.

#include "DbFixture.h"
#include "WebClient.h"

#include "protocol/BackendApi.h"
#include "server/auth/Passwords.h"
#include "server/db/AccountStore.h"
#include "server/db/AppRequestStore.h"
#include "server/db/BackendStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Api = kf::proto::BackendApi;

namespace {

// Alice and Bob are made friends before each test. Cara has an account but no friendship, which
// makes her the stranger in the app request tests.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
const QString CARA = QStringLiteral("100000000000003");

QByteArray body(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test talks to the running server through m_web and then looks into the stores through
// m_fx.services, so both the answer and what was really stored are checked. The clock is
// m_fx.wallMs, which tests move forward by hand when time matters.
class TstBackendApi : public QObject {
    Q_OBJECT
    DbFixture m_fx{Backend::Sqlite};
    WebClient m_web;

    // The port is asked for on each call, because a test may start the services again with other
    // settings.
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_fx.services->httpPort()).arg(path));
    }
    // The game's headers, with a player's token when one is given.
    WebClient::Headers game(const QString& token = {},
                            const QByteArray& key = "kestrel-field-local-game-key") const {
        // Both game headers are sent even when the key is empty. A missing token, on the other
        // hand, leaves the Authorization header out altogether.
        WebClient::Headers h = {{Api::GameIdHeader, "kestrel-field"}, {Api::GameKeyHeader, key}};
        if (!token.isEmpty())
            h.append({"Authorization", "Bearer " + token.toLatin1()});
        return h;
    }
    // Takes the path without its /backend prefix and a JSON object only. Tests that need malformed
    // bytes or another method call m_web.send directly.
    WebClient::Reply post(const QString& path, const QJsonObject& o, const WebClient::Headers& h) {
        return m_web.send("POST", url(QStringLiteral("/backend") + path), body(o), h);
    }
    // Score and name are QJsonValue rather than number and text, so that a test can send the wrong
    // JSON type in either place.
    WebClient::Reply score(const QString& board, const QJsonValue& value, const QJsonValue& name,
                           const QString& token) {
        return post(Api::LeaderboardsPath + u'/' + board + Api::ScoresSuffix,
                    QJsonObject{{"score", value}, {"playerName", name}}, game(token));
    }
    QVector<BackendStore::Score> board(const QString& name) {
        QVector<BackendStore::Score> rows;
        // QVERIFY leaves its function with a bare return, which does not compile in one that
        // returns a value, hence the void lambda. On failure the test is marked failed, but
        // board() still returns and the caller goes on with the rows it got.
        [&] { QVERIFY(m_fx.services->backend().topTen(name, &rows)); }();
        return rows;
    }

private slots:
    // Runs once before the first test, while init() and cleanup() run around every test and every
    // data row.
    void initTestCase() {
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
    }
    void init() {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        AccountStore& accounts = m_fx.services->accounts();
        // Only the first element names std::pair, and the other two take their type from it. The
        // expected outcome is Added each time, so these accounts must not be left over from the
        // test before.
        for (const auto& [id, name] : {std::pair{ALICE, "Alice"}, {BOB, "Bob"}, {CARA, "Cara"}})
            QCOMPARE(accounts.addAccount({id, QString::fromLatin1(name), Passwords::hash("pw", 1)}, {},
                                         m_fx.wallMs),
                     AccountStore::AddOutcome::Added);
        // One call with Alice first is enough for the app request tests, where Alice invites Bob.
        QVERIFY(accounts.addFriendship(ALICE, BOB));
    }
    void cleanup() { m_fx.stop(); }

    // Only the game with its key is served; the key never reaches the trace.
    void theGameAndItsKeyAreChecked_data() {
        QTest::addColumn<QByteArray>("gameId");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("status");
        QTest::newRow("the game") << QByteArray("kestrel-field") << QByteArray("kestrel-field-local-game-key")
                                  << 204;
        // Differs from the right key in the last letter only and has the same length, so a check
        // that looks at the length or at the beginning would let it through.
        QTest::newRow("a wrong key") << QByteArray("kestrel-field")
                                     << QByteArray("kestrel-field-local-game-kez") << 401;
        // This is a true beginning of the right key. A comparison that stops at the end of the
        // shorter text would accept it.
        QTest::newRow("a short key") << QByteArray("kestrel-field") << QByteArray("kestrel") << 401;
        QTest::newRow("no key") << QByteArray("kestrel-field") << QByteArray() << 401;
        QTest::newRow("another game")
            << QByteArray("other-game") << QByteArray("kestrel-field-local-game-key") << 401;
    }
    void theGameAndItsKeyAreChecked() {
        QFETCH(QByteArray, gameId);
        QFETCH(QByteArray, key);
        QFETCH(int, status);
        // The headers are put together here because game() fixes the game id and cannot leave the
        // key header out, as the "no key" row needs.
        WebClient::Headers h;
        if (!gameId.isEmpty())
            h.append({Api::GameIdHeader, gameId});
        if (!key.isEmpty())
            h.append({Api::GameKeyHeader, key});
        // No player token is sent, so the 204 of the first row shows that an event needs the
        // game's key but no signed-in player.
        const WebClient::Reply r = post(Api::EventsPath, QJsonObject{{"name", "UserLoggedIn"}}, h);
        QCOMPARE(r.status, status);
        if (status == 401)
            QCOMPARE(r.json().value("error").toString(), QStringLiteral("invalid_client"));
        for (const QString& line : m_fx.logLines())
            QVERIFY2(!line.contains(QStringLiteral("kestrel-field-local-game-key")), qPrintable(line));
    }

    void withoutAKeyTheBackendIsOff() {
        // The services are already running from init(). The changed setting takes effect through
        // the second start() below.
        m_fx.settings.backendGameKey.clear();
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        // The request carries the usual key and still gets 404 instead of 401: with no key
        // configured the path is not served at all.
        QCOMPARE(post(Api::EventsPath, QJsonObject{{"name", "UserLoggedIn"}}, game()).status, 404);
        // The fixture object is shared by all tests of this class, so the key is put back for the
        // next start.
        m_fx.settings.backendGameKey = QStringLiteral("kestrel-field-local-game-key");
    }

    // The login names the player by the key and proves it with the token.
    void loginTakesTheTokensPlayerOnly_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tokenAge"); // seconds; -1 none, a lifetime or more: expired
        QTest::addColumn<int>("status");
        QTest::newRow("own key, good token") << ALICE << 0 << 200;
        // The token is Alice's in every row that has one. Here it is valid but belongs to someone
        // else than the key names, which is 403, while a missing or expired token is 401.
        QTest::newRow("another player's key") << BOB << 0 << 403;
        QTest::newRow("no token") << ALICE << -1 << 401;
        // A token lives 3600 seconds, so this one is exactly at its end and already counts as
        // expired.
        QTest::newRow("an expired token") << ALICE << 3600 << 401;
    }
    void loginTakesTheTokensPlayerOnly() {
        QFETCH(QString, key);
        QFETCH(int, tokenAge);
        QFETCH(int, status);
        // The age is made by issuing the token in the past: 3600 gives wallMs - 3600000. The LL
        // suffix keeps the product in 64 bits.
        const QString token = tokenAge < 0 ? QString() : m_fx.token(ALICE, m_fx.wallMs - tokenAge * 1000LL);
        const WebClient::Reply r = post(Api::LoginPath, QJsonObject{{"key", key}}, game(token));
        QCOMPARE(r.status, status);
        if (status == 200) {
            QCOMPARE(r.json().value("playerId").toString(), ALICE);
            // The answer belongs to one player, so no cache may keep it.
            QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
        }
        if (status == 401)
            QVERIFY(r.header("WWW-Authenticate").contains("invalid_token"));
    }

    // Saves twice, checks that the second object replaced the first, and then sends a series of
    // refused requests that must leave the second one in place.
    void theSavedEntityIsThePlayersProfileWhole() {
        const QString token = m_fx.token(ALICE);
        const QString path = QStringLiteral("/backend") + Api::EntitiesPath + u'/' + Api::PlayerEntity;
        const QJsonObject first{{"displayName", "Alice"}, {"coins", 2000}, {"socialID", ALICE}};
        QCOMPARE(m_web.send("PUT", url(path), body(first), game(token)).status, 204);
        const QJsonObject second{{"displayName", "Alice"}, {"coins", 2150}, {"socialID", ALICE}};
        QCOMPARE(m_web.send("PUT", url(path), body(second), game(token)).status, 204);
        std::optional<QByteArray> stored;
        // Two results come back here: the return value says whether the query worked, and the
        // optional says whether there is an entity.
        QVERIFY(m_fx.services->backend().entity(ALICE, Api::PlayerEntity, &stored));
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(*stored).object(), second);
        // nothing of Bob's
        QVERIFY(m_fx.services->backend().entity(BOB, Api::PlayerEntity, &stored));
        // The variable still held Alice's entity before this call, so the check also shows that
        // entity() empties it when nothing is found.
        QVERIFY(!stored);

        QCOMPARE(m_web.send("PUT", url(path), body(first), game()).status, 401);
        QCOMPARE(m_web.send("PUT", url(QStringLiteral("/backend/entities/other")), body(first), game(token))
                     .status,
                 404);
        // Valid JSON, but a list where an object is needed. The next line sends an object that
        // breaks off in the middle.
        QCOMPARE(m_web.send("PUT", url(path), "[1, 2]", game(token)).status, 400);
        QCOMPARE(m_web.send("PUT", url(path), "{\"a\": ", game(token)).status, 400);
        // The padding alone has MaxBodyBytes characters and the JSON around it adds 10 more, so
        // the body is just over the limit and gets 413.
        const QByteArray big = body(QJsonObject{{"pad", QString(Api::MaxBodyBytes, u'x')}});
        QCOMPARE(m_web.send("PUT", url(path), big, game(token)).status, 413);
        QVERIFY(m_fx.services->backend().entity(ALICE, Api::PlayerEntity, &stored));
        // The 400 and 413 requests came with a good token for the right path, so only their bodies
        // kept them from overwriting this entity.
        QCOMPARE(QJsonDocument::fromJson(*stored).object(), second);
    }

    void everyNamedBoardTakesAScore() {
        const QString token = m_fx.token(ALICE);
        // Pins the number of boards, so a board added to or dropped from the list has to be
        // changed here too.
        QCOMPARE(Api::leaderboards().size(), 13);
        for (int i = 0; i < Api::leaderboards().size(); ++i)
            QCOMPARE(score(Api::leaderboards()[i], i * 10, "Alice", token).status, 204);
        // Reading starts only after all boards were written. The scores 0, 10, 20 up to 120 all
        // differ, so a score that landed on the wrong board shows up. The first one also proves
        // that 0 is a valid score.
        for (int i = 0; i < Api::leaderboards().size(); ++i) {
            const auto rows = board(Api::leaderboards()[i]);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].socialId, ALICE);
            QCOMPARE(rows[0].playerName, QStringLiteral("Alice"));
            QCOMPARE(rows[0].score, qint64(i * 10));
        }
        QCOMPARE(score("somethingelse", 1, "Alice", token).status, 404);
    }

    void aBadScoreIsRefusedWhole_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonValue>("name");
        QTest::newRow("negative") << QJsonValue(-1) << QJsonValue("Alice");
        // 2147483648 is 2^31, the first value too large for a signed 32-bit integer, and is
        // therefore written as a double.
        QTest::newRow("above 2^31 - 1") << QJsonValue(2147483648.0) << QJsonValue("Alice");
        QTest::newRow("a fraction") << QJsonValue(1.5) << QJsonValue("Alice");
        QTest::newRow("a text") << QJsonValue("7") << QJsonValue("Alice");
        // A default QJsonValue is null, so the field is sent as null rather than left out. The
        // same holds for the missing name below.
        QTest::newRow("no score") << QJsonValue() << QJsonValue("Alice");
        QTest::newRow("no name") << QJsonValue(7) << QJsonValue();
        QTest::newRow("a blank name") << QJsonValue(7) << QJsonValue("   ");
        QTest::newRow("a name of 33") << QJsonValue(7) << QJsonValue(QString(33, u'n'));
    }
    void aBadScoreIsRefusedWhole() {
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, name);
        QCOMPARE(score("totalcoins", value, name, m_fx.token(ALICE)).status, 400);
        // init() runs before each row, so a score found here could only come from the refused
        // request.
        QVERIFY(board("totalcoins").isEmpty());
    }

    // The name follows the latest post; the time only a changed score.
    void aBoardRanksByScoreThenByWhoReachedItFirst() {
        const QString alice = m_fx.token(ALICE), bob = m_fx.token(BOB);
        QCOMPARE(score("oneononematcheswon", 5, "Alice", alice).status, 204);
        // Moves the server's clock by a second, so that the two equal scores have different times.
        m_fx.wallMs += 1000;
        QCOMPARE(score("oneononematcheswon", 5, "Bob", bob).status, 204);
        m_fx.wallMs += 1000;
        QCOMPARE(score("oneononematcheswon", 5, "Alicia", alice).status, 204); // same score, new name
        // Alice reached 5 at the start, Bob one second later, and Alice posted 5 again after two.
        // Had the repeated post renewed her time, Bob would now be first.
        auto rows = board("oneononematcheswon");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].socialId, ALICE);
        QCOMPARE(rows[0].playerName, QStringLiteral("Alicia"));
        // A higher score outranks the earlier time: Bob's 6 beats Alice's 5 although he reached it
        // last.
        QCOMPARE(score("oneononematcheswon", 6, "Bob", bob).status, 204);
        rows = board("oneononematcheswon");
        QCOMPARE(rows[0].socialId, BOB);
        QCOMPARE(rows[0].score, qint64(6));
    }

    // Sends three events and one error with different tokens, then reads them back. Reports are
    // accepted even when no player can be named, unlike scores and entities.
    void eventsAndErrorsAreKeptWithThePlayerWhenKnown() {
        QCOMPARE(post(Api::EventsPath,
                      QJsonObject{{"name", "UserLoggedIn"}, {"properties", QJsonObject{{"userAs", "guest"}}}},
                      game())
                     .status,
                 204);
        QCOMPARE(post(Api::EventsPath,
                      QJsonObject{{"name", "MultiPlayerGameOver"},
                                  {"properties", QJsonObject{{"kills", 3}, {"won", "true"}}}},
                      game(m_fx.token(ALICE)))
                     .status,
                 204);
        // an expired token: kept, without a player
        QCOMPARE(post(Api::EventsPath, QJsonObject{{"name", "OptionsButton"}},
                      game(m_fx.token(ALICE, m_fx.wallMs - 7200 * 1000)))
                     .status,
                 204);
        QCOMPARE(post(Api::ErrorsPath,
                      QJsonObject{{"error", QJsonObject{{"errorID", 2}, {"name", "TypeError"}}},
                                  {"message", "[GameOverScreen] Back pic load Error !!"}},
                      game(m_fx.token(BOB)))
                     .status,
                 204);
        QVector<BackendStore::Report> events, errors;
        QVERIFY(m_fx.services->backend().latestEvents(10, &events));
        // The latest event comes first, so index 2 is the guest's login, 1 is Alice's game and 0
        // is the one with the expired token.
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[2].name, QStringLiteral("UserLoggedIn"));
        QCOMPARE(events[2].socialId, QString());
        // Only the properties are kept as JSON, since the event's name has its own field.
        QCOMPARE(QJsonDocument::fromJson(events[2].json).object(), (QJsonObject{{"userAs", "guest"}}));
        QCOMPARE(events[1].socialId, ALICE);
        QCOMPARE(events[0].socialId, QString());
        QCOMPARE(events[0].gameId, QStringLiteral("kestrel-field"));
        QVERIFY(m_fx.services->backend().latestErrors(10, &errors));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].socialId, BOB);
        // The report's name is taken from the message and not from the "name" inside the error
        // object, which was "TypeError".
        QCOMPARE(errors[0].name, QStringLiteral("[GameOverScreen] Back pic load Error !!"));
    }

    void aBadReportIsRefusedWhole_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("event without a name") << Api::EventsPath << QByteArray(R"({"properties": {}})");
        QTest::newRow("event name with a space") << Api::EventsPath << QByteArray(R"({"name": "a b"})");
        QTest::newRow("event name of 65")
            << Api::EventsPath << (R"({"name": ")" + QByteArray(65, 'e') + R"("})");
        QTest::newRow("nested property")
            << Api::EventsPath << QByteArray(R"({"name": "e", "properties": {"a": {"b": 1}}})");
        QTest::newRow("a list property")
            << Api::EventsPath << QByteArray(R"({"name": "e", "properties": {"a": [1]}})");
        // The loop runs up to and including MaxProperties, which makes one property too many: p0
        // to p32 for a limit of 32. The comma is left out before the first, and the row below adds
        // the two closing braces.
        QByteArray many = R"({"name": "e", "properties": {)";
        for (int i = 0; i <= Api::MaxProperties; ++i)
            many += (i ? "," : "") + QByteArray("\"p") + QByteArray::number(i) + "\": 1";
        QTest::newRow("33 properties") << Api::EventsPath << (many + "}}");
        QTest::newRow("properties not an object")
            << Api::EventsPath << QByteArray(R"({"name": "e", "properties": "x"})");
        QTest::newRow("error not an object") << Api::ErrorsPath << QByteArray(R"({"error": 3})");
        QTest::newRow("message of 1001")
            << Api::ErrorsPath << (R"({"message": ")" + QByteArray(1001, 'm') + R"("})");
        QTest::newRow("not JSON") << Api::ErrorsPath << QByteArray("message=hello");
    }
    void aBadReportIsRefusedWhole() {
        QFETCH(QString, path);
        QFETCH(QByteArray, json);
        // The bytes are sent as they are, because post() takes a QJsonObject and could not carry
        // the row that is not JSON.
        QCOMPARE(m_web.send("POST", url(QStringLiteral("/backend") + path), json, game()).status, 400);
        QVector<BackendStore::Report> reports;
        // Both kinds of report are checked in every row, whichever path the request went to.
        QVERIFY(m_fx.services->backend().latestEvents(10, &reports));
        QVERIFY(reports.isEmpty());
        QVERIFY(m_fx.services->backend().latestErrors(10, &reports));
        QVERIFY(reports.isEmpty());
    }

    // An app request reaches the invited friend, who sees it with the sender's name.
    void anAppRequestIsVisibleToTheInvitedFriend() {
        const QString alice = m_fx.token(ALICE), bob = m_fx.token(BOB);
        // App requests need only the player's token. The game id and key headers are not sent
        // here.
        const WebClient::Headers asAlice = {{"Authorization", "Bearer " + alice.toLatin1()}};
        const WebClient::Reply sent =
            m_web.send("POST", url("/me/apprequests"),
                       body(QJsonObject{{"to", QJsonArray{BOB}},
                                        {"title", "Kestrel Field"},
                                        {"message", "Hey, check out this new multiplayer game !!"}}),
                       asAlice);
        QCOMPARE(sent.status, 200);
        // The answer lists the recipients the request went to.
        QCOMPARE(sent.json().value("to").toArray(), QJsonArray{BOB});

        const WebClient::Reply seen =
            m_web.get(url("/me/apprequests"), {{"Authorization", "Bearer " + bob.toLatin1()}});
        QCOMPARE(seen.status, 200);
        const QJsonArray data = seen.json().value("data").toArray();
        QCOMPARE(data.size(), 1);
        const QJsonObject request = data[0].toObject();
        QCOMPARE(request.value("from").toObject().value("id").toString(), ALICE);
        QCOMPARE(request.value("from").toObject().value("name").toString(), QStringLiteral("Alice"));
        QCOMPARE(request.value("title").toString(), QStringLiteral("Kestrel Field"));
        QCOMPARE(request.value("message").toString(),
                 QStringLiteral("Hey, check out this new multiplayer game !!"));
        // The test does not move the clock, so the time matches exactly. JSON numbers are doubles,
        // which hold a millisecond time without loss.
        QCOMPARE(request.value("created_time").toDouble(), double(m_fx.wallMs));
        // the sender received none
        QCOMPARE(m_web.get(url("/me/apprequests"), asAlice).json().value("data").toArray().size(), 0);
        QCOMPARE(m_web.get(url("/me/apprequests")).status, 401);
    }

    void anAppRequestBeyondTheFriendsIsRefusedWhole_data() {
        QTest::addColumn<QJsonValue>("to");
        QTest::addColumn<QString>("message");
        // Bob alone would be a valid recipient. Together with Cara the whole request is refused,
        // and Bob must not receive it either.
        QTest::newRow("a stranger among them") << QJsonValue(QJsonArray{BOB, CARA}) << "hi";
        QTest::newRow("oneself") << QJsonValue(QJsonArray{ALICE}) << "hi";
        // A repeated recipient is an error and is not silently merged into one.
        QTest::newRow("twice the same") << QJsonValue(QJsonArray{BOB, BOB}) << "hi";
        QTest::newRow("not digits") << QJsonValue(QJsonArray{"10000000000000a"}) << "hi";
        QTest::newRow("nobody") << QJsonValue(QJsonArray{}) << "hi";
        // Bob's id is fine, but it is sent as a bare text instead of a list.
        QTest::newRow("not a list") << QJsonValue(BOB) << "hi";
        QJsonArray many;
        for (int i = 0; i < 51; ++i)
            many.append(BOB);
        QTest::newRow("51") << QJsonValue(many) << "hi";
        QTest::newRow("a message of 257") << QJsonValue(QJsonArray{BOB}) << QString(257, u'm');
    }
    void anAppRequestBeyondTheFriendsIsRefusedWhole() {
        QFETCH(QJsonValue, to);
        QFETCH(QString, message);
        const WebClient::Reply r =
            m_web.send("POST", url("/me/apprequests"), body(QJsonObject{{"to", to}, {"message", message}}),
                       {{"Authorization", "Bearer " + m_fx.token(ALICE).toLatin1()}});
        QCOMPARE(r.status, 400);
        QVector<AppRequestStore::Request> received;
        // All three are looked at in each row: Bob for partly delivered requests, Cara as the
        // stranger, and Alice for the request to herself.
        for (const QString& id : {BOB, CARA, ALICE}) {
            QVERIFY(m_fx.services->appRequests().received(id, 10, &received));
            QVERIFY(received.isEmpty());
        }
    }
};

// Makes a main() with a QCoreApplication, which the network classes need for their events, and
// without a GUI. The .moc file is included because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TstBackendApi)
#include "tst_backendapi.moc"
