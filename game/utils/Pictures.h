#pragma once

#include "engine/display/Texture.h"

#include <QString>

namespace kf {
class AssetManager;
class Image;
} // namespace kf

// The small steps every display class takes when it builds its art from an asset store.
class Pictures {
public:
    Pictures() = delete;

    // The named texture of a store, or a null texture when there is no store (yet).
    static kf::Texture texture(const kf::AssetManager* store, const QString& name);
    // A picture with its pivot at its centre that takes no touches.
    static kf::Image* centred(const kf::Texture& texture);
};
