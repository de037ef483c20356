#pragma once

#include "engine/display/Texture.h"

#include <QPointF>
#include <QString>

namespace kf {
class AssetManager;
class Button;
class Image;
class TextField;
} // namespace kf

// The look shared by the lobby's screens: texts in the game's hand and ink, pictures and buttons
// from a store by name. A picture missing from its store is written to the trace once per lookup
// and shows as nothing. Static only.
class LobbyLook {
public:
    LobbyLook() = delete;

    // A text box in "Segoe Print" (bold: "Segoe Print Bold") of the given pixel size in the ink
    // colour, aligned as given, wrapping, taking no touches.
    static kf::TextField* text(double width, double height, const QString& value, double size,
                               Qt::Alignment hAlign = Qt::AlignHCenter, bool bold = false);
    static kf::Texture texture(const kf::AssetManager* store, const QString& name);
    static kf::Image* image(const kf::AssetManager* store, const QString& name);
    // The same picture with its centre on `centre`.
    static kf::Image* centredImage(const kf::AssetManager* store, const QString& name, const QPointF& centre);
    // A button on a picture of the store with a label in the game's hand (none when empty).
    static kf::Button* button(const kf::AssetManager* store, const QString& name, const QString& label = {},
                              double labelSize = 20);
};
