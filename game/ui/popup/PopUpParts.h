#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "engine/display/Texture.h"

namespace kf {
class Button;
class DisplayObject;
class TextField;
class TouchEvent;
} // namespace kf

// The small parts the menu's pop-ups are made of: handwritten texts in the ink colour, buttons of
// the shared store centred on their place, taps, and the touch that ends on a backdrop.
class PopUpParts {
public:
    PopUpParts() = delete;

    // A "Segoe Print" (bold: "Segoe Print Bold") text of that box and size, centred in the box,
    // wrapped at its width, taking no touches.
    static kf::TextField* text(double width, double height, const QString& text, double size,
                               bool bold = false, const QColor& color = ink());
    // The same, whose box follows its text (one line).
    static kf::TextField* label(const QString& text, double size, bool bold = false,
                                const QColor& color = ink());
    static QColor ink();
    // The text with each " ?" and " !" bound to the word before it (a no-break space), so that a
    // wrapped line never starts with the mark alone.
    static QString keepMarks(const QString& text);

    // A texture of the shared store (none when missing).
    static kf::Texture texture(const QString& name);
    // A button with the texture of the shared store (none when missing), its pivot at its centre,
    // standing at `centre`; with a caption in the ink colour when one is given.
    static kf::Button* button(const QString& texture, const QPointF& centre, const QString& caption = {},
                              double captionSize = 20);
    // Runs `fn` on every "triggered" of the button (owned by the button).
    static void onTap(kf::Button* button, std::function<void()> fn);
    // Whether the event holds a touch that began on `target` and ends now.
    static bool endsOn(const kf::TouchEvent& event, const kf::DisplayObject* target);

    // Whether the multiplayer client is connected (Root::clientConnected when set).
    static bool clientConnected();

    // A named backend event through the root's analytics manager (nothing without one).
    static void logEvent(const QString& eventID, const QVariantMap& data = {});
    // The "connectionError" bubble of that code through the root's notification manager.
    static void errorBubble(const QString& code);
    // A bubble of that kind (no code).
    static void bubble(const QString& kind);
};
