/*
 * Builds the garage's textures, pictures and texts in one uniform way. The two texture getters
 * differ only in the store they pass on: the garage's own, which GarageSection sets on entry and
 * clears on exit, or the shared one of Root. The pictures and texts come back without a parent, so
 * the caller has to add them to its own display object.
 */
#include "game/ui/uistates/garage/GarageLook.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/ui/uistates/garage/GarageSection.h"
#include "game/utils/Pictures.h"

kf::AssetManager* GarageLook::store() {
    return GarageSection::garageAssets;
}

kf::Texture GarageLook::garage(const QString& name) {
    return Pictures::texture(store(), name);
}

kf::Texture GarageLook::shared(const QString& name) {
    return Pictures::texture(Root::assets(), name);
}

kf::Image* GarageLook::image(const kf::Texture& texture) {
    auto* picture = new kf::Image(texture);
    picture->setTouchable(false);
    return picture;
}

kf::TextField* GarageLook::text(double width, double height, const QString& text, double size, const QColor& color,
                                bool bold) {
    auto* field = new kf::TextField(width, height, text);
    field->setFontName(bold ? Constants::TEXT_FONT_BOLD : Constants::TEXT_FONT);
    field->setFontSize(size);
    field->setBold(bold);
    field->setColor(color);
    field->setWordWrap(false);
    field->setTouchable(false);
    return field;
}
