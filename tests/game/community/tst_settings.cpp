// The settings pop-up: the control cards and their sides as a table of taps, the sound and music
// switches acting at once, the analytics, closing, and the settings kept across a restart.

#include "CommunityFixture.h"

#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/runtime/Application.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/ToggleSwitch.h"
#include "game/data/GameSound.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/settings/ControlsButton.h"
#include "game/ui/settings/SettingsPopUp.h"

// Checks the settings pop-up through taps on its two control cards, their side switches and the
// sound and music buttons. The state under test is four static GameData flags: the pop-up reads
// them on opening and changes them at once on a tap, while the shooting mode and side reach the
// analytics on closing. init sets the flags to true after the fixture starts, and cases that need
// other values set them before calling open(). The last case suspends the application and restarts
// the fixture to show that the flags come back from the local store.
class TestSettings : public QObject {
    Q_OBJECT
    CommunityFixture f;

    // The half second lets the panel arrive, so the returned pop-up can be tapped at once. It is
    // null if the manager holds no SettingsPopUp.
    SettingsPopUp* open() {
        PopUpManager::initPopUp(PopUps::SETTINGS_POPUP);
        PopUpManager::showPopUp(PopUps::SETTINGS_POPUP);
        f.advance(0.5);
        return qobject_cast<SettingsPopUp*>(PopUpManager::popUp(PopUps::SETTINGS_POPUP));
    }
    // A card has more than one picture and shows the pressed one only while it is chosen, so the
    // tap goes to whichever is visible now.
    void tapCard(ControlsButton* card) { f.tap(card->visiblePicture()); }
    // The short wait lets the switch finish moving before the next tap or check.
    void tapSwitch(ControlsButton* card) {
        f.tap(card->sideSwitch());
        f.advance(0.2);
    }
    static QString side(const ControlsButton* card) {
        return card->currentNavType() == ControlsButton::LEFT_NAV ? QStringLiteral("L") : QStringLiteral("R");
    }
    // Gives "?" when both cards are down or neither is. No row expects that, so a broken either-or
    // choice fails the comparison.
    static QString pressed(const SettingsPopUp* popup) {
        const bool single = popup->singleCard()->currentState() == ControlsButton::DOWN_STATE;
        const bool dbl = popup->doubleCard()->currentState() == ControlsButton::DOWN_STATE;
        return single && !dbl ? QStringLiteral("single")
                              : (dbl && !single ? QStringLiteral("double") : QStringLiteral("?"));
    }
    static bool isMusicPaused() { return SoundsManager::soundManager()->isPaused(GameSound::CURRENT_MUSIC); }

private slots:
    void initTestCase() { QVERIFY(f.initOnce()); }
    void init() {
        f.start();
        // Set after f.start(), which loads these flags from the store and would otherwise
        // overwrite them.
        GameData::isTapShooting = true;
        GameData::isLeftMovement = true;
        GameData::isMusicPlaying = true;
        GameData::isSFXPlaying = true;
    }
    void cleanup() { f.stop(); }

