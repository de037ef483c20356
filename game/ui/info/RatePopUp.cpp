/*
 * Asks for a store review and records the game as rated if a page could be opened. The same
 * instance is shown again and again, so show() resets the panel and the backdrop to their starting
 * state. Two flags guard the input: touchability stays off until the panel has arrived, and
 * m_shown lets only the first answer through. Every answer ends in hide(), which clears both.
 */
#include "game/ui/info/RatePopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/runtime/LinkOpener.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Log.h"
#include "game/utils/Pictures.h"

void RatePopUp::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::RATE_APP_POPUP, [](const QVariantMap&) { return new RatePopUp; });
}

RatePopUp::RatePopUp() {
    addBlackBG(200);
    _blackBG->addEventListener(kf::TouchEvent::TOUCH, this, &RatePopUp::onBackdropTouch);
    _holder->setPosition(xPos, yPos);
    m_panel = new kf::Sprite;
    _holder->addChild(m_panel);
    m_panel->addChild(Pictures::centred(PopUpParts::texture(QStringLiteral("Popup_Bg"))));
    kf::TextField* text =
        PopUpParts::text(540, 110, QStringLiteral("Would you mind taking a moment to review our app ?"), 24);
    // The text box is centred on -4, -40: half of its 540 by 110 size is subtracted, giving -274,
    // -95.
    text->setPosition(-4 - 270, -40 - 55);
    m_panel->addChild(text);
    m_notNow =
        PopUpParts::button(QStringLiteral("PlayWithMe_btn"), {-140, 55}, QStringLiteral("NOT NOW !!"), 20);
    m_review = PopUpParts::button(QStringLiteral("PlayWithMe_btn"), {137, 55}, QStringLiteral("REVIEW"), 20);
    PopUpParts::onTap(m_notNow, [this] { hide(); });
    PopUpParts::onTap(m_review, [this] { onReview(); });
    m_panel->addChild(m_notNow);
    m_panel->addChild(m_review);
    setTouchable(false);
}

void RatePopUp::show() {
    kf::Juggler& juggler = kf::Juggler::main();
    // A hide() still running would end by making the pop-up invisible, so its tweens are removed
    // before anything is shown.
    juggler.removeTweens(this);
    juggler.removeTweens(_blackBG);
    juggler.removeTweens(m_panel);
    m_shown = true;
    setTouchable(false);
    setVisible(true);
    juggler.tween(this, SHOW_SECONDS)->animate("alpha", 1);
    _blackBG->setAlpha(0);
    juggler.tween(_blackBG, SHOW_SECONDS, this)->animate("alpha", Constants::BLACK_BG_ALPHA);
    m_panel->setAlpha(0);
    m_panel->setY(-PanelDrop);
    // The panel waits 0.3 s and moves for 0.3 s, so taps are accepted 0.6 s after the call.
    juggler.tween(m_panel, PanelSeconds, this)
        ->delay(PanelDelay)
        ->animate("alpha", 1)
        ->animate("y", 0)
        ->onComplete([this] { setTouchable(true); });
}

void RatePopUp::hide() {
    if (!m_shown)
        return;
    m_shown = false;
    setTouchable(false);
    kf::Juggler& juggler = kf::Juggler::main();
    juggler.removeTweens(this);
    // If the panel is still on its way in, its tween must not finish: its completion would turn
    // touches on again for a pop-up that is hiding.
    juggler.removeTweens(m_panel);
    juggler.tween(m_panel, HIDE_SECONDS, this)->animate("alpha", 0);
    juggler.tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] { setVisible(false); });
}

void RatePopUp::onBackdropTouch(kf::TouchEvent& event) {
    if (PopUpParts::endsOn(event, _blackBG))
        hide();
}

void RatePopUp::onReview() {
    if (!m_shown)
        return;
    // Tests can replace the opener through openLink; an empty function falls back to the runtime's
    // own.
    std::function<bool(const QUrl&)> open = openLink;
    if (!open)
        open = [](const QUrl& url) { return kf::LinkOpener::open(url); };
    bool opened = open(QUrl(Constants::REVIEW_URL()));
    // The web page is tried only if it differs from the first address, since repeating an address
    // that has just failed gains nothing.
    if (!opened && Constants::REVIEW_URL() != Constants::REVIEW_WEB_URL())
        opened = open(QUrl(Constants::REVIEW_WEB_URL()));
    if (opened)
        GameData::isRatedByUser = true;
    else
        log(this, "no store page could be opened; the game is not counted as rated");
    // The pop-up goes away even if neither address opened; the rated flag then stays as it was.
    hide();
}
