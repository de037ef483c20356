/*
 * Builds tweens of alpha and scale and ties the target's visibility to its alpha. Each maker,
 * whether it starts from a bare tween or one made by a juggler, goes through withVisibility(),
 * whose update callback runs syncVisible(). The juggler versions also apply a delay, and in() sets
 * the starting look first.
 */
#include "engine/anim/Pop.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"

#include <QPointer>
#include <QVariant>

namespace kf {

namespace {
Tween* withVisibility(Tween* tween, QObject* target) {
    // A guarded pointer, because the tween may outlive its target; the callback then does nothing.
    QPointer<QObject> object(target);
    return tween->onUpdate([object] {
        if (object)
            Pop::syncVisible(object);
    });
}

Juggler& pick(Juggler* juggler) {
    return juggler ? *juggler : Juggler::main();
}

Tween* popIn(Tween* tween) {
    return withVisibility(tween, tween->target())
        ->animate("alpha", 1)
        ->animate("scaleX", 1)
        ->animate("scaleY", 1)
        ->ease(Ease::BackOut);
}

Tween* popOut(Tween* tween) {
    return withVisibility(tween, tween->target())
        ->animate("alpha", 0)
        ->animate("scaleX", 0)
        ->animate("scaleY", 0)
        ->ease(Ease::BackIn);
}
} // namespace

void Pop::syncVisible(QObject* target) {
    if (!target)
        return;
    const QVariant alpha = target->property("alpha");
    // An object without an alpha property keeps its visibility as it is.
    if (!alpha.isValid())
        return;
    // Fading to 0.3 leaves the object shown; only 0 or less hides it.
    const bool shown = alpha.toDouble() > 0.0;
    if (target->property("visible").toBool() != shown)
        target->setProperty("visible", shown);
}

Tween* Pop::makeIn(QObject* target, double seconds) {
    return popIn(new Tween(target, seconds));
}

Tween* Pop::makeOut(QObject* target, double seconds) {
    return popOut(new Tween(target, seconds));
}

Tween* Pop::makeFade(QObject* target, double alpha, double seconds) {
    return withVisibility(new Tween(target, seconds), target)->animate("alpha", alpha);
}

Tween* Pop::in(QObject* target, double seconds, double delay, double fromScale, Juggler* juggler) {
    if (target) {
        // Set now rather than by the tween, so that the target is already hidden while the delay
        // runs.
        target->setProperty("alpha", 0.0);
        target->setProperty("scaleX", fromScale);
        target->setProperty("scaleY", fromScale);
        syncVisible(target);
    }
    return popIn(pick(juggler).tween(target, seconds))->delay(delay);
}

Tween* Pop::out(QObject* target, double seconds, double delay, Juggler* juggler) {
    return popOut(pick(juggler).tween(target, seconds))->delay(delay);
}

Tween* Pop::fade(QObject* target, double alpha, double seconds, double delay, Juggler* juggler) {
    // No owner is passed, so the juggler makes the target the owner.
    return withVisibility(pick(juggler).tween(target, seconds), target)
        ->animate("alpha", alpha)
        ->delay(delay);
}

} // namespace kf
