/*
 * Gives overlays a centred holder, a backdrop and fades on the main juggler. show() and hide() can
 * interrupt each other, each fade starting from the alpha reached so far.
 */
#include "game/ui/popup/PopUp.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"

#include <QVariantMap>

PopUp::PopUp(QObject* parent)
    : kf::Sprite(parent), xPos(kf::Stage::Width / 2.0), yPos(kf::Stage::Height / 2.0) {
    _holder = new kf::Sprite;
    addChild(_holder);
    setAlpha(0);
    setVisible(false);
}

kf::Quad* PopUp::addBlackBG(double overhang, const QPointF& origin) {
    // A later call reuses the backdrop at its first size and only moves it. With overhang 200 and
    // origin 50, 0 it stands at -150, -100.
    if (!_blackBG) {
        _blackBG = new kf::Quad(kf::Stage::Width + overhang, kf::Stage::Height + overhang, Qt::black);
        _blackBG->setAlpha(0.4);
        addChildAt(_blackBG, 0);
    }
    _blackBG->setPosition(-overhang / 2 - origin.x(), -overhang / 2 - origin.y());
    return _blackBG;
}

void PopUp::show() {
    // This also drops a running hide(), whose completion would make the pop-up invisible again.
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main().tween(this, SHOW_SECONDS)->animate("alpha", 1);
}

void PopUp::hide() {
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main().tween(this, HIDE_SECONDS)->animate("alpha", 0)->onComplete([this] { setVisible(false); });
}

void PopUp::dispose() {
    // The tweens go first, since their callbacks use this object.
    kf::Juggler::main().removeTweens(this);
    removeChildren(true);
    _blackBG = nullptr;
    _holder = nullptr;
}

void PopUp::sendClose(const QString& popupName) {
    dispatchEventWith(CLOSE, false, QVariantMap{{QStringLiteral("popupName"), popupName}});
}
