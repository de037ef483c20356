#pragma once
#include <QColor>
#include <QString>

namespace kf {
class TextField;
}

// The texts of the HUD's bars: bold handwriting in a box, and names from other players made safe to
// show.
class HudText {
public:
    HudText() = delete;

    // A bold "Segoe Print" text field of that box, size and colour, centred in its box.
    static kf::TextField* make(double width, double height, const QString& text, int pixelSize,
                               const QColor& color);

    // A player's name as the bars show it: plain text (the fields never read markup), at most the
    // display-name length of characters, never split inside a character.
    static QString displayName(const QString& name);
};
