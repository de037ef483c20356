// The options fan on the menu map's buttons layer: the spots of each section, the fan's states, a
// hide that comes while a move waits, the buttons' pop-ups and reports, the invite's branches on
// the map and in the share screen, and the share screen's buttons and backdrop.

#include "CommunityFixture.h"

#include "engine/anim/Timeline.h"
#include "engine/display/Button.h"
#include "engine/runtime/LinkOpener.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/options/SocialScreen.h"
#include "game/ui/settings/SettingsPopUp.h"

using Spot = QPointF;

// Exercises the options fan, the share and invite buttons beside it and the share screen, by taps
// and by direct calls to setPositionTo(), show() and hide(). Each step is followed by a stretch of
// juggler time chosen to land before, during or after an animation, so the durations are part of
// what is tested. Results are read from the buttons' places and visibility, from the pop-up
// manager, and from the recorded social calls, links and two kinds of analytics. The game is
// started anew for each test and data row, with the player logged out.
class TestGameOptions : public QObject {
    Q_OBJECT
    CommunityFixture f;

    // Looked up on each call, so that no pointer is carried over from one started game to the
    // next.
    GameOptions* o() const { return f.options(); }
    // The place in the buttons layer's coordinates, not on the stage: the map is larger than the
    // screen, hence values such as 2100.
    static Spot at(const kf::DisplayObject* b) { return {b->x(), b->y()}; }
    // Holds just for a button at rest. During an animation neither shown() nor gone() is true, so
    // "not shown" must not be read as "gone".
    static bool shown(const kf::DisplayObject* b) {
        return b->visible() && b->alpha() == 1.0 && b->scaleX() == 1.0;
    }
    static bool gone(const kf::DisplayObject* b) { return !b->visible() && b->alpha() == 0.0; }
    bool fanShown() const {
        return shown(o()->settingsButton()) && shown(o()->leaderboardButton()) && shown(o()->creditsButton());
    }
    bool fanGone() const {
        return gone(o()->settingsButton()) && gone(o()->leaderboardButton()) && gone(o()->creditsButton());
    }
    void openFan() {
        f.tap(o()->optionButton());
        // A little more than the fan's 0.6 s, so that the opening has finished.
        f.advance(0.65);
        QVERIFY(o()->isFanOpen());
    }
    QStringList taps() const {
        QStringList out;
        // Page views are left out, so that the counts and searches below deal with taps alone.
        for (const QString& r : f.g.analyticsReports())
            if (!r.startsWith(QLatin1String("page ")))
                out << r;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(f.initOnce());
        // Links are recorded for the whole program, which lets theShareScreen() compare the
        // address asked for. The record outlives a test, so init() clears it.
        kf::LinkOpener::setRecording(true);
    }
    void init() {
        f.start();
        kf::LinkOpener::clearRecorded();
    }
    void cleanup() {
        f.stopServer();
        f.stop();
    }

    void theMenuPlacesThemAtOnce() {
        QVERIFY(o());
        QCOMPARE(at(o()->optionButton()), Spot(1206, 2100));
        QCOMPARE(at(o()->shareButton()), Spot(75, 2100));
        QCOMPARE(at(o()->inviteButton()), Spot(180, 2105));
        // The three fan buttons keep fixed offsets from the option button. For settings that gives
        // 1206 - 96 = 1110 and 2100 + 14.6 = 2114.6.
        QCOMPARE(at(o()->settingsButton()), Spot(1206 - 96, 2100 + 14.6));
        QCOMPARE(at(o()->leaderboardButton()), Spot(1206 - 65.1, 2100 - 62.4));
        QCOMPARE(at(o()->creditsButton()), Spot(1206 + 25.15, 2100 - 96.55));
        QVERIFY(shown(o()->optionButton()) && shown(o()->shareButton()) && shown(o()->inviteButton()));
        QVERIFY(fanGone());
        // Centred on their places, added after the option button in this order.
        const kf::Button* option = o()->optionButton();
        // With the pivot in the middle, a button's x and y name its centre, and it scales about
        // that point.
        QCOMPARE(option->pivotX(), option->width() / 2);
        kf::DisplayObject* layer = option->parent();
        int last = layer->getChildIndex(option);
        for (const kf::Button* b : {o()->settingsButton(), o()->leaderboardButton(), o()->creditsButton(),
                                    o()->shareButton(), o()->inviteButton()}) {
            // Adjacent indexes prove both the order and that nothing else lies between the
            // buttons; later children are drawn in front.
            QCOMPARE(layer->getChildIndex(b), last + 1);
            last = layer->getChildIndex(b);
        }
        openFan();
        f.save(QStringLiteral("options_fan"));
    }

