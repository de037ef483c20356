/*
 * Fetches textures and makes display objects with their common settings already applied. The
 * objects come back as plain new pointers without a parent, so the caller has to put them into a
 * tree or delete them.
 */
#include "game/utils/Pictures.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"

#include <QColor>

kf::Texture Pictures::texture(const kf::AssetManager* store, const QString& name) {
    return store ? store->getTexture(name) : kf::Texture();
}

kf::Image* Pictures::centred(const kf::Texture& texture) {
    auto* image = new kf::Image(texture);
    // Computed once, from the size the image has with this texture.
    image->setPivot(image->width() / 2, image->height() / 2);
    image->setTouchable(false);
    return image;
}

kf::TextField* Pictures::inkText(double width, double height, const QString& text, double size,
                                 Qt::Alignment hAlign, bool bold) {
    auto* field = new kf::TextField(width, height, text);
    field->setFontName(bold ? Constants::TEXT_FONT_BOLD : Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    field->setHAlign(hAlign);
    field->setTouchable(false);
    return field;
}
