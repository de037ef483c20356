#pragma once

#include "engine/display/Texture.h"

#include <QString>
#include <QtGlobal>

namespace kf {
class DisplayObject;
class Image;
class TextField;
} // namespace kf

// The small steps the match's overlays and the result take to build their art: textures of the
// match store, the handwritten texts in ink, and the fades (a fade to 0 also hides the object, so
// that it takes no touches).
class MatchArt {
public:
    MatchArt() = delete;

    // A texture of the match store (GamePlayState::assets()).
    static kf::Texture texture(const QString& name);
    static kf::Image* image(const QString& name);
    static kf::Image* centredImage(const QString& name);
    // A "Segoe Print" text of that box and size in the ink colour, centred in its box unless told,
    // taking no touches; a bold one uses "Segoe Print Bold".
    static kf::TextField* text(double width, double height, const QString& text, double size,
                               Qt::Alignment hAlign = Qt::AlignHCenter, bool bold = false);

    static void fadeIn(kf::DisplayObject* object, double seconds, QObject* owner = nullptr);
    static void fadeOut(kf::DisplayObject* object, double seconds, QObject* owner = nullptr);
};
