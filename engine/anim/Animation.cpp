/*
 * Makes cancelling happen once, and by default reports that cancelling by target left the
 * animation in place.
 */
#include "engine/anim/Animation.h"

namespace kf {

Animation::Animation(QObject* parent) : QObject(parent) {}

void Animation::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    cancelled();
}

bool Animation::cancelAimedAt(const QObject*) {
    return false;
}

} // namespace kf
