/*
 * Shows a message with two buttons over a dimmed stage and runs the caller's function for the
 * button tapped. A caller fills it through setInfoField(), setYesButton() and setNoButton() and
 * then calls show(), which changes neither texts nor handlers. Backdrop and panel are animated
 * separately, so show() and hide() each begin by removing the tweens of both. The origin is the
 * centre of the box, which is why positions are shifted by half a size.
 */
#include "game/ui/info/InfoScreen.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "game/core/Root.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Pictures.h"

namespace {
constexpr double Overhang = 100;
constexpr double InfoWidth = 543;
constexpr double InfoHeight = 170;
} // namespace

InfoScreen::InfoScreen(QObject* parent) : kf::Sprite(parent) {
    // The quad exceeds the stage by 100 on every side: it is 200 wider and higher, and starts 100
    // beyond the stage's top left corner.
    m_backdrop = new kf::Quad(kf::Stage::Width + 2 * Overhang, kf::Stage::Height + 2 * Overhang, Qt::black);
    m_backdrop->setPosition(-kf::Stage::Width / 2.0 - Overhang, -kf::Stage::Height / 2.0 - Overhang);
    m_backdrop->setAlpha(0);
    m_backdrop->setVisible(false);
    // It takes the taps meant for the map below and does nothing with them.
    addChild(m_backdrop);

    m_panel = new kf::Sprite;
    m_panel->setAlpha(0);
    m_panel->setVisible(false);
    addChild(m_panel);
    kf::Image* bg = Pictures::centred(PopUpParts::texture(QStringLiteral("Popup_Bg")));
    m_panel->addChild(bg);
    m_info = PopUpParts::text(InfoWidth, InfoHeight, QStringLiteral("-"), 24);
    m_info->setPosition(-InfoWidth / 2, -InfoHeight / 2);
    m_panel->addChild(m_info);
    m_yes = PopUpParts::button(QStringLiteral("PlayWithMe_btn"), {-110, 50}, QStringLiteral("PROCEED"), 18);
    m_no = PopUpParts::button(QStringLiteral("PlayWithMe_btn"), {110, 50}, QStringLiteral("CANCEL"), 18);
    m_yes->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event& e) { onButton(e, true); }, this);
    m_no->addEventListener(
        kf::Button::TRIGGERED, [this](kf::Event& e) { onButton(e, false); }, this);
    m_panel->addChild(m_yes);
    m_panel->addChild(m_no);
    setTouchable(false);
    setVisible(false);
}

// The position given is the centre of the text field, not its corner. With xPos 0 and yPos -40 the
// 543 by 170 field is put at -271.5, -125.
void InfoScreen::setInfoField(const QString& infoMsg, double xPos, double yPos, double fontSize) {
    m_info->setText(PopUpParts::keepMarks(infoMsg));
    m_info->setFontSize(fontSize);
    m_info->setPosition(xPos - InfoWidth / 2, yPos - InfoHeight / 2);
}

void InfoScreen::place(kf::Button* button, const QString& text, double x, double y) {
    button->setText(text);
    button->setPosition(x, y);
}

// An empty handler is allowed: a tap on the button then only disarms the box.
void InfoScreen::setYesButton(const QString& btnText, double xPos, double yPos, Handler onClickFunc) {
    place(m_yes, btnText, xPos, yPos);
    m_onYes = std::move(onClickFunc);
}

void InfoScreen::setNoButton(const QString& btnText, double xPos, double yPos, Handler onClickFunc) {
    place(m_no, btnText, xPos, yPos);
    m_onNo = std::move(onClickFunc);
}

// The handler is copied, not referenced, because the member is emptied before the call and may be
// assigned again while the handler runs.
void InfoScreen::onButton(kf::Event& event, bool yes) {
    event.stopPropagation();
    // Both handlers of this confirmation go with the first tap; the one tapped then runs (and may
    // set the box up again or hide it).
    const Handler handler = yes ? m_onYes : m_onNo;
    // Clearing has to come before the call. Done afterwards, it would wipe out handlers that the
    // running one had just set for a next question.
    m_onYes = nullptr;
    m_onNo = nullptr;
    if (handler)
        handler(event);
}

void InfoScreen::show() {
    kf::Juggler& juggler = kf::Juggler::main();
    m_shown = true;
    setVisible(true);
    setTouchable(true);
    // Tweens of a hide() still in progress must go first, or its completion would make the box
    // invisible after it was shown again.
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_panel);
    m_backdrop->setVisible(true);
    m_backdrop->setAlpha(0);
    juggler.tween(m_backdrop, ShowSeconds, this)->animate("alpha", 0.4);
    m_panel->setVisible(true);
    m_panel->setAlpha(0);
    // With m_panelY at 0 the panel moves from -100 to 0. Its delay equals the backdrop's fade
    // time, so it starts when the dimming is complete and arrives after 0.6 s.
    m_panel->setY(m_panelY - PanelDrop);
    juggler.tween(m_panel, ShowSeconds, this)->delay(PanelDelay)->animate("alpha", 1)->animate("y", m_panelY);
}

void InfoScreen::hide() {
    kf::Juggler& juggler = kf::Juggler::main();
    m_shown = false;
    // The backdrop takes the taps that follow until it has gone, so that none reaches the map.
    juggler.removeTweens(m_backdrop);
    juggler.removeTweens(m_panel);
    juggler.tween(m_panel, HideSeconds, this)->animate("alpha", 0)->onComplete([this] {
        m_panel->setVisible(false);
    });
    // The panel is gone after 0.2 s; the backdrop starts fading at 0.3 s and ends at 0.5 s. Only
    // then does the whole box stop taking touches.
    juggler.tween(m_backdrop, HideSeconds, this)
        ->delay(BackdropHideDelay)
        ->animate("alpha", 0)
        ->onComplete([this] {
            m_backdrop->setVisible(false);
            setTouchable(false);
            setVisible(false);
        });
}