    void eachSectionsSpots_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<Spot>("option");
        QTest::addColumn<Spot>("share");
        QTest::addColumn<Spot>("invite");
        QTest::newRow("garage") << UIStates::GARAGE_SECTION_STATE << Spot(2480, 2103) << Spot(1340, 2104.5)
                                << Spot(1465, 2105);
        QTest::newRow("lobby: the share button stays")
            << UIStates::LOBBY_SECTION_STATE << Spot(1020, 640) << Spot(75, 2100) << Spot(264, 660);
        QTest::newRow("menu") << UIStates::MENU_SECTION_STATE << Spot(1206, 2100) << Spot(75, 2100)
                              << Spot(180, 2105);
        // A name that is no section keeps the menu's spots, yet the move still becomes pending and
        // the buttons still pop out and in again.
        QTest::newRow("another name moves nothing")
            << UIStates::GAME_STATE << Spot(1206, 2100) << Spot(75, 2100) << Spot(180, 2105);
    }
    void eachSectionsSpots() {
        QFETCH(QString, section);
        QFETCH(Spot, option);
        QFETCH(Spot, share);
        QFETCH(Spot, invite);
        // Starts with an open fan, so that the move also has to close it.
        openFan();
        o()->setPositionTo(section);
        QVERIFY(o()->isPlacementPending());
        // The fan closes and the three pop out where they stood.
        f.advance(0.15);
        // At 0.15 s the buttons are still on their old spots; at 0.35 s they must be on the new
        // ones. The change of place thus falls while they are out of sight.
        QCOMPARE(at(o()->optionButton()), Spot(1206, 2100));
        QVERIFY(!o()->isFanOpen());
        f.advance(0.2);
        QVERIFY(!o()->isPlacementPending());
        QCOMPARE(at(o()->optionButton()), option);
        QCOMPARE(at(o()->shareButton()), share);
        QCOMPARE(at(o()->inviteButton()), invite);
        // The fan's buttons move along with the option button even though their closing may still
        // be running. In the garage the credits button lands at 2505.15, 2006.45.
        QCOMPARE(at(o()->creditsButton()), option + Spot(25.15, -96.55));
        f.advance(0.35);
        QVERIFY(shown(o()->optionButton()) && shown(o()->shareButton()) && shown(o()->inviteButton()));
        // Now 1.1 s after the call, well beyond the 0.6 s that the fan lasts.
        f.advance(0.4);
        QVERIFY(fanGone());
    }

    void aHideWhileAMoveWaitsCancelsIt() {
        o()->setPositionTo(UIStates::GARAGE_SECTION_STATE);
        // Early enough that the move is still waiting, since a move is not yet made at 0.15 s.
        f.advance(0.1);
        o()->hide();
        QVERIFY(!o()->isPlacementPending());
        // Runs far past the moment at which the move would have happened. Were it still waiting,
        // the buttons would turn up on the garage spots.
        f.advance(1);
        QCOMPARE(at(o()->optionButton()), Spot(1206, 2100));
        QVERIFY(gone(o()->optionButton()) && gone(o()->shareButton()) && gone(o()->inviteButton()));
        // The next move places and shows them.
        o()->setPositionTo(UIStates::GARAGE_SECTION_STATE);
        f.advance(0.7);
        QCOMPARE(at(o()->optionButton()), Spot(2480, 2103));
        QVERIFY(shown(o()->optionButton()));
    }

    // The fan's states: closed, opening, open, closing; what the option button and hide() do in each.
    void theFansStates() {
        kf::Timeline* fan = o()->fan();
        // The start of the timeline stands for the closed fan.
        QVERIFY(fan->atStart());
        QCOMPARE(fan->duration(), 0.6);
        // Opening: not open yet; a tap restarts the opening from its start.
        f.tap(o()->optionButton());
        f.advance(0.3);
        QVERIFY(!o()->isFanOpen());
        QVERIFY(o()->creditsButton()->visible());
        f.tap(o()->optionButton());
        // The fan had reached about 0.3 s; the second tap puts it back near zero instead of
        // closing it.
        QVERIFY(fan->position() < 0.1);
        f.advance(0.3);
        // This is 0.6 s after the first tap but 0.3 s after the second. Without the restart the
        // fan would be open by now.
        QVERIFY(!o()->isFanOpen());
        // Brings the time since the restart to 0.65 s, past the full duration.
        f.advance(0.35);
        QVERIFY(o()->isFanOpen());
        QVERIFY(fanShown());
        // Open: the settings and leaderboard pop-ups go with the fan when the option button closes it.
        PopUpManager::initPopUp(PopUps::SETTINGS_POPUP);
        PopUpManager::showPopUp(PopUps::SETTINGS_POPUP);
        f.tap(o()->optionButton());
        QVERIFY(!PopUpManager::popUp(PopUps::SETTINGS_POPUP));
        // The fan stops counting as open at the tap, while its buttons still need their time to
        // disappear.
        QVERIFY(!o()->isFanOpen());
        f.advance(0.65);
        QVERIFY(fan->atStart());
        QVERIFY(fanGone());
        // hide() closes an open fan, and one still opening, with the three.
        for (double opening : {0.65, 0.25}) {
            f.tap(o()->optionButton());
            f.advance(opening);
            o()->hide();
            f.advance(0.7);
            QVERIFY2(fanGone(), qPrintable(QString::number(opening)));
            QVERIFY(gone(o()->optionButton()) && gone(o()->shareButton()) && gone(o()->inviteButton()));
            // Brings the option button back and lets it settle, so that the next turn can tap it.
            // The fan itself stays closed.
            o()->show();
            f.advance(0.35);
        }
        // Two taps while opening, one to close and one in each of the two turns of the loop make
        // five. The report is the same whether the tap opens, restarts or closes the fan.
        QCOMPARE(taps().count(QStringLiteral("catOptionsBtn eventBtnTap OPTIONS_BTN")), 5);
    }

    void theFansButtons() {
        openFan();
        f.tap(o()->settingsButton());
        QVERIFY(qobject_cast<SettingsPopUp*>(PopUpManager::popUp(PopUps::SETTINGS_POPUP)));
        PopUpManager::destroyPopUp(PopUps::SETTINGS_POPUP);
        // Without the UDP channel the leaderboard does not open.
        f.tap(o()->leaderboardButton());
        // No server is started in this test, so a bubble appears in place of the leaderboard.
        QVERIFY(!PopUpManager::popUp(PopUps::LEADERBOARD));
        QVERIFY(f.bubble(BubbleNotifications::CONNECTION_ERROR,
                         QStringLiteral("Please connect to the server !!")));
        f.tap(o()->creditsButton());
        QVERIFY(PopUpManager::popUp(PopUps::CREDITS_SCREEN));
        QVERIFY(f.ui()->isHidden());
        QVERIFY(!f.map()->buttonsLayer()->touchable());
        PopUpManager::destroyPopUp(PopUps::CREDITS_SCREEN);
        // The map's return is checked after a short wait, though the pop-up was destroyed without
        // fading out.
        f.advance(0.3);
        QVERIFY(!f.ui()->isHidden());
        f.tap(o()->shareButton());
        QVERIFY(qobject_cast<SocialScreen*>(PopUpManager::popUp(PopUps::SOCIAL_SCREEN)));
        const QStringList t = taps();
        for (const char* label : {"SETTINGS_BTN", "LB_BTN", "CREDITS_BTN"})
            QVERIFY2(t.contains(QStringLiteral("catOptionsBtn eventBtnTap ") + QLatin1String(label)), label);
        QVERIFY(t.contains(QStringLiteral("catShareBtn eventBtnTap SHARE_BTN")));
        // The leaderboard is reported although it did not open, as the report follows the tap and
        // not its result. The list is compared whole, so the share button must add no name of its
        // own.
        QCOMPARE(f.analytics->values(AnalyticsManager::OPTIONS_BUTTON, QStringLiteral("ButtonName")),
                 (QStringList{"ShowSettings", "ShowLeaderboard", "ShowCredits"}));
    }

    // Logged in or not, on the map or in the share screen: what the invite does and reports.
    void theInvitesBranches_data() {
        // The login state decides the call, the place decides the name: "_Out" for the map's
        // button, "_In" for the one in the share screen.
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("inShareScreen");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("map, logged in") << true << false << "invite"
                                        << "FacebookInvite_Out";
        QTest::newRow("map, not logged in") << false << false << "login"
                                            << "FacebookInvite_Out";
        QTest::newRow("share screen, logged in") << true << true << "invite"
                                                 << "FacebookInvite_In";
        QTest::newRow("share screen, not logged in") << false << true << "login"
                                                     << "FacebookInvite_In";
    }
    void theInvitesBranches() {
        QFETCH(bool, loggedIn);
        QFETCH(bool, inShareScreen);
        QFETCH(QString, call);
        QFETCH(QString, buttonName);
        // Set after init(), because starting the game resets the flag to false.
        GameData::fbIsLoggedIn = loggedIn;
        if (inShareScreen) {
            f.tap(o()->shareButton());
            // The share screen gets time to appear before its button is tapped.
            f.advance(0.35);
            auto* screen = qobject_cast<SocialScreen*>(PopUpManager::popUp(PopUps::SOCIAL_SCREEN));
            f.tap(screen->inviteButton());
        } else {
            f.tap(o()->inviteButton());
        }
        // Exactly one call: a player who is not logged in is asked to log in, and no invite
        // follows by itself.
        QCOMPARE(f.social->calls, QStringList{call});
        QCOMPARE(f.analytics->values(AnalyticsManager::OPTIONS_BUTTON, QStringLiteral("ButtonName")),
                 QStringList{buttonName});
        // This tap report is sent just for a logged-in player, while the backend event above comes
        // in both cases.
        QCOMPARE(taps().count(QStringLiteral("catLobbySection eventBtnTap FB_INVITE_BTN")), loggedIn ? 1 : 0);
    }

    void theShareScreen() {
        f.tap(o()->shareButton());
        f.advance(0.35);
        auto* screen = qobject_cast<SocialScreen*>(PopUpManager::popUp(PopUps::SOCIAL_SCREEN));
        QVERIFY(screen);
        // A row across the stage's centre.
        const QList<QPair<kf::Button*, double>> row = {{screen->tweetButton(), -290},
                                                       {screen->genericShareButton(), -150},
                                                       {screen->shareDialogButton(), 0},
                                                       {screen->inviteButton(), 150},
                                                       {screen->moreGamesButton(), 290}};
        for (const auto& [button, dx] : row)
            QCOMPARE(button->bounds(nullptr).center(), QPointF(640 + dx, 360));
        f.save(QStringLiteral("share_screen"));
        for (const auto& [button, dx] : row)
            f.tap(button);
        f.advance(0.5);
        // The same screen is still there after five taps: using a button does not close it.
        QCOMPARE(PopUpManager::popUp(PopUps::SOCIAL_SCREEN), screen);
        // Four calls for five buttons, because the last button opens a link instead. The invite
        // shows up as "login", since the player is logged out.
        QCOMPARE(f.social->calls,
                 (QStringList{"tweet:My game's tweet !!", "genericShare", "shareDialog", "login"}));
        QCOMPARE(kf::LinkOpener::recorded(),
                 QList<QUrl>{
                     QUrl(QStringLiteral("https://play.google.com/store/apps/developer?id=Korvel+Works"))});
        // One name for each tap, in the order of the row, including the button that makes no
        // social call.
        QCOMPARE(
            f.analytics->values(AnalyticsManager::OPTIONS_BUTTON, QStringLiteral("ButtonName")),
            (QStringList{"TwitterShare", "GenericShare", "FacebookShare", "FacebookInvite_In", "MoreGames"}));
        const QStringList t = taps();
        QVERIFY(t.contains(QStringLiteral("catShareBtn eventBtnTap TWITTER_SHARE_BTN")));
        QVERIFY(t.contains(QStringLiteral("catShareBtn eventBtnTap FB_SHARE_BTN")));
        // Only a touch that ends on the backdrop closes it.
        f.tapAt({640, 100});
        f.advance(0.25);
        // The closed screen is freed by a deferred delete, which the flush carries out before the
        // check.
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::SOCIAL_SCREEN));
    }
};

QTEST_MAIN(TestGameOptions)
#include "tst_gameoptions.moc"
