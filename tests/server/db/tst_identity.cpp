// The identity provider over HTTP: the OAuth2 authorization-code login with its refusals, the
// access token and the game server accepting it, the account's profile, friends and picture.

#include "DbFixture.h"
#include "HttpProbe.h"

#include "server/auth/AccessTokens.h"
#include "server/auth/Passwords.h"
#include "server/db/AccountStore.h"
#include "server/http/IdentityProvider.h"
#include "server/http/ProfilePicture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The three accounts cover the three picture cases: Alice has the generated default, Bob his own
// JPEG and Cara none. Alice and Bob are friends, Cara is nobody's.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
const QString CARA = QStringLiteral("100000000000003");
// The length is given because the text counts as bytes: 4 escaped ones and 17 characters. The
// space after the last escape is needed, since a hex escape would otherwise swallow the letter "a"
// as another digit.
const QByteArray JPEG("\xff\xd8\xff\xe0 a picture of Bob", 21);

// A body that is not a JSON object gives an empty object, so a lookup in it yields an empty value
// and the comparison in the test fails normally.
QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Gives the value with its percent escapes undone, or an empty string when the parameter is
// missing.
QString item(const QUrl& url, const char* key) {
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

// Most tests go through two steps: signIn() posts the login form and gets a code, and exchange()
// trades the code for a token. The helpers' defaults describe one login that works, so a test
// changes a single value and knows that this value caused the refusal.
class TstIdentity : public QObject {
    Q_OBJECT
    DbFixture m_fx{Backend::Sqlite};
    std::unique_ptr<HttpProbe> m_http;

    // Signs in with the form and gives the redirect's code (empty when there is none).
    QString signIn(const QUrlQuery& authorization, const QString& id = ALICE,
                   const QString& password = "alice pw") {
        // The parameters of the authorization request travel along with the name and password in
        // the same form, so the login needs no earlier visit to the page.
        QUrlQuery form = authorization;
        form.addQueryItem("username", id);
        form.addQueryItem("password", password);
        const HttpProbe::Reply r = m_http->postForm("/oauth/authorize", form);
        // An error is also sent back with a 302, but then without a code, and item() gives an
        // empty string. An empty result therefore stands for either kind of refusal.
        return r.status == 302 ? item(r.location(), "code") : QString();
    }
    // The default redirect and client are the ones HttpProbe::authorization() asks with, because
    // the exchange has to repeat them.
    HttpProbe::Reply exchange(const QString& code, const QString& redirect = "http://127.0.0.1:5555/",
                              const QString& verifier = {}, const QString& client = "kestrel-field") {
        QUrlQuery form;
        form.addQueryItem("grant_type", "authorization_code");
        form.addQueryItem("code", code);
        form.addQueryItem("redirect_uri", redirect);
        form.addQueryItem("client_id", client);
        // An empty verifier leaves the field out of the form, which is what the "no verifier" row
        // tests.
        if (!verifier.isEmpty())
            form.addQueryItem("code_verifier", verifier);
        return m_http->postForm("/oauth/token", form);
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
    }
    void init() {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        AccountStore& accounts = m_fx.services->accounts();
        const qint64 now = m_fx.wallMs;
        QCOMPARE(accounts.addAccount({ALICE, "Alice", Passwords::hash("alice pw", 1)},
                                     {ProfilePicture::makeDefault(ALICE), "image/png"}, now),
                 AccountStore::AddOutcome::Added);
        QCOMPARE(accounts.addAccount({BOB, "Bob", Passwords::hash("bob pw", 1)}, {JPEG, "image/jpeg"}, now),
                 AccountStore::AddOutcome::Added);
        QCOMPARE(accounts.addAccount({CARA, "Cara", Passwords::hash("cara pw", 1)}, {}, now),
                 AccountStore::AddOutcome::Added);
        // The id is taken, so the account is refused. That the first one is untouched shows in the
        // login test, where /me still answers "Alice".
        QCOMPARE(accounts.addAccount({ALICE, "Again", Passwords::hash("x", 1)}, {}, now),
                 AccountStore::AddOutcome::Exists);
        QVERIFY(accounts.addFriendship(ALICE, BOB));
        QVERIFY(accounts.addFriendship(BOB, ALICE)); // once is enough; twice changes nothing
        // No account has this id, and a friendship needs both sides to exist.
        QVERIFY(!accounts.addFriendship(ALICE, "100000000000009"));
        // The probe fixes its address when it is made, so it has to come after start(), once the
        // port is known.
        m_http = std::make_unique<HttpProbe>(m_fx.services->httpPort());
    }
    void cleanup() {
        // The probe goes first, so that its connections are closed while the server is still
        // there.
        m_http.reset();
        m_fx.stop();
    }

    // Follows one login from end to end: the page, the form, the code, the token, and then the
    // token's use on the game server and on the profile paths.
    void loginIssuesATokenTheGameServerAccepts() {
        const HttpProbe::Reply page = m_http->get("/oauth/authorize", HttpProbe::authorization());
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        // Forbids other sites to show the login page inside a frame.
        QCOMPARE(page.header("X-Frame-Options"), QByteArray("DENY"));
        QVERIFY(page.body.contains("name=\"password\""));
        // The page carries the request's parameters in its form, so that they come back with the
        // password.
        QVERIFY(page.body.contains("value=\"http://127.0.0.1:5555/\""));

        // The state contains a space, "&" and "=", the characters that separate form fields. If
        // they were not encoded on the way in and out, the value would fall apart into "a b" and a
        // field c.
        QUrlQuery form = HttpProbe::authorization("a b&c=d");
        form.addQueryItem("username", ALICE);
        form.addQueryItem("password", "alice pw");
        const HttpProbe::Reply login = m_http->postForm("/oauth/authorize", form);
        QCOMPARE(login.status, 302);
        const QUrl back = login.location();
        QCOMPARE(back.port(), 5555);
        QCOMPARE(item(back, "state"), QStringLiteral("a b&c=d"));
        const QString code = item(back, "code");
        QVERIFY(code.size() >= 40);

        const HttpProbe::Reply token = exchange(code);
        QCOMPARE(token.status, 200);
        QCOMPARE(token.header("Cache-Control"), QByteArray("no-store"));
        const QJsonObject t = json(token.body);
        QCOMPARE(t.value("token_type").toString(), QStringLiteral("Bearer"));
        QCOMPARE(t.value("expires_in").toInt(), 3600);
        const QString access = t.value("access_token").toString();
        // The token is checked by the server's own token object first, so a failure further down
        // points to the game server or the HTTP paths.
        QCOMPARE(m_fx.services->tokens().verify(access, m_fx.wallMs).socialId, ALICE);

        // the game server takes it: command 0 binds Alice, after which her score is stored
        auto s = m_fx.session();
        s->send(commands::checkProfile(ALICE, access));
        QVERIFY(s->answer(2));
        s->send(commands::score(10, 3, ALICE));
        s->send(commands::leaderboard("mw"));
        const auto board = s->answer(1);
        // Must come before the lines below, which dereference the answer.
        QVERIFY(board);
        QCOMPARE(board->getObjectArray("lb").size(), 1);
        QCOMPARE(board->getObjectArray("lb").first().getUtf("display_name"), QStringLiteral("Alice"));

        const HttpProbe::Reply me = m_http->get("/me", {}, access.toLatin1());
        QCOMPARE(me.status, 200);
        // The whole object is compared, so any further field in the answer would fail the test.
        QCOMPARE(json(me.body), (QJsonObject{{"id", ALICE}, {"name", "Alice"}}));
        const HttpProbe::Reply friends = m_http->get("/me/friends", {}, access.toLatin1());
        QCOMPARE(friends.status, 200);
        // Bob appears once although the friendship was added in both directions, and Cara does not
        // appear.
        QCOMPARE(json(friends.body).value("data").toArray(),
                 (QJsonArray{QJsonObject{{"id", BOB}, {"name", "Bob"}}}));
        // the server's trace holds neither the code nor the token
        for (const QString& line : m_fx.logLines())
            QVERIFY(!line.contains(code) && !line.contains(access.section(u'.', 2)));
    }

    void bearerRefusals_data() {
        QTest::addColumn<QByteArray>("bearer");
        QTest::newRow("none") << QByteArray();
        // Has three parts separated by dots like a real token, but none of them is valid.
        QTest::newRow("garbage") << QByteArray("not.a.token");
        // This word and "forged" below only mark the case. The test replaces them with real
        // tokens, because data functions run before init() has started the services.
        QTest::newRow("expired") << QByteArray("expired");
        QTest::newRow("another secret") << QByteArray("forged");
    }
    void bearerRefusals() {
        QFETCH(QByteArray, bearer);
        // Issued 7200 seconds ago, twice the lifetime of 3600.
        if (bearer == "expired")
            bearer = m_fx.token(ALICE, m_fx.wallMs - 7200 * 1000).toLatin1();
        // Audience, lifetime and player are all right here, which leaves the signature as the only
        // thing to refuse.
        if (bearer == "forged")
            bearer = AccessTokens("some other secret of at least 32 characters", "kestrel-field", 3600)
                         .issue(ALICE, m_fx.wallMs)
                         .toLatin1();
        // With an empty bearer the probe sends no Authorization header, so the first row is a
        // request without any login.
        for (const char* path : {"/me", "/me/friends"}) {
            const HttpProbe::Reply r = m_http->get(QLatin1String(path), {}, bearer);
            QCOMPARE(r.status, 401);
            QVERIFY(r.header("WWW-Authenticate").startsWith("Bearer"));
        }
    }

    void wrongPasswordShowsThePageAgain_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        // This is Bob's real password, so the check has to compare with the hash of the named
        // account.
        QTest::newRow("wrong password") << ALICE << "bob pw";
        // Gets the same status and message as a wrong password, so the answer does not tell which
        // ids have an account.
        QTest::newRow("unknown account") << "100000000000009"
                                         << "alice pw";
        QTest::newRow("not an id") << "alice' OR '1'='1"
                                   << "x";
        QTest::newRow("empty password") << ALICE << "";
    }
    void wrongPasswordShowsThePageAgain() {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QUrlQuery form = HttpProbe::authorization();
        form.addQueryItem("username", id);
        form.addQueryItem("password", password);
        const HttpProbe::Reply r = m_http->postForm("/oauth/authorize", form);
        QCOMPARE(r.status, 401);
        // A failed login stays on the page: nothing is sent back to the client.
        QVERIFY(r.header("Location").isEmpty());
        QVERIFY(r.body.contains("Wrong social id or password."));
        // toHtmlEscaped() leaves single quotes alone, so the page must carry the id with the
        // quotes in it unchanged.
        QVERIFY(r.body.contains(id.toHtmlEscaped().toUtf8())); // the id is offered again, escaped
    }

    // Errors fall into two groups. While the client or the redirect address is not accepted, the
    // server must not redirect anywhere and shows a page with 400. Once both are accepted, other
    // errors go back to the client through the redirect.
    void authorizationRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("outcome"); // "page", "login" or the error sent back to the client
        QTest::newRow("unknown client") << "client_id"
                                        << "someone-else"
                                        << "page";
        QTest::newRow("redirect to another host") << "redirect_uri"
                                                  << "http://evil.example/"
                                                  << "page";
        QTest::newRow("redirect over https to loopback") << "redirect_uri"
                                                         << "https://127.0.0.1:5555/"
                                                         << "page";
        QTest::newRow("redirect to another path") << "redirect_uri"
                                                  << "http://127.0.0.1:5555/elsewhere"
                                                  << "page";
        QTest::newRow("redirect with a fragment") << "redirect_uri"
                                                  << "http://127.0.0.1:5555/#x"
                                                  << "page";
        QTest::newRow("redirect with user info") << "redirect_uri"
                                                 << "http://me@127.0.0.1:5555/"
                                                 << "page";
        QTest::newRow("no redirect") << "redirect_uri"
                                     << ""
                                     << "page";
        // The port is free to choose on loopback, since a program on the player's machine listens
        // on whichever port it can get.
        QTest::newRow("loopback on any port") << "redirect_uri"
                                              << "http://127.0.0.1:61234/"
                                              << "login";
        QTest::newRow("localhost") << "redirect_uri"
                                   << "http://localhost:8123/"
                                   << "login";
        QTest::newRow("implicit grant") << "response_type"
                                        << "token"
                                        << "unsupported_response_type";
        QTest::newRow("unknown challenge method") << "code_challenge_method"
                                                  << "S512"
                                                  << "invalid_request";
        // S256 is a known method, so it is the missing challenge that makes this request invalid.
        QTest::newRow("a method without a challenge") << "code_challenge_method"
                                                      << "S256"
                                                      << "invalid_request";
        // RFC 7636 asks for at least 43 characters in a challenge.
        QTest::newRow("a challenge too short") << "code_challenge"
                                               << "short"
                                               << "invalid_request";
    }
    void authorizationRefusals() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, outcome);
        QUrlQuery q = HttpProbe::authorization();
        // Removed first, so the parameter is not sent twice. For a key that the default request
        // lacks this does nothing, and an empty value in the row means the parameter stays away.
        q.removeAllQueryItems(key);
        if (!value.isEmpty())
            q.addQueryItem(key, value);
        const HttpProbe::Reply page = m_http->get("/oauth/authorize", q);
        if (outcome == "page") {
            QCOMPARE(page.status, 400);
            QVERIFY(page.header("Location").isEmpty());
            // Posts the same parameters with Alice's right password and without using the page.
            // The form handler has to check the request again by itself, or this would give out a
            // code.
            QVERIFY(signIn(q).isEmpty());
        } else if (outcome == "login") {
            QCOMPARE(page.status, 200);
            QVERIFY(!signIn(q).isEmpty());
        } else {
            QCOMPARE(page.status, 302);
            QCOMPARE(item(page.location(), "error"), outcome);
            // The state comes back with errors too, so the client can match the answer to its
            // request.
            QCOMPARE(item(page.location(), "state"), QStringLiteral("st4te"));
            QVERIFY(signIn(q).isEmpty());
        }
    }

    void loginPageEscapesWhatItCarries() {
        // The state begins with a quote and a closing bracket, which would end the attribute it is
        // written into if the page did not escape it.
        const HttpProbe::Reply page =
            m_http->get("/oauth/authorize", HttpProbe::authorization("\"><script>alert(1)</script>"));
        QCOMPARE(page.status, 200);
        QVERIFY(!page.body.contains("<script>"));
        // The escaped form must be present, so the state was carried along as text and not merely
        // dropped.
        QVERIFY(page.body.contains("&quot;&gt;&lt;script&gt;"));
    }

    void codeRefusals_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("used twice") << "twice" << 400 << "invalid_grant";
        QTest::newRow("after 60 s") << "late" << 400 << "invalid_grant";
        QTest::newRow("another redirect") << "redirect" << 400 << "invalid_grant";
        // An unknown client is 401, while a known client with a bad code gets 400.
        QTest::newRow("another client") << "client" << 401 << "invalid_client";
        QTest::newRow("unknown code") << "unknown" << 400 << "invalid_grant";
        QTest::newRow("a verifier without a challenge") << "verifier" << 400 << "invalid_grant";
        QTest::newRow("another grant type") << "grant" << 400 << "unsupported_grant_type";
    }
    void codeRefusals() {
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Every row starts from a fresh and valid code, so the refusal comes from the one thing
        // the row changes.
        const QString code = signIn(HttpProbe::authorization());
        QVERIFY(!code.isEmpty());
        HttpProbe::Reply r;
        if (how == "twice") {
            // The first exchange has to succeed, otherwise the second would prove nothing about
            // codes being used up.
            QCOMPARE(exchange(code).status, 200);
            r = exchange(code);
        } else if (how == "late") {
            // Moves the clock by exactly the code's lifetime, 60 seconds or 60000 ms, so a code is
            // already refused at its last moment and not only after it.
            m_fx.wallMs += IdentityProvider::CODE_SECONDS * 1000;
            r = exchange(code);
        } else if (how == "redirect") {
            // Port 5556 would be accepted for a new login, as any loopback port is. A code,
            // however, is tied to the exact address it was requested with.
            r = exchange(code, "http://127.0.0.1:5556/");
        } else if (how == "client") {
            r = exchange(code, "http://127.0.0.1:5555/", {}, "someone-else");
        } else if (how == "unknown") {
            r = exchange(code + "x");
        } else if (how == "verifier") {
            // 43 characters is the shortest verifier RFC 7636 allows, so its form is right. It is
            // refused because the login named no challenge.
            r = exchange(code, "http://127.0.0.1:5555/", QString(43, u'v'));
        } else {
            // Asks for the password grant and sends no code at all. The error names the grant
            // type, so that is looked at before a code is missed.
            QUrlQuery form;
            form.addQueryItem("grant_type", "password");
            form.addQueryItem("client_id", "kestrel-field");
            r = m_http->postForm("/oauth/token", form);
        }
        QCOMPARE(r.status, status);
        QCOMPARE(json(r.body).value("error").toString(), error);
        QVERIFY(!json(r.body).contains("access_token"));
    }

    void pkce_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("sent"); // the verifier sent with the code
        QTest::addColumn<bool>("accepted");
        const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
        QTest::newRow("S256") << "S256" << verifier << true;
        // Only the first letter changes, from "d" to "e", so length and alphabet stay valid and
        // just the hash differs.
        QTest::newRow("S256, wrong verifier") << "S256" << QString(verifier).replace(0, 1, "e") << false;
        // Once a login has named a challenge, the code is worthless without the verifier.
        QTest::newRow("S256, no verifier") << "S256" << QString() << false;
        QTest::newRow("plain") << "plain" << verifier << true;
        QTest::newRow("plain, wrong verifier") << "plain" << QString(43, u'x') << false;
    }
    void pkce() {
        QFETCH(QString, method);
        QFETCH(QString, sent);
        QFETCH(bool, accepted);
        const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
        QUrlQuery q = HttpProbe::authorization();
        // the example of RFC 7636, appendix B
        q.addQueryItem("code_challenge",
                       method == "S256" ? "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM" : verifier);
        q.addQueryItem("code_challenge_method", method);
        // With S256 the challenge is the base64url form of the verifier's SHA-256, with plain it
        // is the verifier itself. Sign-in succeeds in every row, since the verifier is checked
        // only at the exchange.
        const QString code = signIn(q);
        QVERIFY(!code.isEmpty());
        const HttpProbe::Reply r = exchange(code, "http://127.0.0.1:5555/", sent);
        QCOMPARE(r.status, accepted ? 200 : 400);
        QCOMPARE(json(r.body).contains("access_token"), accepted);
    }

    void tokens_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::newRow("good") << "good"
                              << "";
        QTest::newRow("expired a second ago") << "expired"
                                              << "expired";
        QTest::newRow("another secret") << "secret"
                                        << "bad signature";
        QTest::newRow("another audience") << "audience"
                                          << "issued for another service";
        QTest::newRow("unsigned, alg none") << "none"
                                            << "bad signature";
        QTest::newRow("payload swapped") << "swapped"
                                         << "bad signature";
        QTest::newRow("two parts") << "two"
                                   << "not a token";
        QTest::newRow("padding and junk") << "junk"
                                          << "not a token";
        QTest::newRow("empty") << "empty"
                               << "no token";
        QTest::newRow("huge") << "huge"
                              << "token too long";
    }
    // Calls verify() directly and not over HTTP, because the reason for a refusal can be compared
    // here word for word.
    void tokens() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const AccessTokens& mine = m_fx.services->tokens();
        const qint64 now = m_fx.wallMs;
        const QString good = mine.issue(ALICE, now);
        // A token has three parts: header, payload and signature. The altered tokens below are put
        // together from these.
        const QStringList parts = good.split(u'.');
        // Encodes an object the way token parts are written: base64 with the URL alphabet and
        // without padding.
        auto encoded = [](const QJsonObject& o) {
            return QString::fromLatin1(
                QJsonDocument(o)
                    .toJson(QJsonDocument::Compact)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // All variants are built for every row and kind picks one. "expired" is 3601 seconds old,
        // one more than the lifetime. "audience" must use the server's own secret, or the reason
        // would be a bad signature. "none" keeps the good payload but has an empty signature.
        // "swapped" names Bob with an expiry of 4e9 seconds, far in the future, so neither field
        // explains the refusal and only the old signature fails. "junk" adds the padding that
        // tokens leave out.
        const QHash<QString, QString> tokens = {
            {"good", good},
            {"expired", mine.issue(ALICE, now - 3601 * 1000)},
            {"secret", AccessTokens("another secret of thirty-two characters!", "kestrel-field", 3600)
                           .issue(ALICE, now)},
            {"audience", AccessTokens("a test secret of more than thirty-two characters", "other", 3600)
                             .issue(ALICE, now)},
            {"none", encoded({{"alg", "none"}}) + "." + parts[1] + "."},
            {"swapped", parts[0] + "." + encoded({{"sub", BOB}, {"exp", 4e9}}) + "." + parts[2]},
            {"two", parts[0] + "." + parts[1]},
            {"junk", good + "=="},
            {"empty", QString()},
            {"huge", QString(5000, u'a')},
        };
        const AccessTokens::Check c = mine.verify(tokens.value(kind), now);
        QCOMPARE(c.ok, reason.isEmpty());
        QCOMPARE(c.reason, reason);
        // A refused token gives no id, even where its payload names a player, so a caller cannot
        // take the id by mistake.
        QCOMPARE(c.socialId, reason.isEmpty() ? ALICE : QString());
    }

    void pictures() {
        const HttpProbe::Reply alice = m_http->get("/" + ALICE + "/picture", QUrlQuery("type=square"));
        QCOMPARE(alice.status, 200);
        QCOMPARE(alice.header("Content-Type"), QByteArray("image/png"));
        // The picture is made anew here and compared byte for byte, so makeDefault() has to give
        // the same image for the same id each time.
        QCOMPARE(alice.body, ProfilePicture::makeDefault(ALICE));
        QVERIFY(alice.body.startsWith("\x89PNG"));
        const HttpProbe::Reply bob = m_http->get("/" + BOB + "/picture", QUrlQuery("width=60"));
        QCOMPARE(bob.status, 200);
        QCOMPARE(bob.header("Content-Type"), QByteArray("image/jpeg"));
        // The stored bytes come back unchanged although the request asked for a width of 60.
        QCOMPARE(bob.body, JPEG);
        // Four ways to have no picture: an account without one, an id without an account, "me",
        // which is not an id here, and a path with encoded slashes.
        for (const QString& path : {"/" + CARA + "/picture", QStringLiteral("/100000000000009/picture"),
                                    QStringLiteral("/me/picture"), QStringLiteral("/..%2F..%2Fetc/picture")})
            QCOMPARE(m_http->get(path).status, 404);
    }

    void passwords() {
        const QString h = Passwords::hash("secret");
        QVERIFY(h.startsWith("$y$j9T$")); // yescrypt at the system's default cost
        QVERIFY(!h.contains("secret"));
        QVERIFY(Passwords::verify("secret", h));
        QVERIFY(!Passwords::verify("Secret", h));
        // A trailing newline counts as part of the password and is not trimmed.
        QVERIFY(!Passwords::verify("secret\n", h));
        QVERIFY(h != Passwords::hash("secret")); // salted
        // The hash lacks its last character, so a comparison over the shorter length would wrongly
        // accept it.
        QVERIFY(!Passwords::verify("secret", h.left(h.size() - 1)));
        QVERIFY(!Passwords::verify("secret", "plain"));
        // An empty stored hash matches nothing, not even an empty password.
        QVERIFY(!Passwords::verify("", ""));
    }
};

// The tests need an event loop for their network requests but no GUI, which this main() provides.
QTEST_GUILESS_MAIN(TstIdentity)
#include "tst_identity.moc"
