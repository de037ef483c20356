// The OAuth2 provider end to end against the real server's identity provider: the browser's part
// is played by HTTP requests (WebClient). The login with PKCE through the loopback reply handler,
// the token kept for the next run, the profile, the friends and an app request; a refused and an
// expired token; ids that are not digits.

#include "DbFixture.h"
#include "WebClient.h"
#include "tests/engine/assets/MessageCapture.h"

#include "engine/runtime/LinkOpener.h"
#include "engine/runtime/LocalStore.h"
#include "engine/services/OAuth2SocialProvider.h"
#include "server/auth/AccessTokens.h"
#include "server/auth/Passwords.h"
#include "server/db/AccountStore.h"
#include "server/db/AppRequestStore.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Plays a complete OAuth2 login between OAuth2SocialProvider and a server started by DbFixture.
// The provider hands its login page to LinkOpener, which records the address, and WebClient signs
// in there as the browser would. The resulting token then passes through the LocalStore file,
// which is how a second provider object can stand for the next run. Each test begins with an empty
// store, no recorded links and newly added accounts for Alice and Bob. The last test swaps the
// real server for a small fake one, so that malformed answers can be sent.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
const QString PERMISSIONS = QStringLiteral("public_profile,email,user_friends,user_photos");

QString item(const QUrl& url, const char* key) {
    // Full decoding matters for redirect_uri, which is a whole address escaped inside another one
    // and is parsed again as a QUrl.
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// Derives the endpoints from one host, so the same settings serve the fixture's server and the
// fake one, whose port is known only once it listens.
kf::SocialSettings settingsFor(const QString& host) {
    kf::SocialSettings s;
    s.applicationId = QStringLiteral("kestrel-field");
    s.authorizeUrl = host + QStringLiteral("/oauth/authorize");
    s.tokenUrl = host + QStringLiteral("/oauth/token");
    s.profileUrl = host + QStringLiteral("/me");
    s.friendsUrl = host + QStringLiteral("/me/friends");
    s.appRequestsUrl = host + QStringLiteral("/me/apprequests");
    s.pictureHost = host;
    return s;
}

} // namespace

class TstOAuth2Provider : public QObject {
    Q_OBJECT
    std::unique_ptr<MessageCapture> m_capture; // made before the fixture's, which hands every line on
    // The tests share this fixture object, but init() and cleanup() start and stop it around each
    // one. Its port is therefore asked for anew by host() instead of being stored.
    DbFixture m_fx{Backend::Sqlite};
    QTemporaryDir m_data;
    WebClient m_web;

    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_fx.services->httpPort()); }
    std::unique_ptr<kf::OAuth2SocialProvider> provider() {
        return std::make_unique<kf::OAuth2SocialProvider>(settingsFor(host()));
    }
    // The login page the game asked the browser to open.
    QUrl opened() {
        // The QTRY macro contains a bare return, which would not compile in a function returning
        // QUrl, so it sits in a lambda of its own. If it times out, control comes back here and
        // the next line returns an empty address.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!kf::LinkOpener::recorded().isEmpty(), 5000); }();
        // Takes the latest recorded link, so a second login within one test would get its own
        // page.
        return kf::LinkOpener::recorded().isEmpty() ? QUrl() : kf::LinkOpener::recorded().last();
    }
    // A whole login of Alice: the page opened, signed in, back at the game.
    bool logIn(kf::OAuth2SocialProvider& p) {
        // The spy must exist before login() starts, because loggedIn may be emitted while signIn()
        // is still exchanging requests.
        QSignalSpy in(&p, &kf::SocialProvider::loggedIn);
        p.login(PERMISSIONS);
        QString step;
        const WebClient::Reply back = m_web.signIn(opened(), ALICE, QStringLiteral("alice pw"), &step);
        if (back.status != 200) {
            qWarning() << "sign-in failed at" << step;
            return false;
        }
        // wait() reports only an emission that happens during the wait. The count covers a signal
        // that had already arrived before it began.
        return in.wait(5000) || in.count() == 1;
    }
    // Writes the store entries the provider itself reads, so a test can start with any token and
    // expiry without a login. Call it before creating the provider, which takes up the token on
    // construction.
    void keepToken(const QString& token, qint64 expiresAtMs) {
        kf::LocalStore store(kf::OAuth2SocialProvider::STORE_NAME);
        store.setValue(kf::OAuth2SocialProvider::TOKEN_KEY, token);
        // The expiry is stored as a double. Present-day millisecond timestamps are far below 2^53,
        // so they survive the conversion exactly.
        store.setValue(kf::OAuth2SocialProvider::EXPIRES_KEY, double(expiresAtMs));
        QVERIFY(store.flush());
    }
    // Opens the store afresh on each call, so the answer comes from what the provider has saved
    // and not from its memory.
    QString keptToken() const {
        return kf::LocalStore(kf::OAuth2SocialProvider::STORE_NAME)
            .value(kf::OAuth2SocialProvider::TOKEN_KEY)
            .toString();
    }
    void noTraceHolds(const QString& secret) {
        // Every text contains the empty text, so an empty secret would make the loop below fail
        // for the wrong reason.
        QVERIFY(!secret.isEmpty());
        // Without a captured line the loop would pass without having checked anything.
        QVERIFY(!m_capture->lines().isEmpty());
        for (const QString& line : m_capture->lines())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }

