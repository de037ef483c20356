/*
 * Makes ready-to-place display parts from a store and a picture name. The picture and button
 * helpers all fetch through texture(), so a missing name is logged in one place and callers still
 * get an object to lay out.
 */
#include "game/ui/uistates/lobby/LobbyLook.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/utils/Log.h"
#include "game/utils/Pictures.h"

kf::TextField* LobbyLook::text(double width, double height, const QString& value, double size,
                               Qt::Alignment hAlign, bool bold) {
    return Pictures::inkText(width, height, value, size, hAlign, bold);
}

kf::Texture LobbyLook::texture(const kf::AssetManager* store, const QString& name) {
    const kf::Texture t = Pictures::texture(store, name);
    if (t.isNull())
        log("LobbyLook", "missing texture", name);
    return t;
}

kf::Image* LobbyLook::image(const kf::AssetManager* store, const QString& name) {
    return new kf::Image(texture(store, name));
}

kf::Image* LobbyLook::centredImage(const kf::AssetManager* store, const QString& name,
                                   const QPointF& centre) {
    kf::Image* picture = image(store, name);
    // With the pivot in the middle the position means the centre, and a later scale grows from
    // there too.
    picture->setPivot(picture->size().width() / 2, picture->size().height() / 2);
    picture->setPosition(centre.x(), centre.y());
    return picture;
}

kf::Button* LobbyLook::button(const kf::AssetManager* store, const QString& name, const QString& label,
                              double labelSize) {
    auto* b = new kf::Button(texture(store, name));
    // The picture's name doubles as the button's name, by which tap handlers can tell buttons
    // apart; a caller with names of its own sets them afterwards, as ChallengeBox does.
    b->setName(name);
    if (!label.isEmpty()) {
        kf::TextField* field = b->textField();
        field->setText(label);
        field->setFontName(Constants::TEXT_FONT);
        field->setFontSize(labelSize);
        field->setColor(QColor::fromRgb(Constants::TEXT_COLOR));
    }
    return b;
}
