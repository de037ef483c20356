// The social interface on the started game, over a social network that the test plays (the
// recording provider): the device without one, the profile takeover and its order, logout,
// invites, the share links and their failures, the digits-only picture address.

#include "tests/game/LocalServices.h"
#include "tests/game/connection/GameOnServer.h"

#include "engine/runtime/LinkOpener.h"
#include "engine/services/RecordingSocialProvider.h"
#include "game/core/Root.h"
#include "game/core/SocialInterface.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/DBManager.h"
#include "game/ui/notifications/BubbleNotifications.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

// Ids are made of digits only, since pictureUrl answers an empty address for an id with any other
// character in it.
const QString ALICE = QStringLiteral("100000000000001");
const QString BOB = QStringLiteral("100000000000002");
// The event types that make() records in m_raised. A type missing here would pass unnoticed, so a
// check that m_raised is empty speaks for these four alone.
const QStringList kEvents = {CustomSFXEvent::FB_LOGGED_IN, CustomSFXEvent::FB_LOGGED_FAILED,
                             CustomSFXEvent::FB_LOG_OUT, CustomSFXEvent::FB_PIC_LOADED};

// The words in braces are places that the shares fill in, and theShareLinks reads them back out of
// the opened link. The picture host is port 1 of the loopback address, so a picture request stays
// on this machine.
kf::SocialSettings shareSettings() {
    kf::SocialSettings s;
    s.pictureHost = QStringLiteral("http://127.0.0.1:1");
    s.shareDialogUrl =
        QStringLiteral("https://share.example/sharer?u={link}&quote={message}&t={title}&p={picture}");
    s.tweetUrl = QStringLiteral("https://tweet.example/intent?text={text}");
    s.genericShareUrl = QStringLiteral("mailto:?subject={title}&body={text}");
    s.webHost = QStringLiteral("https://maker.example");
    s.shortLink = QStringLiteral("https://kf.example/get");
    return s;
}

