/*
 * Builds the settings panel, keeps its switches and cards in step with GameData, and closes it
 * through a fade. The constructor lays out the parts and wires their taps; show() reads the sound
 * flags again, as they may have changed since, and fades in. A tap on a switch flips the flag in
 * GameData, copies it to the member, redraws and then reports the change. A tap on a card settles
 * both cards and the two control flags. Once hide() has set m_hiding, taps on switches and cards
 * do nothing; the close message waits for the end of the fade.
 */
#include "game/ui/settings/SettingsPopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TouchEvent.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/ui/settings/ControlsButton.h"
#include "game/utils/Log.h"

namespace {
constexpr double SwitchY = -130;
constexpr double SwitchGap = 70;
constexpr double CardsY = -20;
constexpr double CardGap = 24;

QString flagText(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void SettingsPopUp::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::SETTINGS_POPUP, [](const QVariantMap&) { return new SettingsPopUp; });
}

SettingsPopUp::SettingsPopUp() {
    addBlackBG(200);
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &SettingsPopUp::onBackdropTouch);
    _holder->setPosition(xPos, yPos);

    auto* panel = new kf::Image(PopUpParts::texture(QStringLiteral("login_popup/Bg")));
    panel->setPosition(-panel->size().width() / 2, -panel->size().height() / 2);
    _holder->addChild(panel);

    // The panel is centred on the holder's origin, so -panel->x() is its right edge. For a panel
    // of 600 by 400, x is -300 and y is -200, which puts the button at (270, -170), near the top
    // right corner.
    m_close = PopUpParts::button(QStringLiteral("Settings/Close_btn"), {-panel->x() - 30, panel->y() + 30});
    PopUpParts::onTap(m_close, [this] { hide(); });
    _holder->addChild(m_close);

    m_sound = PopUpParts::button(QStringLiteral("Settings/Sound_btn"), {-SwitchGap, SwitchY});
    m_sound->setName(QStringLiteral("SOUND_BTN"));
    PopUpParts::onTap(m_sound, [this] { onSound(); });
    _holder->addChild(m_sound);
    m_music = PopUpParts::button(QStringLiteral("Settings/Music_btn"), {SwitchGap, SwitchY});
    m_music->setName(QStringLiteral("MUSIC_BTN"));
    PopUpParts::onTap(m_music, [this] { onMusic(); });
    _holder->addChild(m_music);

    m_single = new ControlsButton(ControlsButton::SINGLE_TAP_CONTROL);
    m_double = new ControlsButton(ControlsButton::DOUBLE_TAP_CONTROL);
    const double cardWidth = m_single->normalPicture()->size().width();
    // Cards are placed by their left edge, so the left one must also step back by its own width.
    // With a width of 200 they start at -212 and 12, which leaves a gap of 24 around the centre.
    m_single->setPosition(-CardGap / 2 - cardWidth, CardsY);
    m_double->setPosition(CardGap / 2, CardsY);
    for (ControlsButton* card : {m_single, m_double}) {
        card->addEventListener(
            ControlsButton::CHANGE, [this, card](kf::Event&) { onCardChange(card); }, this);
        _holder->addChild(card);
    }
    m_soundOn = GameData::isSFXPlaying;
    m_musicOn = GameData::isMusicPlaying;
    drawSwitches();
}

void SettingsPopUp::show() {
    GATracker::trackPageView(GATracker::VIEW_SETTINGS_SECTION);
    m_soundOn = GameData::isSFXPlaying;
    m_musicOn = GameData::isMusicPlaying;
    drawSwitches();
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main().tween(this, ShowSeconds)->animate("alpha", 1);
}

