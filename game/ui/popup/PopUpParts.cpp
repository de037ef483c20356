/*
 * Supplies stateless helpers that build texts and buttons in one common style and reach the root's
 * services for events, bubbles and the connection state. The service helpers look the root up on
 * each call and quietly do nothing when it or the manager is absent, so pop-ups can call them
 * without checks of their own.
 */
#include "game/ui/popup/PopUpParts.h"

#include "engine/display/Button.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/managers/AnalyticsManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Pictures.h"

QColor PopUpParts::ink() {
    return QColor::fromRgb(Constants::TEXT_COLOR);
}

QString PopUpParts::keepMarks(const QString& text) {
    QString out = text;
    // One space is swapped for one no-break space, so "Ready ?" keeps its length of 7 characters.
    out.replace(QStringLiteral(" ?"), QStringLiteral("\u00A0?"));
    out.replace(QStringLiteral(" !"), QStringLiteral("\u00A0!"));
    return out;
}

kf::TextField* PopUpParts::text(double width, double height, const QString& text, double size, bool bold,
                                const QColor& color) {
    auto* field = new kf::TextField(width, height, keepMarks(text));
    field->setFontName(bold ? Constants::TEXT_FONT_BOLD : Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setBold(bold);
    field->setColor(color);
    field->setTouchable(false);
    return field;
}

kf::TextField* PopUpParts::label(const QString& text, double size, bool bold, const QColor& color) {
    // The 10 by 10 box is only a start: with wrapping off and auto-size on in both directions, the
    // text sets the size.
    kf::TextField* field = PopUpParts::text(10, 10, text, size, bold, color);
    field->setWordWrap(false);
    field->setAutoSize(kf::TextField::AutoSize::Both);
    return field;
}

kf::Texture PopUpParts::texture(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

kf::Button* PopUpParts::button(const QString& texture, const QPointF& centre, const QString& caption,
                               double captionSize) {
    auto* button = new kf::Button(PopUpParts::texture(texture));
    // With the pivot in the middle, the position set next is the button's centre rather than its
    // corner.
    button->setPivot(button->width() / 2, button->height() / 2);
    button->setPosition(centre.x(), centre.y());
    // Without a caption the text field is not touched, so the styling is needed only here.
    if (!caption.isEmpty()) {
        button->setText(caption);
        kf::TextField* field = button->textField();
        field->setFontName(Constants::TEXT_FONT);
        field->setFontSize(captionSize);
        field->setColor(ink());
        field->setWordWrap(false);
    }
    return button;
}

void PopUpParts::onTap(kf::Button* button, std::function<void()> fn) {
    // The listener keeps its own copy of fn for as long as the button holds it, so whatever fn
    // captures must live at least as long as the button.
    button->addEventListener(
        kf::Button::TRIGGERED, [fn = std::move(fn)](kf::Event&) { fn(); }, button);
}

bool PopUpParts::endsOn(const kf::TouchEvent& event, const kf::DisplayObject* target) {
    return event.getTouch(target, kf::TouchPhase::Ended).has_value();
}

void PopUpParts::logEvent(const QString& eventID, const QVariantMap& data) {
    // The root is tested before its manager, and an event without either is dropped, not queued.
    if (Root* root = Root::root(); root && root->analyticsManager())
        root->analyticsManager()->logEvent(eventID, data);
}

void PopUpParts::errorBubble(const QString& code) {
    if (Root* root = Root::root(); root && root->notificationManager())
        root->notificationManager()->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {code});
}

void PopUpParts::bubble(const QString& kind) {
    if (Root* root = Root::root(); root && root->notificationManager())
        root->notificationManager()->connectionBubble(kind);
}

bool PopUpParts::clientConnected() {
    // A function set on the root decides alone, even when it says no. Otherwise the client is
    // asked, and a missing client counts as not connected.
    if (Root::clientConnected)
        return Root::clientConnected();
    const kf::ServerClient* client = Root::sfx();
    return client && client->isConnected();
}
