/*
 * Draws a small count badge and animates it in and out by scale and alpha. Showing and hiding each
 * cancel the other's tween and go on from the current scale, so a quick change between them turns
 * round without a jump.
 */
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/core/Root.h"
#include "game/ui/uistates/lobby/LobbyLook.h"

NotifyIcon::NotifyIcon(QObject* parent) : kf::Sprite(parent) {
    addChild(LobbyLook::image(Root::assets(), QStringLiteral("Notification_Mark")));
    m_count = LobbyLook::text(SIZE, SIZE, QStringLiteral("-"), 15);
    m_count->setColor(QColor(0xFFFFFF));
    addChild(m_count);
    setPivot(SIZE / 2, SIZE / 2);
    setTouchable(false);
    setScale(0);
    setAlpha(0);
    setVisible(false);
}

// The pivot is the centre, so half the size is added: placeAt(100, 50) sets the position to (120,
// 70).
void NotifyIcon::placeAt(double x, double y) {
    setPosition(x + SIZE / 2, y + SIZE / 2);
}

void NotifyIcon::show(quint32 count) {
    if (count == 0) {
        hide();
        return;
    }
    m_count->setText(QString::number(count));
    // A hide still running would otherwise complete and make the badge invisible again.
    kf::Juggler::main().removeTweens(this);
    setVisible(true);
    kf::Juggler::main()
        .tween(this, SECONDS)
        ->animate("scaleX", 1)
        ->animate("scaleY", 1)
        ->animate("alpha", 1)
        ->ease(kf::Ease::Linear);
}

void NotifyIcon::hide() {
    // The badge stays visible while it shrinks; visibility goes off only when this tween
    // completes.
    kf::Juggler::main().removeTweens(this);
    kf::Juggler::main()
        .tween(this, SECONDS)
        ->animate("scaleX", 0)
        ->animate("scaleY", 0)
        ->animate("alpha", 0)
        ->ease(kf::Ease::Linear)
        ->onComplete([this] { setVisible(false); });
}
