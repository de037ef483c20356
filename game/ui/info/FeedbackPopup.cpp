/*
 * Builds a single-use form for free text, hands the text to the database manager and fades itself
 * away. The constructor lays out the children around the holder's origin and wires the two
 * buttons. The close button calls hide() directly, while the other reaches it through submit()
 * once there is text. Both paths share m_hiding, which nothing resets, so an instance can't send
 * or hide again after its first hide().
 */
#include "game/ui/info/FeedbackPopup.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/TextInput.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/PopUps.h"
#include "game/managers/DBManager.h"
#include "game/managers/PopUpManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/popup/PopUpParts.h"

namespace {
constexpr double EntryWidth = 602;
constexpr double EntryHeight = 312;
} // namespace

void FeedbackPopup::registerPopUp() {
    PopUpManager::registerPopUp(PopUps::FEEDBACK_POPUP, [](const QVariantMap&) { return new FeedbackPopup; });
}

FeedbackPopup::FeedbackPopup() {
    // The backdrop takes the taps meant for what lies below and does nothing with them.
    addBlackBG(200);
    _holder->setPosition(xPos, yPos);

    auto* panel = new kf::Image(PopUpParts::texture(QStringLiteral("login_popup/Bg")));
    panel->setPosition(-panel->size().width() / 2, -panel->size().height() / 2);
    _holder->addChild(panel);
    const double top = panel->y();

    // The panel's x is minus half its width, so -panel->x() is its right edge; the button goes 30
    // in from that edge and 30 below the top.
    m_close = PopUpParts::button(QStringLiteral("Settings/Close_btn"), {-panel->x() - 30, top + 30});
    PopUpParts::onTap(m_close, [this] { hide(); });
    _holder->addChild(m_close);

    kf::TextField* heading =
        PopUpParts::text(EntryWidth, 40, QStringLiteral("Please give us your feedback"), 22);
    heading->setPosition(-EntryWidth / 2, top + 26);
    _holder->addChild(heading);

    const double entryTop = top + 74;
    auto* field = new kf::Quad(EntryWidth, EntryHeight, QColor::fromRgb(0xA3ADC2));
    field->setAlpha(0.2);
    field->setPosition(-EntryWidth / 2, entryTop);
    _holder->addChild(field);
    // The input is 586 by 300 inside the 602 by 312 field; offset by 8 and 6, it keeps equal
    // margins on opposite sides.
    m_entry = new kf::TextInput(EntryWidth - 16, EntryHeight - 12);
    m_entry->setMultiline(true);
    m_entry->setFontName(Constants::TEXT_FONT);
    m_entry->setFontSize(20);
    m_entry->setColor(PopUpParts::ink());
    m_entry->setMaxChars(Constants::MAX_FEEDBACK_LENGTH);
    m_entry->setPosition(-EntryWidth / 2 + 8, entryTop + 6);
    _holder->addChild(m_entry);

    m_submit = PopUpParts::button(QStringLiteral("PlayWithMe_btn"), {0, entryTop + EntryHeight + 48},
                                  QStringLiteral("Submit"), 20);
    PopUpParts::onTap(m_submit, [this] { submit(); });
    _holder->addChild(m_submit);
}

void FeedbackPopup::show() {
    PopUp::show();
    m_entry->setFocus(true);
}

void FeedbackPopup::submit() {
    // m_entry is null after dispose(). Only a zero-length text is refused here; one made of blanks
    // alone passes.
    if (m_hiding || !m_entry || m_entry->text().isEmpty())
        return;
    DBManager::saveFeedbackToServer(m_entry->text());
    if (!PopUpParts::clientConnected())
        PopUpParts::errorBubble(BubbleNotifications::WIFI_ERROR);
    else
        PopUpParts::bubble(BubbleNotifications::FEEBACK_SENT);
    hide();
}

void FeedbackPopup::hide() {
    if (m_hiding || isDisposed())
        return;
    m_hiding = true;
    _holder->setTouchable(false);
    if (m_entry)
        m_entry->setFocus(false);
    // A fade in that is still running would go on changing the same alpha, so it is removed before
    // the fade out starts.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] {
        setVisible(false);
        // Sent last, when the fade is over, because the pop-up is destroyed once it has closed.
        sendClose(PopUps::FEEDBACK_POPUP);
    });
}

void FeedbackPopup::dispose() {
    kf::Juggler::main().removeByOwner(this);
    PopUp::dispose();
    // The children must not be reached through these pointers after the base class has disposed of
    // the pop-up; submit() and hide() test m_entry for this.
    m_entry = nullptr;
    m_submit = nullptr;
    m_close = nullptr;
}
