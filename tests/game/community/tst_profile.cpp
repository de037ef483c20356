// The profile badge and panel: opening and closing, the touch catcher, the display name and its
// check (and the name reaching the server's user variable), the panel's figures, rank and match
// bar, the social button's branches, the logout's confirmation, and the pictures.

#include "CommunityFixture.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/ui/TextInput.h"
#include "game/data/Constants.h"
#include "game/ui/info/InfoScreen.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/ui/profile/ProfileBox.h"
#include "game/ui/profile/ProfileBubble.h"

#include <QPainter>

// Drives the profile badge and its panel on the running map by taps and keys. The badge comes from
// the notification manager; a tap on its picture switches it between state 0, closed, and state 1,
// open with the panel showing. The panel's figures come from the global player profile, which
// tests fill before opening it. Login state and picture are globals as well, and f.social records
// the login and logout calls instead of making them. Animations move on when a test advances the
// time, and removed objects are gone after a flush.
class TestProfile : public QObject {
    Q_OBJECT
    CommunityFixture f;
    // Fetched from the map again before each test, since the fixture is started anew each time. It
    // shows the logout question.
    InfoScreen* m_box = nullptr;

    // The badge the map shows, or a new one.
    ProfileBubble* badge() {
        NotificationManager* n = f.g.root->notificationManager();
        // A hidden badge may still exist while it leaves the screen, so it counts as gone and a
        // new one is asked for.
        if (!n->profileBadge() || n->profileBadge()->isHidden())
            n->showProfileBubble();
        f.advance(0.45);
        return qobject_cast<ProfileBubble*>(n->profileBadge());
    }
    // Expects a closed badge: the tap toggles, so an open one would be closed by it.
    ProfileBubble* opened() {
        ProfileBubble* b = badge();
        f.tap(b->pictureBase());
        f.advance(0.45);
        return b;
    }
    static QImage face(const QColor& color) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }
    // Writes all the given figures into the coins entry and zeroes the other kinds of match, so
    // nothing left over can add to the panel's totals. Matches played is derived: 7 won and 3 lost
    // give 10.
    static void played(quint32 won, quint32 lost, quint32 kills = 0, quint32 deaths = 0) {
        // A reference, so the changes go straight into the player's profile.
        QList<MatchData>& matches = GameData::playerProfile->matchesData();
        for (MatchData& m : matches) {
            m.setMatchesPlayed(0);
            m.setMatchesWon(0);
            m.setMatchesLost(0);
            m.setKills(0);
            m.setDeaths(0);
        }
        const int coins = GameData::playerProfile->getMatchDataIndex(Constants::MATCH_COINS);
        matches[coins].setMatchesPlayed(won + lost);
        matches[coins].setMatchesWon(won);
        matches[coins].setMatchesLost(lost);
        matches[coins].setKills(kills);
        matches[coins].setDeaths(deaths);
    }

