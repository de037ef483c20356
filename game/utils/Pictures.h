#pragma once

#include "engine/display/Texture.h"

#include <QString>
#include <Qt>

namespace kf {
class AssetManager;
class Image;
class TextField;
} // namespace kf

// The small steps every display class takes when it builds its art from an asset store.
class Pictures {
public:
    Pictures() = delete;

    // The named texture of a store, or a null texture when there is no store (yet).
    static kf::Texture texture(const kf::AssetManager* store, const QString& name);
    // A picture with its pivot at its centre that takes no touches.
    static kf::Image* centred(const kf::Texture& texture);
    // A text box in "Segoe Print" (bold: "Segoe Print Bold") of that pixel size in the ink colour,
    // aligned as given, taking no touches.
    static kf::TextField* inkText(double width, double height, const QString& text, double size,
                                  Qt::Alignment hAlign = Qt::AlignHCenter, bool bold = false);
};
