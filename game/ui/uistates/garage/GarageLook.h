#pragma once

#include "engine/display/Texture.h"

#include <QColor>
#include <QString>

namespace kf {
class AssetManager;
class Image;
class TextField;
} // namespace kf

// The small steps the garage's pictures share: textures from the garage's own store or the shared
// one, and its handwritten texts.
class GarageLook {
public:
    GarageLook() = delete;

    static inline const QColor INK = QColor::fromRgb(0x2437AA);
    static inline const QColor WARNING = QColor::fromRgb(0xA90707);
    static inline const QColor WHITE = QColor::fromRgb(0xFFFFFF);

    // The garage store (GarageSection::garageAssets); null outside the garage.
    static kf::AssetManager* store();
    // A texture of the garage store / of the shared store; null when there is none.
    static kf::Texture garage(const QString& name);
    static kf::Texture shared(const QString& name);
    // A picture that takes no touches.
    static kf::Image* image(const kf::Texture& texture);

    // A "Segoe Print" text (or its bold face) of that box, size and colour, on one line unless the
    // text breaks it, centred in its box, taking no touches.
    static kf::TextField* text(double width, double height, const QString& text, double size,
                               const QColor& color = INK, bool bold = false);
};