private slots:
    void initTestCase() { QVERIFY(f.initOnce()); }
    void init() {
        f.start();
        // The starting point for theDisplayName, which expects this name to be refused, and for
        // theNameReachesTheServer, which adds to it.
        GameData::playerProfile->setDisplayName(QStringLiteral("Guest"));
        GameData::fbProfilePic = QImage();
        m_box = qobject_cast<InfoScreen*>(f.map()->infoScreen());
        // When a check in init fails, Qt Test skips the test function, so tests can use m_box
        // without testing it.
        QVERIFY(m_box);
    }
    void cleanup() {
        // Both are global and would carry a login over into the next test.
        GameData::fbIsLoggedIn = false;
        GameData::fbProfilePic = QImage();
        f.stopServer();
        f.stop();
    }

    void tapsOpenAndClose() {
        // Each showing of the map makes a new badge.
        QPointer<ProfileBadge> first = f.g.root->notificationManager()->profileBadge();
        QVERIFY(first);
        f.ui()->hideUIMap(false);
        f.advance(0.5);
        f.flush();
        // A QPointer turns null when its object is deleted, so this proves that the old badge was
        // destroyed and not merely hidden.
        QVERIFY(!first);
        f.ui()->showUIMap();
        ProfileBubble* b = badge();
        QVERIFY(b);
        QCOMPARE(b->x(), ProfileBubble::BadgeX);
        QCOMPARE(b->y(), ProfileBubble::ShownY);
        QCOMPARE(b->state(), 0u);
        QVERIFY(b->panel()->isHidden());
        // While the badge is closed the catcher must let touches through, or the map below could
        // not be used.
        QVERIFY(!b->touchCatcher()->touchable());
        QCOMPARE(b->nameStrip()->x(), ProfileBubble::StripClosedX);
        QVERIFY(
            f.g.analyticsReports().contains(QStringLiteral("catProfileView eventBtnTap USER_PROFILE_BTN")));

        f.tap(b->pictureBase());
        f.advance(0.45);
        QCOMPARE(b->state(), 1u);
        QCOMPARE(b->nameStrip()->x(), ProfileBubble::StripOpenX);
        QVERIFY(!b->panel()->isHidden());
        QCOMPARE(b->panel()->y(), ProfileBox::PlaceY);
        // Open, it takes the touches that miss the badge, which is what makes a tap elsewhere
        // close it.
        QVERIFY(b->touchCatcher()->touchable());
        QCOMPARE(f.analytics->values(AnalyticsManager::PROFILE_BUTTON, QStringLiteral("ProfileButton")),
                 QStringList{QStringLiteral("ProfileBoxOpen")});
        f.save(QStringLiteral("profile_open"));
        // The guest picture opens and closes it too.
        f.tap(b->guestPicture());
        f.advance(0.45);
        QCOMPARE(b->state(), 0u);
        QVERIFY(b->panel()->isHidden());
        QCOMPARE(b->nameStrip()->x(), ProfileBubble::StripClosedX);

        // A tap anywhere else closes the open badge and reaches nothing below it.
        f.tap(b->pictureBase());
        f.advance(0.45);
        // Noted before the tap and compared after it: had the tap at (480, 400) reached the map,
        // the state could have changed.
        const QString state = f.g.uiState();
        f.tapAt({480, 400});
        f.advance(0.45);
        QCOMPARE(b->state(), 0u);
        QCOMPARE(f.g.uiState(), state);
        QVERIFY(!b->touchCatcher()->visible());

        // Hidden for good: raised, removed and disposed.
        QPointer<ProfileBubble> gone(b);
        // The badge is marked hidden at once but lives on until its way out has been played and
        // flushed. After that b must not be used, and the QPointer is checked instead.
        f.g.root->notificationManager()->hideProfileBubble();
        QVERIFY(b->isHidden());
        f.advance(0.35);
        f.flush();
        QVERIFY(!gone);
    }

    void theDisplayName() {
        ProfileBubble* b = opened();
        kf::TextInput* name = b->nameField();
        QCOMPARE(name->text(), QStringLiteral("Guest"));
        QCOMPARE(name->maxChars(), Constants::MAX_NAME_LENGTH);
        // Focus left with "Guest" unchanged: refused.
        f.tap(name);
        // The check of the name runs when the field loses focus, so the test first makes sure that
        // it had it.
        QVERIFY(name->hasFocus());
        name->setFocus(false);
        QVERIFY(f.bubble(BubbleNotifications::DISPLAY_NAME_ERROR,
                         QStringLiteral("Display name field is invalid !!")));
        QCOMPARE(name->text(), QStringLiteral("Guest"));
        // Both the field and the stored name are looked at, because a refusal must leave them in
        // agreement.
        QCOMPARE(GameData::playerProfile->displayName(), QStringLiteral("Guest"));
        // The bubble goes before the next one of its kind can show.
        f.advance(4);

        // Replaces the whole text as a player would. The cursor goes to the end first because
        // Backspace deletes to its left: from the middle of the text the loop would never empty
        // the field. Return then submits the name.
        auto retype = [&](const QString& text) {
            f.tap(name);
            f.key(Qt::Key_End);
            while (!name->text().isEmpty())
                f.key(Qt::Key_Backspace);
            f.type(text);
            f.key(Qt::Key_Return);
        };
        // 13 characters are typed and the field holds 12, so the last "x" is lost and "Commander
        // Re" is stored.
        retype(QStringLiteral("Commander Rex"));
        QCOMPARE(name->text(), QStringLiteral("Commander Re"));
        QCOMPARE(GameData::playerProfile->displayName(), QStringLiteral("Commander Re"));
        // A word of the filter is refused and the stored name comes back.
        retype(QStringLiteral("crap"));
        QCOMPARE(name->text(), QStringLiteral("Commander Re"));
        QCOMPARE(GameData::playerProfile->displayName(), QStringLiteral("Commander Re"));
        // One bubble came from the unchanged "Guest" and one from the refused word; the accepted
        // name raised none.
        QCOMPARE(f.bubbleCount(QStringLiteral("Display name field is invalid !!")), 2);
        // Closing the badge leaves the field, which checks it.
        f.tap(name);
        f.key(Qt::Key_End);
        // Backspace takes the "e" off "Commander Re", and the "x" then makes "Commander Rx".
        f.key(Qt::Key_Backspace);
        f.type(QStringLiteral("x"));
        f.tap(b->pictureBase());
        QCOMPARE(b->state(), 0u);
        // Return was never pressed here: the tap that closes the badge took the focus away, and
        // that alone stored the name.
        QCOMPARE(GameData::playerProfile->displayName(), QStringLiteral("Commander Rx"));
    }

    void theNameReachesTheServer() {
        QVERIFY(f.startServerWithDatabase());
        // Connected before the name is edited, so the change has a server to go to.
        QVERIFY(f.g.connect());
        ProfileBubble* b = opened();
        f.tap(b->nameField());
        f.type(QStringLiteral("7"));
        b->nameField()->setFocus(false);
        // The stored name changes at once, while the server's variable follows later and has to be
        // waited for.
        QCOMPARE(GameData::playerProfile->displayName(), QStringLiteral("Guest7"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Looks at the player's own user as the client knows it: the name is a field
                // inside the object kept in the user variable.
                return f.g.client()
                           ->mySelf()
                           .variable(Constants::USER_OBJECT)
                           .toObject()
                           .getUtf(Constants::USER_DISPLAY_NAME) == QLatin1String("Guest7");
            },
            5000));
    }

    // The bar is 276 wide and split by share: 7 of 10 won gives 276 * 0.7 = 193.2, and the 3 lost
    // give 82.8. The levels are stars per level and their sum decides the rank: 0 is Newbie, 3 + 1
    // = 4 Private, 3 + 3 + 3 = 9 Private II. The -1 parts are placeholders, since no bar is
    // measured without matches.
    void thePanelsFigures_data() {
        QTest::addColumn<quint32>("won");
        QTest::addColumn<quint32>("lost");
        QTest::addColumn<QList<quint32>>("levels");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<double>("wonPart");
        QTest::addColumn<double>("lostPart");
        QTest::newRow("no matches") << 0u << 0u << QList<quint32>{0} << "Newbie" << -1.0 << -1.0;
        QTest::newRow("7 won, 3 lost") << 7u << 3u << QList<quint32>{3, 1} << "Private" << 193.2 << 82.8;
        QTest::newRow("all won") << 4u << 0u << QList<quint32>{3, 3, 3} << "Private II" << 276.0 << 0.0;
        QTest::newRow("all lost") << 0u << 5u << QList<quint32>{0} << "Newbie" << 0.0 << 276.0;
    }
    void thePanelsFigures() {
        QFETCH(quint32, won);
        QFETCH(quint32, lost);
        QFETCH(QList<quint32>, levels);
        QFETCH(QString, rank);
        QFETCH(double, wonPart);
        QFETCH(double, lostPart);
        // Kills and deaths are the same in every case; they do not depend on the matches.
        played(won, lost, 11, 6);
        GameData::playerProfile->setSinglePlayerLevels(levels);
        GameData::playerProfile->setCoins(1520);
        GameData::playerProfile->setAiChips(7);
        ProfileBubble* b = opened();
        ProfileBox* p = b->panel();
        // Finds a panel field by its name and returns the text it shows.
        auto text = [p](const char* name) { return p->field(QString::fromLatin1(name))->text(); };
        quint32 stars = 0;
        for (quint32 s : levels)
            stars += s;
        QCOMPARE(text("fieldStars"), QString::number(stars));
        QCOMPARE(text("fieldRank"), rank);
        QCOMPARE(text("fieldCoins"), QStringLiteral("1520"));
        QCOMPARE(text("fieldAi"), QStringLiteral("7"));
        QCOMPARE(text("fieldGlobalRank"), QStringLiteral("-"));
        QCOMPARE(text("fieldFriendsRank"), QStringLiteral("-"));
        QCOMPARE(text("fieldKills"), QStringLiteral("11"));
        QCOMPARE(text("fieldDeaths"), QStringLiteral("6"));
        QCOMPARE(text("fieldTotalMatches"), QStringLiteral("TOTAL MATCHES : ") + QString::number(won + lost));
        // Without matches there is no share to work out, as it would be 0 / 0, so bars and numbers
        // are hidden.
        const bool any = won + lost > 0;
        QCOMPARE(p->wonBar()->visible(), any);
        QCOMPARE(p->lostBar()->visible(), any);
        QCOMPARE(p->field(QStringLiteral("fieldTotalWons"))->visible(), any);
        QCOMPARE(p->field(QStringLiteral("fieldTotalLost"))->visible(), any);
        if (any) {
            // The part of each bar that is shown. The won part starts at the left edge and the
            // lost part where it ends, so 7 to 3 gives 0 to 193.2 and 193.2 to 276.
            const QRectF w = ProfileBox::shownPart(p->wonBar());
            const QRectF l = ProfileBox::shownPart(p->lostBar());
            // qFuzzyCompare is relative and of no use when one side is 0, as the lost part is when
            // all are won. Adding 1 to both sides avoids that.
            QVERIFY(qFuzzyCompare(1 + w.width(), 1 + wonPart));
            QVERIFY(qFuzzyCompare(1 + l.width(), 1 + lostPart));
            QCOMPARE(w.left(), 0.0);
            QVERIFY(qFuzzyCompare(1 + l.left(), 1 + wonPart));
            kf::TextField* wonField = p->field(QStringLiteral("fieldTotalWons"));
            kf::TextField* lostField = p->field(QStringLiteral("fieldTotalLost"));
            QCOMPARE(wonField->text(), QString::number(won));
            QCOMPARE(lostField->text(), QString::number(lost));
            // The numbers follow the same split: the won field is as wide as its part of the bar,
            // and the lost field starts that much further right.
            QVERIFY(qFuzzyCompare(1 + wonField->size().width(), 1 + wonPart));
            QVERIFY(qFuzzyCompare(lostField->x(), wonField->x() + wonPart));
        }
        if (won == 7)
            f.save(QStringLiteral("profile_panel"));
    }

    // An empty bubble text means that no message is expected. Each refusal has a single cause, so
    // the message shows which condition was met.
    void theSocialButton_data() {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<bool>("loginStarted");
        QTest::newRow("no network") << false << true << "No internet connection !!" << false;
        QTest::newRow("not supported") << true << false << "FaceBook is not supported !!" << false;
        QTest::newRow("login") << true << true << "" << true;
    }
    void theSocialButton() {
        QFETCH(bool, network);
        QFETCH(bool, supported);
        QFETCH(QString, bubble);
        QFETCH(bool, loginStarted);
        f.social->supported = supported;
        ProfileBubble* b = opened();
        QCOMPARE(b->panel()->socialButton()->text(), QStringLiteral("LOGIN"));
        // Forced, so that the result does not depend on the network of the machine running the
        // test.
        kf::NetworkInfo::setForcedAnswer(network);
        f.tap(b->panel()->socialButton());
        QCOMPARE(f.social->calls.contains(QStringLiteral("login")), loginStarted);
        if (!bubble.isEmpty())
            QVERIFY(f.bubble(BubbleNotifications::CONNECTION_ERROR, bubble));
        // The panel closes only when the login starts.
        QCOMPARE(b->state(), loginStarted ? 0u : 1u);
        // The button is reported in all three cases, also when the login is refused, and nothing
        // is reported after it.
        QCOMPARE(
            f.analytics->values(AnalyticsManager::PROFILE_BUTTON, QStringLiteral("ProfileButton")).last(),
            QStringLiteral("FacebookLogin"));
    }

    // Goes through the question twice: No must leave everything as it was, and Yes must log out a
    // single time.
    void logoutAsksFirstAndActsOnce() {
        GameData::fbIsLoggedIn = true;
        ProfileBubble* b = opened();
        QCOMPARE(b->panel()->socialButton()->text(), QStringLiteral("LOGOUT"));
        f.tap(b->panel()->socialButton());
        // The badge closes on the tap itself, before the question has been answered.
        QCOMPARE(b->state(), 0u);
        QVERIFY(m_box->isShown());
        QCOMPARE(m_box->infoField()->text(), PopUpParts::keepMarks(ProfileBox::LOGOUT_MESSAGE));
        QCOMPARE(m_box->infoField()->fontSize(), 23.0);
        QCOMPARE(m_box->yesButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(m_box->noButton()->text(), QStringLiteral("No"));
        f.advance(0.7);
        f.save(QStringLiteral("profile_logout"));
        f.tap(m_box->noButton());
        QVERIFY(!m_box->isShown());
        // No call was made and the login flag still stands.
        QVERIFY(f.social->calls.isEmpty());
        QVERIFY(GameData::fbIsLoggedIn);
        // Lets the answered question leave the screen before the badge is opened for the second
        // round.
        f.advance(0.6);

        f.tap(b->pictureBase());
        f.advance(0.45);
        f.tap(b->panel()->socialButton());
        f.advance(0.7);
        f.tap(m_box->yesButton());
        // The second tap falls on a question already answered and must not log out again; the list
        // of calls below has to hold exactly one entry.
        f.tap(m_box->yesButton());
        QCOMPARE(f.social->calls, QStringList{QStringLiteral("logout")});
        QVERIFY(!m_box->isShown());
    }

    void thePictures() {
        // Set before the badge is made, while init has left the picture empty: logged in, but with
        // nothing to show yet.
        GameData::fbIsLoggedIn = true;
        // Logged in, picture not loaded yet: the guest picture.
        ProfileBubble* b = badge();
        QVERIFY(b->guestPicture());
        QVERIFY(!b->socialPicture());
        // The picture is stored before the event is raised, so it is there when the badge reacts.
        // The swap is checked with no time advanced in between.
        GameData::fbProfilePic = face(Qt::red);
        f.social->raise(CustomSFXEvent::FB_PIC_LOADED);
        QVERIFY(!b->guestPicture());
        QVERIFY(b->socialPicture());
        // Not touchable, so that a tap goes through to the picture base, which does the opening.
        QVERIFY(!b->socialPicture()->touchable());
        // A tap on the social picture reaches the picture base below.
        f.tap(b->socialPicture());
        QCOMPARE(b->state(), 1u);
        f.advance(0.45);
        f.save(QStringLiteral("profile_social"));
        // Logging out while shown: the guest picture at once, which opens and closes the badge.
        f.social->raise(CustomSFXEvent::FB_LOG_OUT);
        QVERIFY(b->guestPicture());
        QVERIFY(!b->socialPicture());
        f.tap(b->guestPicture());
        QCOMPARE(b->state(), 0u);
        // The next badge starts with the social picture while logged in with a picture.
        QPointer<ProfileBubble> old(b);
        f.g.root->notificationManager()->hideProfileBubble();
        f.advance(0.35);
        f.flush();
        // The old badge has to be gone first, or badge() below could hand back the same one.
        QVERIFY(!old);
        ProfileBubble* next = badge();
        QVERIFY(next->socialPicture());
        // Cut to a circle: the corners are clear.
        const QImage round = ProfileBubble::circular(face(Qt::red));
        QCOMPARE(round.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(round.pixelColor(30, 30), QColor(Qt::red));
    }
};

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