// Decoded fully, so that a test can compare with the plain text, spaces and punctuation included.
// A key that the link does not have gives an empty string, which fails the comparison with a text.
QString field(const QUrl& url, const char* key) {
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

// Each test builds its interface with make(), plays the network's part through m_provider
// (answering or failing the requests it recorded) and then reads what came out: GameData, the
// profile, the raised events, the bubbles, the opened links and the number of saves.
class TstSocialInterface : public QObject {
    Q_OBJECT
    GameOnServer g;
    // Observes the provider that was moved into m_social. It is good only while that interface
    // lives: after cleanup() it dangles until the next make() sets it again.
    kf::RecordingSocialProvider* m_provider = nullptr;
    std::unique_ptr<SocialInterface> m_social;
    QStringList m_raised;
    // Counts the calls of DBManager::queueBackendSave, which init() replaces with a counter. Saves
    // asked for while the game starts are not in it, as init() sets it to zero afterwards.
    int m_saves = 0;

    UserProfile& profile() { return *GameData::playerProfile; }
    // The provider is configured and its raw pointer taken before the move, because the unique_ptr
    // is null afterwards. The listeners can only be added once the interface exists, so an event
    // raised inside its constructor would not be recorded.
    void make(bool supported, const kf::SocialSettings& settings = shareSettings()) {
        auto provider = std::make_unique<kf::RecordingSocialProvider>();
        provider->supported = supported;
        m_provider = provider.get();
        m_social = std::make_unique<SocialInterface>(std::move(provider), settings);
        m_raised.clear();
        for (const QString& type : kEvents)
            m_social->addEventListener(type, [this](kf::Event& e) { m_raised << e.type(); });
    }
    // A login the network reports, answered with this account.
    void logInAs(const QString& id, const QString& name) {
        // A login has two steps: the network reports it, the interface then asks for the profile,
        // and only the answer completes the takeover. The request count runs from make(), so this
        // helper works once per interface and only if no profile was asked for before.
        m_provider->completeLogin();
        QCOMPARE(m_provider->profileRequests, 1);
        m_provider->answerProfile({id, name});
    }
    // One operation of the social interface, by its name in the tables.
    void callSocial(const QString& call) {
        const QHash<QString, std::function<void()>> calls = {
            {"init", [this] { m_social->initSocial(); }},
            {"login", [this] { m_social->loginWithFB(); }},
            {"share", [this] { m_social->facebookShareDialog(); }},
            {"tweet", [this] { m_social->postTwitterTweet(); }},
            {"generic", [this] { m_social->shareGenericMsg(); }},
            {"invite", [this] { m_social->sendAppRequestToFriends(); }},
            {"friends", [this] { m_social->getFriendsList(); }},
            {"logout", [this] { m_social->logoutFromFB(); }},
        };
        // An unknown name must stop here: value() would return an empty std::function for it, and
        // calling that throws.
        QVERIFY2(calls.contains(call), qPrintable(call));
        calls.value(call)();
    }
    // Looks through both kinds of bubble, because the test tables give only the text and not the
    // kind under which it is shown.
    bool bubbleReads(const QString& text) {
        return g.hasBubble(BubbleNotifications::CONNECTION_ERROR, text) ||
               g.hasBubble(BubbleNotifications::FB_LOGOUT, text);
    }

private slots:
    void initTestCase() {
        QVERIFY(g.initOnce());
        // With recording on, the tests read the links the game opens from LinkOpener::recorded().
        kf::LinkOpener::setRecording(true);
    }
    void init() {
        // The game starts first and the state is set after it, so that nothing the start leaves in
        // these fields or in the save hook reaches the test.
        g.startGame();
        // These members are static and outlive a game, so a login or friends list from the
        // previous test would still be there without this.
        GameData::fbIsLoggedIn = false;
        GameData::isGuestLoggedIn = false;
        GameData::fbID.clear();
        GameData::fbUserName.clear();
        GameData::fbFriends.reset();
        GameData::socialAccessToken.clear();
        kf::LinkOpener::clearRecorded();
        m_saves = 0;
        DBManager::queueBackendSave = [this] { ++m_saves; };
    }
    void cleanup() {
        // The interface goes before the game it works on, while the profile and the bubbles still
        // exist.
        m_social.reset();
        g.stopGame();
    }

    // Every path of the device without a social network.
    void withoutASocialNetwork_data() {
        // An empty bubble text means that no bubble at all may show, and the raised column is the
        // complete list of events. Start-up thus fails with an event and no bubble, a login with a
        // bubble and no event.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<QStringList>("raised");
        QTest::newRow("start-up") << "init" << QString() << QStringList{CustomSFXEvent::FB_LOGGED_FAILED};
        QTest::newRow("login") << "login"
                               << "FaceBook is not supported !!" << QStringList();
        QTest::newRow("share dialog") << "share"
                                      << "FaceBook is not supported !!" << QStringList();
        QTest::newRow("tweet") << "tweet"
                               << "Twitter App required !!" << QStringList();
        QTest::newRow("generic share") << "generic" << QString() << QStringList();
        QTest::newRow("invite") << "invite" << QString() << QStringList();
        QTest::newRow("friends") << "friends" << QString() << QStringList();
        QTest::newRow("logout") << "logout" << QString() << QStringList();
    }
    void withoutASocialNetwork() {
        QFETCH(QString, call);
        QFETCH(QString, bubble);
        QFETCH(QStringList, raised);
        make(false);
        // The flag is set beforehand for the two calls that have to drop it. Otherwise the later
        // check that it is false would hold even if they did nothing.
        GameData::fbIsLoggedIn = call == QLatin1String("init") || call == QLatin1String("login");
        // With a friend known, an invite cannot stop for lack of friends, so the row shows that it
        // stops for lack of a network.
        GameData::fbFriends = QVariantList{QVariantMap{{"id", BOB}}};
        callSocial(call);
        // Lets the event loop run, so that an event or bubble which comes late is there before the
        // checks for its absence.
        QTest::qWait(10);
        QVERIFY(!m_social->isFBSupported());
        QVERIFY(!m_social->checkFBLoginStatus());
        QCOMPARE(m_raised, raised);
        if (bubble.isEmpty())
            QVERIFY(g.bubbles().isEmpty());
        else
            QVERIFY2(bubbleReads(bubble), qPrintable(bubble));
        if (call == QLatin1String("init") || call == QLatin1String("login"))
            QVERIFY(!GameData::fbIsLoggedIn);
        // Nothing may get past the check for support: no link is opened, no request reaches the
        // provider and no save is queued, whichever call the row makes.
        QVERIFY(kf::LinkOpener::recorded().isEmpty());
        QVERIFY(m_provider->loginPermissions.isEmpty());
        QVERIFY(m_provider->appRequests.isEmpty());
        QCOMPARE(m_provider->friendRequests, 0);
        QCOMPARE(m_provider->logouts, 0);
        QCOMPARE(m_saves, 0);
    }

    void aLoginStartsOnlyWithoutAnAuthenticatedOne() {
        make(true);
        m_social->initSocial();
        QCOMPARE(m_provider->initialisations, 1);
        // Gives a late event time to arrive. A supported start with no login kept is silent,
        // unlike the unsupported one, which raises FB_LOGGED_FAILED.
        QTest::qWait(10);
        QVERIFY(m_raised.isEmpty());
        m_social->loginWithFB();
        // One entry is recorded per login started, with all permissions in a single
        // comma-separated string. The size of 1 checked below therefore means that the second call
        // started no login.
        QCOMPARE(m_provider->loginPermissions, QStringList{"public_profile,email,user_friends,user_photos"});
        m_provider->authenticated = true;
        QVERIFY(m_social->checkFBLoginStatus());
        m_social->loginWithFB();
        QCOMPARE(m_provider->loginPermissions.size(), 1);
        m_social->checkPermissions();
        QCOMPARE(m_provider->permissionChecks, 1);
    }

    // A login kept from the last run comes back as a login of its own.
    void aRestoredLoginIsTakenOver() {
        make(true);
        // Must be set before initSocial(), which is what finds the kept login and asks for its
        // profile without any loginWithFB().
        m_provider->authenticated = true;
        m_social->initSocial();
        // Polled, as the request may come from the event loop after initSocial() has returned.
        QTRY_COMPARE(m_provider->profileRequests, 1);
        m_provider->answerProfile({ALICE, "Alice"});
        QCOMPARE(m_raised, QStringList{CustomSFXEvent::FB_LOGGED_IN});
    }

    // The social ID stored in the profile decides: the default ID (a guest) and the ID of the
    // account logging in keep the progress, while any other ID clears it, so that one account does
    // not inherit the progress of another.
    void theTakeover_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("a guest's profile stays")
            << UserProfile::DEFAULT_SOCIAL_ID << "Alice" << false << "Alice";
        QTest::newRow("the same account's stays") << ALICE << "Alice" << false << "Alice";
        QTest::newRow("another account's is cleared") << BOB << "Alice" << true << "Alice";
        // The name has 16 characters; the first 12, with the space counted, are "Alice Wonder".
        QTest::newRow("a long name is cut to 12")
            << UserProfile::DEFAULT_SOCIAL_ID << "Alice Wonderland" << false << "Alice Wonder";
    }
    void theTakeover() {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(bool, cleared);
        QFETCH(QString, displayName);
        make(true);
        profile().setSocialID(stored);
        // Coins and kills are given values that differ from the cleared ones, so that keeping and
        // clearing can be told apart: 7777 coins and 4 kills stay, or become DEFAULT_COINS and 0.
        profile().setCoins(7777);
        profile().setMatchData(Constants::MATCH_ONE_ON_ONE, true, 4, 1);
        GameData::isGuestLoggedIn = true;
        logInAs(ALICE, name);

        QCOMPARE(profile().coins(), cleared ? UserProfile::DEFAULT_COINS : 7777u);
        QCOMPARE(profile().getTotalKills(), cleared ? 0u : 4u);
        QCOMPARE(profile().displayName(), displayName);
        QCOMPARE(profile().socialID(), ALICE);
        QCOMPARE(GameData::fbID, ALICE);
        // Only the profile's display name is cut. GameData::fbUserName keeps the network's name in
        // full, all 16 characters in the long row.
        QCOMPARE(GameData::fbUserName, name);
        QCOMPARE(GameData::fbProfile.toMap().value("id").toString(), ALICE);
        QVERIFY(GameData::fbIsLoggedIn);
        QVERIFY(!GameData::isGuestLoggedIn);
        QCOMPARE(GameData::socialAccessToken, QStringLiteral("a-token"));
        // the friends asked for, then "fbLoggedIn"
        QCOMPARE(m_provider->friendRequests, 1);
        QCOMPARE(m_raised, QStringList{CustomSFXEvent::FB_LOGGED_IN});

        // taken over once: a later answer changes nothing
        m_provider->answerProfile({BOB, "Bob"});
        QCOMPARE(GameData::fbID, ALICE);
        QCOMPARE(m_raised.size(), 1);
    }

    void friendsReplaceTheListAndAFailureKeepsIt() {
        make(true);
        logInAs(ALICE, "Alice");
        // No value means that the friends are not known yet, which differs from a known but empty
        // list.
        QVERIFY(!GameData::fbFriends.has_value());
        m_provider->answerFriends({{BOB, "Bob"}, {"100000000000003", "Cara"}});
        QVERIFY(GameData::fbFriends.has_value());
        QCOMPARE(GameData::fbFriends->size(), 2);
        QCOMPARE(GameData::fbFriends->at(1).toMap().value("id").toString(),
                 QStringLiteral("100000000000003"));
        // The failure is reported as FB_LOGGED_FAILED even though it concerns the friends and not
        // the login. The list from the earlier answer stays, and that answer itself raised no
        // event.
        m_provider->failRequest("friends");
        QCOMPARE(GameData::fbFriends->size(), 2);
        QCOMPARE(m_raised, (QStringList{CustomSFXEvent::FB_LOGGED_IN, CustomSFXEvent::FB_LOGGED_FAILED}));
    }

    void logoutClearsTheProfileAndKeepsTheRest() {
        make(true);
        logInAs(ALICE, "Alice");
        m_provider->answerFriends({{BOB, "Bob"}});
        // Coins and the share counter are moved away from their defaults, to show that logout
        // resets the first and leaves the second.
        profile().setCoins(9000);
        profile().setAchID_5(3);
        m_social->logoutFromFB();
        QCOMPARE(m_provider->logouts, 1);
        // Logout has two steps: the call only passes the request on, and the flag, the token and
        // the profile change when the provider's report arrives through the event loop.
        QVERIFY(GameData::fbIsLoggedIn); // until the network reports it
        QTRY_COMPARE(m_raised.last(), CustomSFXEvent::FB_LOG_OUT);
        QVERIFY(!GameData::fbIsLoggedIn);
        QVERIFY(GameData::socialAccessToken.isEmpty());
        QVERIFY(g.hasBubble(BubbleNotifications::FB_LOGOUT, QStringLiteral("Successfully logged out !!")));
        QCOMPARE(profile().coins(), UserProfile::DEFAULT_COINS);
        // With the default ID back, the next login finds what theTakeover treats as a guest's
        // profile and does not clear it again.
        QCOMPARE(profile().socialID(), UserProfile::DEFAULT_SOCIAL_ID);
        QCOMPARE(profile().displayName(), QStringLiteral("Alice"));
        QCOMPARE(profile().achID_5(), 3u);
        // The ID and the friends of the last account remain after logout, so a filled fbID or
        // fbFriends is no sign of a login; fbIsLoggedIn is.
        QCOMPARE(GameData::fbID, ALICE);
        QCOMPARE(GameData::fbFriends->size(), 1);
    }

    void anInviteCountsTheFriendsInvitedAndSavesOnce() {
        make(true);
        logInAs(ALICE, "Alice");
        m_provider->answerFriends({{BOB, "Bob"}, {"100000000000003", "Cara"}, {"100000000000004", "Dan"}});
        // Starts at 1 to show that the invited friends are added to the counter: 1 + 3 = 4.
        profile().setAchID_2(1);
        m_social->sendAppRequestToFriends();
        QCOMPARE(m_provider->appRequests.size(), 1);
        QCOMPARE(m_provider->appRequests[0].to, (QStringList{BOB, "100000000000003", "100000000000004"}));
        QCOMPARE(m_provider->appRequests[0].title, QStringLiteral("Kestrel Field"));
        QCOMPARE(m_provider->appRequests[0].message,
                 QStringLiteral("Hey, check out this new multiplayer game !!"));
        // Read after the request went out, so that the difference covers only its completion: one
        // save for the three friends together, not one for each.
        const int saves = m_saves;
        m_provider->finishAppRequest({BOB, "100000000000003", "100000000000004"});
        QCOMPARE(profile().achID_2(), 4u);
        // The achievement's own value has to follow the profile's counter, as both are kept.
        QCOMPARE(AchievementsManager::getAchievement(2)->currentValue(), 4);
        QCOMPARE(m_saves, saves + 1);
        // failed: nothing counted
        m_provider->failAppRequest();
        QCOMPARE(profile().achID_2(), 4u);
        QCOMPARE(m_saves, saves + 1);
    }

    // Each of the three calls lacks one thing: first the login, then a friends list of any kind,
    // then a friend in the list. None of them may reach the provider.
    void anInviteNeedsALoginAndFriends() {
        make(true);
        m_social->sendAppRequestToFriends();
        m_provider->authenticated = true;
        m_social->sendAppRequestToFriends(); // no friends known yet
        GameData::fbFriends = QVariantList();
        m_social->sendAppRequestToFriends();
        QVERIFY(m_provider->appRequests.isEmpty());
    }

    // The shares open their web links, with the game's texts.
    void theShareLinks_data() {
        // The counter is the number of the profile's achID that the share raises; 0 marks a share
        // that counts nothing, and achID is then not asked at all.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("counter");
        QTest::newRow("share dialog") << "share" << 5;
        QTest::newRow("tweet") << "tweet" << 6;
        QTest::newRow("generic share") << "generic" << 0;
    }
    void theShareLinks() {
        QFETCH(QString, call);
        QFETCH(int, counter);
        make(true);
        const quint32 before = counter ? profile().achID(counter) : 0;
        callSocial(call);
        // The link is opened within the call itself, so no waiting is needed here, unlike for the
        // counter below.
        QCOMPARE(kf::LinkOpener::recorded().size(), 1);
        const QUrl link = kf::LinkOpener::recorded().first();
        if (call == QLatin1String("share")) {
            QCOMPARE(link.host(), QStringLiteral("share.example"));
            QCOMPARE(field(link, "u"), Constants::storeHost + QStringLiteral("/store/apps/details?id=") +
                                           Constants::PLAY_APP_ID);
            // This text says "multi-player" where the invite says "multiplayer". They are two
            // separate strings, and a change to one does not reach the other.
            QCOMPARE(field(link, "quote"), QStringLiteral("Hey, check out this new multi-player game !!"));
            QCOMPARE(field(link, "t"), QStringLiteral("Kestrel Field"));
            // The picture's address is put together from webHost and a fixed path, whereas the
            // generic share's text ends with shortLink.
            QCOMPARE(field(link, "p"), QStringLiteral("https://maker.example/dev/KF_logo/512X512.png"));
        } else if (call == QLatin1String("tweet")) {
            QCOMPARE(field(link, "text"), QStringLiteral("My game's tweet !!"));
        } else {
            QCOMPARE(link.scheme(), QStringLiteral("mailto"));
            QCOMPARE(field(link, "subject"), QStringLiteral("Kestrel Field"));
            QCOMPARE(
                field(link, "body"),
                QStringLiteral(
                    "Hey, I am at the Lobby. Come join me at Kestrel Field. Link : https://kf.example/get"));
        }
        if (counter) {
            // This must come before anything that runs the event loop. The counter still has its
            // old value right after the call and goes up by one, with one save, when the loop
            // delivers the end of the dialog.
            QCOMPARE(profile().achID(counter), before); // the dialog's end comes from the event loop
            QTRY_COMPARE(profile().achID(counter), before + 1);
            QCOMPARE(m_saves, 1);
        }
        QVERIFY(g.bubbles().isEmpty());
    }

    // A link that cannot be opened is the share's failure.
    void aShareThatCannotOpen_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("bubble");
        QTest::newRow("share dialog") << "share" << QString();
        QTest::newRow("tweet") << "tweet"
                               << "Twitter App required !!";
        QTest::newRow("generic share") << "generic"
                                       << "Generic Share is not supported !!";
    }
    void aShareThatCannotOpen() {
        QFETCH(QString, call);
        QFETCH(QString, bubble);
        kf::SocialSettings broken = shareSettings();
        // The bracket of the IPv6 address is never closed, so QUrl finds the address invalid and
        // there is nothing to open.
        broken.shareDialogUrl = broken.tweetUrl = broken.genericShareUrl = QStringLiteral("http://[::1");
        make(true, broken);
        const quint32 shares = profile().achID_5(), tweets = profile().achID_6();
        callSocial(call);
        QVERIFY(kf::LinkOpener::recorded().isEmpty());
        // A share is counted from the event loop, so the counters are compared only after it has
        // run; a wrongly counted failure would show by then.
        QTest::qWait(10);
        QCOMPARE(profile().achID_5(), shares);
        QCOMPARE(profile().achID_6(), tweets);
        QCOMPARE(m_saves, 0);
        // The share dialog fails without a word to the player, while the other two each show their
        // own bubble.
        if (bubble.isEmpty())
            QVERIFY(g.bubbles().isEmpty());
        else
            QVERIFY2(bubbleReads(bubble), qPrintable(bubble));
    }

    void theTweetAndShareSheetNeedTheirLinks() {
        kf::SocialSettings none = shareSettings();
        // An empty address is a case of its own beside the malformed one, and the player gets the
        // same bubble for both.
        none.tweetUrl.clear();
        none.genericShareUrl.clear();
        make(true, none);
        m_social->postTwitterTweet();
        QVERIFY(bubbleReads(QStringLiteral("Twitter App required !!")));
        GameOnServer::advance(5); // a bubble of a kind still showing would not show
        m_social->shareGenericMsg();
        QVERIFY(bubbleReads(QStringLiteral("Generic Share is not supported !!")));
        QVERIFY(kf::LinkOpener::recorded().isEmpty());
    }

    // The ID becomes part of the path, where a slash, dots or a question mark would turn it into
    // another address. A single wrong character rejects the whole ID, as does an empty one.
    void thePictureAddressTakesDigitsOnly_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("digits") << ALICE << "http://127.0.0.1:1/100000000000001/picture?width=60";
        QTest::newRow("a letter") << "10000000000000a"
                                  << "";
        QTest::newRow("a path") << "../../etc"
                                << "";
        QTest::newRow("a query") << "1?x=2"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void thePictureAddressTakesDigitsOnly() {
        QFETCH(QString, id);
        QFETCH(QString, url);
        make(true);
        QCOMPARE(m_social->pictureUrl(id), url);
    }

    // At a lobby entry without a social login: a login still held is taken over again.
    void aHeldLoginIsResumed() {
        make(true);
        // No login is held yet, so nothing is asked. That also leaves the request count at 0,
        // which logInAs() relies on.
        m_social->resumeSocialLogin();
        QCOMPARE(m_provider->profileRequests, 0);
        logInAs(ALICE, "Alice");
        m_social->resumeSocialLogin(); // logged in: nothing
        QCOMPARE(m_provider->profileRequests, 1);
        // Only the game's flag is dropped, while the provider still holds the login. This is the
        // state in which a resume asks for the profile again.
        GameData::fbIsLoggedIn = false; // the network was lost
        m_social->resumeSocialLogin();
        QCOMPARE(m_provider->profileRequests, 2);
        m_provider->answerProfile({ALICE, "Alice"});
        QVERIFY(GameData::fbIsLoggedIn);
        // The second takeover raises its event like the first. In theTakeover a second answer is
        // ignored, because there the flag was still set.
        QCOMPARE(m_raised.count(CustomSFXEvent::FB_LOGGED_IN), 2);
    }
};

// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included after it; without it the program does not link.
QTEST_MAIN(TstSocialInterface)
#include "tst_socialinterface.moc"