    // Taps in order: "single" / "double" on a card picture, "singleSwitch" / "doubleSwitch" on a
    // card's side switch; the flags at the start, and what stands after the taps and after closing.
    void cardsAndSides_data() {
        QTest::addColumn<bool>("tapAtStart");
        QTest::addColumn<bool>("leftAtStart");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("tapShooting");
        QTest::addColumn<bool>("leftMovement");
        QTest::addColumn<QString>("sides"); // single's side, then double's
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("shootingSide");
        const QStringList none;
        // The shooting side is the opposite of the movement side: movement on the left reports
        // "Right".
        QTest::newRow("the stored defaults") << true << true << none << "single" << true << true << "LL"
                                             << "TapShooting"
                                             << "Right";
        // The single card is down at the start, so tapping it presses the double one. Tap shooting
        // turns false and the mode becomes "JoyStickShooting".
        QTest::newRow("the pressed card tapped chooses the other")
            << true << true << QStringList{"single"} << "double" << false << true << "LL"
            << "JoyStickShooting"
            << "Right";
        // The double card is chosen and switched to the right, which makes left movement false.
        // Going back to the single card brings its own left side into force, so the flag is true
        // again while the sides read "LR".
        QTest::newRow("each card keeps its own side")
            << true << true << QStringList{"double", "doubleSwitch", "single"} << "single" << true << true
            << "LR"
            << "TapShooting"
            << "Right";
        // The same steps without the return: the double card stays chosen, its right side sets
        // left movement to false, and shooting is reported on the left.
        QTest::newRow("the chosen card's side applies")
            << true << true << QStringList{"double", "doubleSwitch"} << "double" << false << false << "LR"
            << "JoyStickShooting"
            << "Left";
        // The single card is chosen, so the double card's switch is disabled and the tap changes
        // neither side nor flag.
        QTest::newRow("the other card's switch does not move")
            << true << true << QStringList{"doubleSwitch"} << "single" << true << true << "LL"
            << "TapShooting"
            << "Right";
        QTest::newRow("movement to the right")
            << true << true << QStringList{"singleSwitch"} << "single" << true << false << "RL"
            << "TapShooting"
            << "Left";
        // One flag holds the side for both cards, so a stored right side starts them as "RR".
        QTest::newRow("stored double joystick on the right")
            << false << false << none << "double" << false << false << "RR"
            << "JoyStickShooting"
            << "Left";
        // Starts on double, then goes single, double, single. Each tap meets the card that is not
        // pressed and so chooses the one tapped.
        QTest::newRow("back and forth") << false << false << QStringList{"single", "double", "single"}
                                        << "single" << true << false << "RR"
                                        << "TapShooting"
                                        << "Left";
    }
    void cardsAndSides() {
        QFETCH(bool, tapAtStart);
        QFETCH(bool, leftAtStart);
        QFETCH(QStringList, taps);
        // The flags have to be set before open(), because the cards take their state and side from
        // them when they are made.
        GameData::isTapShooting = tapAtStart;
        GameData::isLeftMovement = leftAtStart;
        SettingsPopUp* popup = open();
        QVERIFY(popup);
        // Making the cards changes no flag.
        QCOMPARE(GameData::isTapShooting, tapAtStart);
        QCOMPARE(GameData::isLeftMovement, leftAtStart);
        // The start of the word picks the card and the ending picks the target: "doubleSwitch"
        // taps the double card's switch, "double" its picture.
        for (const QString& t : taps) {
            ControlsButton* card =
                t.startsWith(QLatin1String("single")) ? popup->singleCard() : popup->doubleCard();
            if (t.endsWith(QLatin1String("Switch")))
                tapSwitch(card);
            else
                tapCard(card);
        }
        QFETCH(QString, chosen);
        QFETCH(bool, tapShooting);
        QFETCH(bool, leftMovement);
        QFETCH(QString, sides);
        // Checked while the pop-up is still open, which shows that the flags follow the taps and
        // do not wait for closing.
        QCOMPARE(pressed(popup), chosen);
        QCOMPARE(GameData::isTapShooting, tapShooting);
        QCOMPARE(GameData::isLeftMovement, leftMovement);
        QCOMPARE(side(popup->singleCard()) + side(popup->doubleCard()), sides);
        // Only the chosen card's switch moves; each switch shows its card's side.
        for (ControlsButton* card : {popup->singleCard(), popup->doubleCard()}) {
            QCOMPARE(card->sideSwitch()->isEnabled(), card->currentState() == ControlsButton::DOWN_STATE);
            QCOMPARE(card->sideSwitch()->isSelected(), card->currentNavType() == ControlsButton::RIGHT_NAV);
            QCOMPARE(card->pressedPicture()->visible(), card->currentState() == ControlsButton::DOWN_STATE);
            // The navigation icon stands at the card's end of its side, the shooting icon at the other.
            const bool navLeft = card->navigationIcon()->x() < card->shootingIcon()->x();
            QCOMPARE(navLeft, card->currentNavType() == ControlsButton::LEFT_NAV);
        }
        f.tap(popup->closeButton());
        f.advance(0.3);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::SETTINGS_POPUP));
        QFETCH(QString, mode);
        QFETCH(QString, shootingSide);
        // One value is expected however many taps came before: the three of "back and forth" still
        // report a single mode, sent when the pop-up closes.
        QCOMPARE(f.analytics->values(AnalyticsManager::GAME_SETTINGS, QStringLiteral("ShootingMode")),
                 QStringList{mode});
        QCOMPARE(f.analytics->values(AnalyticsManager::GAME_SETTINGS, QStringLiteral("ShootingSide")),
                 QStringList{shootingSide});
        QVERIFY(f.g.analyticsReports().contains(QStringLiteral("page viewSettingsSection")));
    }

    void soundAndMusicActAtOnce() {
        // Gives the music time to start, so that the check for playing means something.
        f.advance(0.2);
        QVERIFY(SoundsManager::soundManager()->isPlaying(GameSound::CURRENT_MUSIC));
        SettingsPopUp* popup = open();
        // Selected stands for off: with both flags true neither button is selected.
        QVERIFY(!popup->musicSelected());
        QVERIFY(!popup->soundSelected());
        f.save(QStringLiteral("settings"));

        f.tap(popup->musicButton());
        QVERIFY(!GameData::isMusicPlaying);
        QVERIFY(popup->musicSelected());
        // Switching off pauses the music, so switching on again has something to resume.
        QVERIFY(isMusicPaused());
        f.tap(popup->musicButton());
        QVERIFY(GameData::isMusicPlaying);
        QVERIFY(!isMusicPaused());
        QVERIFY(SoundsManager::soundManager()->isPlaying(GameSound::CURRENT_MUSIC));

        f.tap(popup->soundButton());
        QVERIFY(!GameData::isSFXPlaying);
        QVERIFY(popup->soundSelected());
        // The voices are counted after the sound is off and just before another effect is asked
        // for; an unchanged count shows that playFx started none.
        const int voices = SoundsManager::soundManager()->voiceCount(GameSound::SFX_BUTTON_CLICK);
        SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
        QCOMPARE(SoundsManager::soundManager()->voiceCount(GameSound::SFX_BUTTON_CLICK), voices);
        // The third tap on music leaves it off for the picture and makes the reported values
        // false, true, false.
        f.tap(popup->musicButton());
        f.save(QStringLiteral("settings_off"));

        QCOMPARE(f.analytics->values(AnalyticsManager::GAME_SETTINGS, QStringLiteral("GameMusic")),
                 (QStringList{"false", "true", "false"}));
        QCOMPARE(f.analytics->values(AnalyticsManager::GAME_SETTINGS, QStringLiteral("GameSound")),
                 QStringList{"false"});
        const QStringList reports = f.g.analyticsReports();
        // Every tap is reported, not only the last state: three on music, one on sound.
        QCOMPARE(reports.count(QStringLiteral("catSettingsBtn eventBtnTap MUSIC_BTN")), 3);
        QCOMPARE(reports.count(QStringLiteral("catSettingsBtn eventBtnTap SOUND_BTN")), 1);
    }

    void backdropClosesAndThePanelDoesNot() {
        SettingsPopUp* popup = open();
        f.tapAt({640, 360});
        // Time passes before the check, so a close begun by the tap on the panel would have shown.
        f.advance(0.3);
        QVERIFY(!popup->isHiding());
        // A touch that begins on the backdrop closes it, wherever it ends.
        f.drag({20, 20}, {640, 360});
        QVERIFY(popup->isHiding());
        f.advance(0.3);
        f.flush();
        QVERIFY(!PopUpManager::popUp(PopUps::SETTINGS_POPUP));
        // Closing by the backdrop reports the settings just as the close button does, and once.
        QCOMPARE(f.analytics->values(AnalyticsManager::GAME_SETTINGS, QStringLiteral("ShootingMode")).size(),
                 1);
    }

    void reopeningShowsTheValuesSetBefore() {
        SettingsPopUp* popup = open();
        // The single card is pressed at first, so tapping it chooses the double one. That order is
        // needed: the double card's switch moves only once its card is chosen.
        tapCard(popup->singleCard());
        tapSwitch(popup->doubleCard());
        f.tap(popup->soundButton());
        f.tap(popup->closeButton());
        f.advance(0.3);
        f.flush();
        popup = open();
        QCOMPARE(pressed(popup), QStringLiteral("double"));
        // Before closing the sides were left and right. Only the chosen card's side is kept, in
        // the one movement flag, so the new pop-up starts both cards on the right.
        QCOMPARE(side(popup->singleCard()) + side(popup->doubleCard()), QStringLiteral("RR"));
        QVERIFY(popup->soundSelected());
        QVERIFY(!popup->musicSelected());
    }

    void settingsSurviveARestart() {
        SettingsPopUp* popup = open();
        // These four taps turn all four flags false: the first picks the double joystick, the
        // second moves its side to the right, the others switch music and sound off.
        tapCard(popup->singleCard());
        tapSwitch(popup->doubleCard());
        f.tap(popup->musicButton());
        f.tap(popup->soundButton());
        // The application goes to sleep: the local store is written.
        kf::Application::instance()->applyApplicationState(Qt::ApplicationSuspended);
        kf::Application::instance()->applyApplicationState(Qt::ApplicationActive);
        f.stop();
        // Set to the opposite of what was stored, so the false values found after the start can
        // only have been loaded.
        GameData::isTapShooting = GameData::isLeftMovement = GameData::isMusicPlaying =
            GameData::isSFXPlaying = true;
        f.start();
        QVERIFY(!GameData::isTapShooting);
        QVERIFY(!GameData::isLeftMovement);
        QVERIFY(!GameData::isMusicPlaying);
        QVERIFY(!GameData::isSFXPlaying);
        // The same wait is enough for the music to start in soundAndMusicActAtOnce, so silence
        // here means that the stored flag was obeyed.
        f.advance(0.2);
        QVERIFY(!SoundsManager::soundManager()->isPlaying(GameSound::CURRENT_MUSIC));
        popup = open();
        QCOMPARE(pressed(popup), QStringLiteral("double"));
        QCOMPARE(side(popup->doubleCard()), QStringLiteral("R"));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
