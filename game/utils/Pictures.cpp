#include "game/utils/Pictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"

kf::Texture Pictures::texture(const kf::AssetManager* store, const QString& name) {
    return store ? store->getTexture(name) : kf::Texture();
}

kf::Image* Pictures::centred(const kf::Texture& texture) {
    auto* image = new kf::Image(texture);
    image->setPivot(image->width() / 2, image->height() / 2);
    image->setTouchable(false);
    return image;
}
