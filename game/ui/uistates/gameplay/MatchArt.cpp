/*
 * Builds the pictures and ink texts of the match's overlays and fades them on the main juggler.
 * The pictures take their textures from the store that GamePlayState hands out, and Pictures does
 * the centring and the lettering. The two fades cancel each other, so the last one asked for wins.
 */
#include "game/ui/uistates/gameplay/MatchArt.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/Constants.h"
#include "game/ui/uistates/gameplay/GamePlayState.h"
#include "game/utils/Pictures.h"

#include <QPointer>

kf::Texture MatchArt::texture(const QString& name) {
    return Pictures::texture(GamePlayState::assets(), name);
}

kf::Image* MatchArt::image(const QString& name) {
    auto* picture = new kf::Image(texture(name));
    picture->setTouchable(false);
    return picture;
}

kf::Image* MatchArt::centredImage(const QString& name) {
    return Pictures::centred(texture(name));
}

kf::TextField* MatchArt::text(double width, double height, const QString& text, double size,
                              Qt::Alignment hAlign, bool bold) {
    return Pictures::inkText(width, height, text, size, hAlign, bold);
}

// Removing the object's tweens first also drops a pending fadeOut, whose completion would
// otherwise hide the object again. Alpha runs on from its present value, so a fade caught halfway
// does not jump.
void MatchArt::fadeIn(kf::DisplayObject* object, double seconds, QObject* owner) {
    kf::Juggler::main().removeTweens(object);
    object->setVisible(true);
    kf::Juggler::main().tween(object, seconds, owner ? owner : object)->animate("alpha", 1);
}

void MatchArt::fadeOut(kf::DisplayObject* object, double seconds, QObject* owner) {
    kf::Juggler::main().removeTweens(object);
    // The object may be deleted before the tween completes, so the callback holds a guarded
    // pointer, not the raw one.
    QPointer<kf::DisplayObject> guard(object);
    kf::Juggler::main()
        .tween(object, seconds, owner ? owner : object)
        ->animate("alpha", 0)
        ->onComplete([guard] {
            if (guard)
                guard->setVisible(false);
        });
}
