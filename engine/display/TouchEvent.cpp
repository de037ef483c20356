/*
 * Picks out of an event's touches the ones aimed at an object or its subtree, by asking the object
 * whether it contains each touch's target.
 */
#include "engine/display/TouchEvent.h"

#include "engine/display/DisplayObject.h"

namespace kf {

QVector<Touch> TouchEvent::getTouches(const DisplayObject* target, std::optional<TouchPhase> phase) const {
    QVector<Touch> out;
    // QPointer goes null when its object is destroyed, so such a touch matches nobody, and a null
    // `target` finds nothing.
    for (const Touch& t : m_touches)
        if (t.target && target && target->contains(t.target) && (!phase || t.phase == *phase))
            out.append(t);
    return out;
}

std::optional<Touch> TouchEvent::getTouch(const DisplayObject* target,
                                          std::optional<TouchPhase> phase) const {
    for (const Touch& t : m_touches)
        if (t.target && target && target->contains(t.target) && (!phase || t.phase == *phase))
            return t;
    return std::nullopt;
}

bool TouchEvent::interactsWith(const DisplayObject* target) const {
    return getTouch(target).has_value();
}

} // namespace kf