// Runs once: m_hiding is never set back, so a second touch on the backdrop during the fade neither
// reports the settings again nor sends a second close.
void SettingsPopUp::hide() {
    if (m_hiding || isDisposed())
        return;
    m_hiding = true;
    _holder->setTouchable(false);
    PopUpParts::logEvent(
        AnalyticsManager::GAME_SETTINGS,
        {{QStringLiteral("ShootingMode"),
          GameData::isTapShooting ? QStringLiteral("TapShooting") : QStringLiteral("JoyStickShooting")},
         {QStringLiteral("ShootingSide"),
          GameData::isLeftMovement ? QStringLiteral("Right") : QStringLiteral("Left")}});
    // Ends a fade-in that may still be running; otherwise two tweens would pull alpha in opposite
    // directions.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        sendClose(PopUps::SETTINGS_POPUP);
    });
}

void SettingsPopUp::dispose() {
    // Drops the tweens owned by this pop-up before the base class tears it down. The child
    // pointers are cleared last, so the accessors give null after disposal.
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    m_sound = m_music = m_close = nullptr;
    m_single = m_double = nullptr;
}

void SettingsPopUp::onBackdropTouch(kf::TouchEvent& event) {
    if (event.getTouch(_blackBG, kf::TouchPhase::Began))
        hide();
}

void SettingsPopUp::drawSwitches() {
    m_sound->setUpState(PopUpParts::texture(m_soundOn ? QStringLiteral("Settings/Sound_btn")
                                                      : QStringLiteral("Settings/Sound_btn_02")));
    m_music->setUpState(PopUpParts::texture(m_musicOn ? QStringLiteral("Settings/Music_btn")
                                                      : QStringLiteral("Settings/Music_btn_02")));
}

void SettingsPopUp::onSound() {
    if (m_hiding)
        return;
    GameData::isSFXPlaying = !GameData::isSFXPlaying;
    m_soundOn = GameData::isSFXPlaying;
    drawSwitches();
    PopUpParts::logEvent(AnalyticsManager::GAME_SETTINGS,
                         {{QStringLiteral("GameSound"), flagText(m_soundOn)}});
    GATracker::trackButtonTaps(GATracker::CAT_SETTINGS_BTN, GATracker::EVENT_BTN_TAP,
                               QStringLiteral("SOUND_BTN"), m_soundOn ? 1 : 0);
}

void SettingsPopUp::onMusic() {
    if (m_hiding)
        return;
    GameData::isMusicPlaying = !GameData::isMusicPlaying;
    m_musicOn = GameData::isMusicPlaying;
    drawSwitches();
    // The music is paused or resumed at once, while onSound() makes no such call and just leaves
    // the new flag in GameData.
    if (m_musicOn)
        SoundsManager::resumeSound();
    else
        SoundsManager::pauseSound();
    PopUpParts::logEvent(AnalyticsManager::GAME_SETTINGS,
                         {{QStringLiteral("GameMusic"), flagText(m_musicOn)}});
    GATracker::trackButtonTaps(GATracker::CAT_SETTINGS_BTN, GATracker::EVENT_BTN_TAP,
                               QStringLiteral("MUSIC_BTN"), m_musicOn ? 1 : 0);
}

// The tapped card's state decides. With the single card down, a tap that leaves it up chooses the
// double card; a tap that leaves the double card down chooses that one as well. Setting both
// states afterwards keeps exactly one card down.
void SettingsPopUp::onCardChange(ControlsButton* tapped) {
    if (m_hiding)
        return;
    // A card now pressed chooses its scheme; the chosen card tapped again chooses the other one.
    ControlsButton* chosen = tapped->currentState() == ControlsButton::DOWN_STATE
                                 ? tapped
                                 : (tapped == m_single ? m_double : m_single);
    ControlsButton* other = chosen == m_single ? m_double : m_single;
    chosen->setCurrentState(ControlsButton::DOWN_STATE);
    other->setCurrentState(ControlsButton::UP_STATE);
    GameData::isTapShooting = chosen == m_single;
    // The movement side is read from the chosen card, so changing the scheme can also change the
    // side.
    GameData::isLeftMovement = chosen->currentNavType() == ControlsButton::LEFT_NAV;
    log(this, "IsTapShooting", GameData::isTapShooting, "Left Nav", GameData::isLeftMovement);
}
