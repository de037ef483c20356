#pragma once

#include "engine/display/Touch.h"
#include "engine/event/Event.h"

#include <QVector>

#include <optional>

namespace kf {

class DisplayObject;

// Type "touch", bubbling. Sent to the target of each touch that changed, carrying every touch on
// the stage at that moment (stationary ones included).
class TouchEvent : public Event {
public:
    static inline const QString TOUCH = QStringLiteral("touch");

    TouchEvent() : Event(TOUCH, true) {}

    const QVector<Touch>& touches() const { return m_touches; }
    void setTouches(const QVector<Touch>& touches) { m_touches = touches; }

    // The touches whose target is `target` or lies inside it, optionally only of one phase.
    QVector<Touch> getTouches(const DisplayObject* target, std::optional<TouchPhase> phase = {}) const;
    // The first of those, if any.
    std::optional<Touch> getTouch(const DisplayObject* target, std::optional<TouchPhase> phase = {}) const;
    // Whether any touch belongs to `target` or its subtree.
    bool interactsWith(const DisplayObject* target) const;

private:
    QVector<Touch> m_touches;
};

} // namespace kf
