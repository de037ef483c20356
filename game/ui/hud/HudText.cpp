/*
 * Builds the untouchable bold fields that the bars share, and cuts player names to a set number of
 * characters.
 */
#include "game/ui/hud/HudText.h"

#include "engine/assets/FontRegistry.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"

kf::TextField* HudText::make(double width, double height, const QString& text, int pixelSize,
                             const QColor& color) {
    auto* field = new kf::TextField(width, height, text);
    field->setFontName(Constants::TEXT_FONT);
    field->setFontSize(pixelSize);
    field->setBold(true);
    field->setColor(color);
    field->setWordWrap(false);
    field->setTouchable(false);
    return field;
}

// A surrogate pair is copied whole and counts as one character; a lone surrogate is copied by
// itself. With a limit of 3, an emoji followed by "abc" keeps the emoji, a and b.
QString HudText::displayName(const QString& name) {
    QString cut;
    int characters = 0;
    for (int i = 0; i < name.size() && characters < Constants::MAX_NAME_LENGTH; ++i, ++characters) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            cut += name.mid(i, 2);
            ++i;
        } else {
            cut += name.at(i);
        }
    }
    return cut;
}
