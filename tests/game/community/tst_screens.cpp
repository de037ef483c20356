// Pictures of the community screens over the real menu map, as a player sees them, with what can
// be asserted of their places: the options fan at the start, the profile badge open, the settings,
// the share screen, the feedback and rate pop-ups, the logout's confirmation and the credits.

#include "tests/game/MenuMapFixture.h"

#include "engine/display/TextField.h"
#include "game/data/PopUps.h"
#include "game/ui/credits/CreditsScreen.h"
#include "game/ui/info/InfoScreen.h"
#include "game/ui/options/GameOptions.h"
#include "game/ui/profile/ProfileBox.h"
#include "game/ui/profile/ProfileBubble.h"

#include <QtTest>

class TestScreens : public QObject {
    Q_OBJECT
    MenuMapFixture f;

    GameOptions* options() const { return qobject_cast<GameOptions*>(f.layer()->gameOptions()); }
    ProfileBubble* badge() const {
        return qobject_cast<ProfileBubble*>(f.root->notificationManager()->profileBadge());
    }
    // The name "options" is saved as community/map_options.png.
    void shot(const QString& name) {
        f.save(QStringLiteral("community/map_") + name + QStringLiteral(".png"));
    }
    // Takes the bounds in stage coordinates and wants the whole rectangle inside 1280 by 720, so
    // an object partly over the edge fails.
    static bool onScreen(const kf::DisplayObject* object) {
        return QRectF(0, 0, 1280, 720).contains(object->bounds(nullptr));
    }

private slots:
    void initTestCase() { f.start(this, {}); }
    void init() { f.freshMenu(); }

    void theFanAtTheStart() {
        GameOptions* o = options();
        QVERIFY(o);
        f.tap(o->optionButton());
        f.run(0.7);
        QVERIFY(o->isFanOpen());
        for (const kf::DisplayObject* b : {o->optionButton(), o->settingsButton(), o->leaderboardButton(),
                                           o->creditsButton(), o->shareButton(), o->inviteButton()})
            QVERIFY2(onScreen(b), qPrintable(b->name()));
        shot(QStringLiteral("options"));
        f.tap(o->settingsButton());
        f.run(0.5);
        QVERIFY(PopUpManager::popUp(PopUps::SETTINGS_POPUP));
        shot(QStringLiteral("settings"));
        // With the settings open, a tap on the option button takes them away; the share button is
        // tapped only once they are gone.
        f.tap(o->optionButton());
        f.run(0.7);
        QVERIFY(!PopUpManager::popUp(PopUps::SETTINGS_POPUP));
        f.tap(o->shareButton());
        f.run(0.4);
        shot(QStringLiteral("share"));
    }

    void theBadgeOpen() {
        ProfileBubble* b = badge();
        QVERIFY(b);
        f.tap(b->pictureBase());
        f.run(0.5);
        QVERIFY(onScreen(b->panel()));
        QVERIFY(onScreen(b->nameStrip()));
        shot(QStringLiteral("profile"));
        // The login is pretended by setting the flag. The badge is then tapped twice, closed and
        // opened again, so that its panel opens with the flag already set.
        GameData::fbIsLoggedIn = true;
        f.tap(b->pictureBase());
        f.run(0.5);
        f.tap(b->pictureBase());
        f.run(0.5);
        f.tap(b->panel()->socialButton());
        f.run(0.7);
        auto* box = qobject_cast<InfoScreen*>(f.map()->infoScreen());
        QVERIFY(box && box->isShown());
        shot(QStringLiteral("logout"));
        // Answering no leaves the login alone; the flag is then put back by hand because it is
        // static and later cases would see it.
        f.tap(box->noButton());
        GameData::fbIsLoggedIn = false;
    }

    void theFeedbackAndRatePopUps() {
        f.tapButton(QStringLiteral("feedbackBtn"));
        f.run(0.5);
        QVERIFY(PopUpManager::popUp(PopUps::FEEDBACK_POPUP));
        shot(QStringLiteral("feedback"));
        // Removed directly, so that it does not cover the rate pop-up in the next picture.
        PopUpManager::destroyPopUp(PopUps::FEEDBACK_POPUP);
        f.map()->showRatePopUp();
        f.run(0.7);
        QVERIFY(PopUpManager::popUp(PopUps::RATE_APP_POPUP));
        shot(QStringLiteral("rate"));
    }

    void theCredits() {
        GameOptions* o = options();
        f.tap(o->optionButton());
        f.run(0.7);
        f.tap(o->creditsButton());
        f.run(0.5);
        auto* screen = qobject_cast<CreditsScreen*>(PopUpManager::popUp(PopUps::CREDITS_SCREEN));
        QVERIFY(screen);
        // Loading needs real time, so this waits for the loading bar to go. Only then does
        // f.run(4) move the credits on for the picture.
        QVERIFY(QTest::qWaitFor([screen] { return !screen->loadingBar(); }, 10000));
        f.run(4);
        shot(QStringLiteral("credits"));
        // A tap on the credits ends them, and the menu's interface must be showing again.
        f.tapAt({640, 600});
        f.run(0.5);
        QVERIFY(!f.ui()->isHidden());
        shot(QStringLiteral("after_credits"));
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
