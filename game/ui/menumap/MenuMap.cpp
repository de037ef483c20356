/*
 * Stacks the map's pictures by their measured sizes and then flattens them. Multiplayer 1000 by
 * 600 and UserDetails 700 by 300 would put "Menu" at (0, 900) and "extra1" at (700, 600).
 */
#include "game/ui/menumap/MenuMap.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "game/utils/Log.h"

MenuMap::MenuMap(kf::AssetManager* store, QObject* parent) : kf::StaticLayer(parent) {
    setName(QStringLiteral("menuMap"));
    // A null store counts as a missing texture; the image is made regardless, so the size reads
    // below need no null check.
    auto picture = [&](const QString& name) {
        const kf::Texture texture = store ? store->getTexture(name) : kf::Texture();
        if (texture.isNull())
            log(this, "no map texture", name);
        auto* image = new kf::Image(texture);
        image->setName(name);
        addChild(image);
        return image;
    };
    kf::Image* multiplayer = picture(MULTIPLAYER);
    kf::Image* userDetails = picture(USER_DETAILS);
    kf::Image* menu = picture(MENU);
    kf::Image* garage = picture(GARAGE);
    kf::Image* extra = picture(EXTRA_1);
    userDetails->setPosition(0, multiplayer->size().height());
    menu->setPosition(0, userDetails->y() + userDetails->size().height());
    garage->setPosition(menu->size().width(), menu->y());
    extra->setPosition(userDetails->size().width(), userDetails->y());
    // Comes last because the cached picture has to contain the final positions.
    flatten();
}