private slots:
    void initTestCase() {
        // Must come before a LocalStore is opened, so that tokens go to the temporary folder. With
        // recording on, the login page is kept for opened() to find.
        kf::LocalStore::setFolder(m_data.path());
        kf::LinkOpener::setRecording(true);
        m_capture = std::make_unique<MessageCapture>();
        QString error;
        QVERIFY2(m_fx.prepare(&error), qPrintable(error));
    }
    void init() {
        // Without this a token kept by the previous test would make the next provider start logged
        // in.
        QFile::remove(kf::LocalStore(kf::OAuth2SocialProvider::STORE_NAME).filePath());
        // A link left from an earlier test would satisfy opened() at once and send the browser to
        // an outdated page.
        kf::LinkOpener::clearRecorded();
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
        AccountStore& accounts = m_fx.services->accounts();
        QCOMPARE(accounts.addAccount({ALICE, "Alice", Passwords::hash("alice pw", 1)}, {}, m_fx.wallMs),
                 AccountStore::AddOutcome::Added);
        QCOMPARE(accounts.addAccount({BOB, "Bob", Passwords::hash("bob pw", 1)}, {}, m_fx.wallMs),
                 AccountStore::AddOutcome::Added);
        // The friendship is what puts Bob in Alice's friend list and lets her invitation to him
        // through.
        QVERIFY(accounts.addFriendship(ALICE, BOB));
    }
    void cleanup() { m_fx.stop(); }

    void theLoginRunsThroughTheBrowserWithPkce() {
        auto p = provider();
        QVERIFY(p->isSupported());
        QVERIFY(!p->isAuthenticated());
        QSignalSpy in(p.get(), &kf::SocialProvider::loggedIn);
        p->login(PERMISSIONS);
        // login() returns while the browser part is still to come, so the provider is in progress
        // but not yet authenticated.
        QVERIFY(p->isLoginInProgress());
        const QUrl page = opened();
        QCOMPARE(page.toString(QUrl::RemoveQuery), host() + QStringLiteral("/oauth/authorize"));
        QCOMPARE(item(page, "client_id"), QStringLiteral("kestrel-field"));
        QCOMPARE(item(page, "response_type"), QStringLiteral("code"));
        QCOMPARE(item(page, "scope"), PERMISSIONS);
        QCOMPARE(item(page, "code_challenge_method"), QStringLiteral("S256"));
        // S256 sends a SHA-256 digest in base64url without padding: 32 bytes are 256 bits, and at
        // 6 bits a character that takes 43 characters.
        QCOMPARE(item(page, "code_challenge").size(), 43);
        QVERIFY(!item(page, "state").isEmpty());
        // back to a loopback port of the moment
        const QUrl redirect(item(page, "redirect_uri"));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(redirect.port() > 0);

        // a wrong password: the page again, no login
        WebClient::Reply wrong = m_web.signIn(page, ALICE, QStringLiteral("not it"));
        // A status of 0 means that the sign-in did not get back to the game. The same page address
        // is used again below, so a mistyped password must not use up the login.
        QCOMPARE(wrong.status, 0);
        QVERIFY(!p->isAuthenticated());
        QCOMPARE(in.count(), 0);

        const WebClient::Reply back = m_web.signIn(page, ALICE, QStringLiteral("alice pw"));
        QCOMPARE(back.status, 200);
        QVERIFY(back.body.contains("signed in"));
        QCOMPARE(back.body.count("<html"), 1); // one page, not a page inside a page
        QVERIFY(in.wait(5000));
        QVERIFY(p->isAuthenticated());
        QVERIFY(!p->isLoginInProgress());
        // Asks the server's own verifier, at the fixture's clock, so the token is shown to be
        // genuine and to belong to Alice.
        QCOMPARE(m_fx.services->tokens().verify(p->accessToken(), m_fx.wallMs).socialId, ALICE);

        // kept for the next run, in a file of the owner's only; never in a trace line
        QCOMPARE(keptToken(), p->accessToken());
        const QFile::Permissions perms =
            QFile::permissions(kf::LocalStore(kf::OAuth2SocialProvider::STORE_NAME).filePath());
        // Checks that group and others have neither read nor write access. The owner's bits are
        // left unchecked.
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
        noTraceHolds(p->accessToken());
        // the loopback port is closed again
        QCOMPARE(m_web.get(redirect).status, 0);
    }

    void theLoggedInPlayerReadsProfileFriendsAndInvites() {
        auto p = provider();
        QVERIFY(logIn(*p));
        QSignalSpy profile(p.get(), &kf::SocialProvider::profileReceived);
        p->requestProfile();
        QVERIFY(profile.wait(5000));
        // The spy holds a list of emissions, each a list of arguments: the first first() picks the
        // emission, the second its argument.
        QCOMPARE(profile.first().first().value<kf::SocialAccount>(), (kf::SocialAccount{ALICE, "Alice"}));

        QSignalSpy friends(p.get(), &kf::SocialProvider::friendsReceived);
        p->requestFriends();
        QVERIFY(friends.wait(5000));
        QCOMPARE(friends.first().first().value<QList<kf::SocialAccount>>(),
                 (QList<kf::SocialAccount>{{BOB, "Bob"}}));

        QSignalSpy invited(p.get(), &kf::SocialProvider::appRequestFinished);
        // Bob is named twice on purpose. The signal must list him once, and the server must have
        // stored one request, not two.
        p->sendAppRequest({BOB, BOB}, QStringLiteral("Kestrel Field"),
                          QStringLiteral("Hey, check out this new multiplayer game !!"));
        QVERIFY(invited.wait(5000));
        QCOMPARE(invited.first().first().toStringList(), QStringList{BOB});
        QVector<AppRequestStore::Request> received;
        QVERIFY(m_fx.services->appRequests().received(BOB, 10, &received));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].fromId, ALICE);

        // an invitation the network refuses (not a friend): failed, nothing counted
        QSignalSpy refused(p.get(), &kf::SocialProvider::appRequestFailed);
        p->sendAppRequest({QStringLiteral("100000000000009")}, QStringLiteral("Kestrel Field"),
                          QStringLiteral("hi"));
        QVERIFY(refused.wait(5000));
        // A refused invitation is not a refused token, so the player stays logged in.
        QVERIFY(p->isAuthenticated());
    }

    void theNextRunStartsLoggedIn() {
        QString token;
        {
            // The inner scope destroys the first provider before the next is made, so the second
            // can have the token only from the store.
            auto first = provider();
            QVERIFY(logIn(*first));
            token = first->accessToken();
        }
        auto next = provider();
        QVERIFY(next->isAuthenticated());
        QCOMPARE(next->accessToken(), token);
        QSignalSpy in(next.get(), &kf::SocialProvider::loggedIn);
        next->initialise();
        QCOMPARE(in.count(), 0); // from the event loop, not inside the call
        // The token is already in place after construction. initialise() merely announces it,
        // later, so that callers have time to connect.
        QVERIFY(in.wait(5000));

        // logout forgets it, for this run and the next
        QSignalSpy out(next.get(), &kf::SocialProvider::loggedOut);
        next->logout();
        // The state changes inside logout(), but the signal follows from the event loop, which is
        // why it is waited for afterwards.
        QVERIFY(!next->isAuthenticated());
        QVERIFY(out.wait(5000));
        QVERIFY(keptToken().isEmpty());
        auto after = provider();
        QVERIFY(!after->isAuthenticated());
    }

    // Tokens the network no longer takes: refused by the server, or run out by their own time.
    void aRefusedOrExpiredTokenIsForgotten_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("signed by someone else") << "forged";
        QTest::newRow("expired at the server") << "expired";
    }
    void aRefusedOrExpiredTokenIsForgotten() {
        QFETCH(QString, kind);
        // The forged token keeps its length but has its last four characters replaced. The other
        // one is made for a time 7200 * 1000 ms, two hours, before the fixture's clock.
        const QString token = kind == QLatin1String("forged")
                                  ? m_fx.token(ALICE).chopped(4) + QStringLiteral("AAAA")
                                  : m_fx.token(ALICE, m_fx.wallMs - 7200 * 1000);
        // the device still counts it as good: its own time says so
        keepToken(token, QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
        auto p = provider();
        QVERIFY(p->isAuthenticated());
        QSignalSpy in(p.get(), &kf::SocialProvider::loggedIn);
        p->initialise();
        // The provider trusts the stored expiry here and reports a login. The refusal shows up
        // with the first request.
        QVERIFY(in.wait(5000));
        QSignalSpy failed(p.get(), &kf::SocialProvider::requestFailed);
        QSignalSpy profile(p.get(), &kf::SocialProvider::profileReceived);
        p->requestProfile();
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().toString(), QStringLiteral("profile"));
        // A refused token leads to requestFailed alone, and both the provider and the store must
        // then have dropped it.
        QCOMPARE(profile.count(), 0);
        QVERIFY(!p->isAuthenticated());
        QVERIFY(keptToken().isEmpty());
        // a later request fails at once, without a token to send
        p->requestFriends();
        // wait() needs a fresh emission, so the failure reported for the profile cannot satisfy
        // this line.
        QVERIFY(failed.wait(5000));
        noTraceHolds(token);
    }

    void aTokenRunOutOnTheDeviceIsNotRestored() {
        // The stored expiry lies one second in the past. No request is made in this test, so the
        // device's clock alone decides.
        keepToken(m_fx.token(ALICE), QDateTime::currentMSecsSinceEpoch() - 1000);
        auto p = provider();
        QVERIFY(!p->isAuthenticated());
        QVERIFY(p->accessToken().isEmpty());
        QSignalSpy in(p.get(), &kf::SocialProvider::loggedIn);
        p->initialise();
        // An absent signal can't be waited for, so the loop runs for 50 ms to give a deferred
        // loggedIn the chance to appear.
        QTest::qWait(50);
        QCOMPARE(in.count(), 0);
        QVERIFY(keptToken().isEmpty());
    }

    // What a network sends is checked: ids are digits only, names plain and short.
    void idsThatAreNotDigitsAreRefused() {
        QHttpServer fake;
        QJsonObject me{{"id", "12ab"}, {"name", "Mallory"}};
        // The handler captures me by reference, so assigning a new object further down changes the
        // next answer without another route.
        fake.route("/me", [&me] { return QHttpServerResponse(me); });
        fake.route("/me/friends", [] {
            // Four of the six records must go: the path as id, the non-ASCII id, the id sent as a
            // JSON number and the empty name. The padded name is trimmed and the one of 100
            // characters is cut, which leaves two friends.
            const QJsonArray data = {
                QJsonObject{{"id", "200000000000001"}, {"name", "  Good  "}},
                QJsonObject{{"id", "../../x"}, {"name", "Path"}},
                QJsonObject{{"id", QString::fromUtf8("\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90")},
                            {"name", "Wide digits"}},
                QJsonObject{{"id", 5}, {"name", "A number"}},
                QJsonObject{{"id", "200000000000002"}, {"name", ""}},
                QJsonObject{{"id", "200000000000003"}, {"name", QString(100, u'n')}},
            };
            return QHttpServerResponse(QJsonObject{{"data", data}});
        });
        const quint16 port = fake.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        // The fake server doesn't look at the token, but the provider needs one before it sends a
        // request. An expiry of 0 is read as unknown, not as long past.
        keepToken(QStringLiteral("any token"), 0);
        kf::OAuth2SocialProvider p(settingsFor(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        QVERIFY(p.isAuthenticated()); // a token whose end is not known

        QSignalSpy failed(&p, &kf::SocialProvider::requestFailed);
        QSignalSpy profile(&p, &kf::SocialProvider::profileReceived);
        p.requestProfile();
        QVERIFY(failed.wait(5000));
        QCOMPARE(profile.count(), 0);
        // The id is valid now and the name is blank after trimming, so this failure is caused by
        // the name alone.
        me = QJsonObject{{"id", "300000000000001"}, {"name", "  "}};
        p.requestProfile();
        QVERIFY(failed.wait(5000));
        QCOMPARE(profile.count(), 0);

        QSignalSpy friends(&p, &kf::SocialProvider::friendsReceived);
        p.requestFriends();
        // The friends still arrive after two bad profiles, so a malformed answer, unlike a refused
        // token, does not log the player out.
        QVERIFY(friends.wait(5000));
        const auto list = friends.first().first().value<QList<kf::SocialAccount>>();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], (kf::SocialAccount{"200000000000001", "Good"}));
        QCOMPARE(list[1].id, QStringLiteral("200000000000003"));
        QCOMPARE(list[1].name.size(), kf::SocialProvider::MAX_NAME_LENGTH);
        // Dropped records are counted in one trace line: six sent, two kept, four left out.
        QVERIFY(!m_capture->lines("[OAuth2SocialProvider] 4 friend records left out").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstOAuth2Provider)
#include "tst_oauth2provider.moc"
