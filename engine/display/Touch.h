#pragma once

#include <QPointF>
#include <QPointer>

namespace kf {

class DisplayObject;

enum class TouchPhase { Hover, Began, Moved, Stationary, Ended };

// One finger (or the mouse, id 0) on the stage. The target is the object the touch began on and
// stays so until the touch ends, wherever the finger moves. Positions are stage points.
class Touch {
public:
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    QPointF globalPosition;
    QPointF previousGlobalPosition;
    QPointer<DisplayObject> target;

    // The position in the space of `space` (nullptr: the target's own space).
    QPointF location(const DisplayObject* space = nullptr) const;
    QPointF previousLocation(const DisplayObject* space = nullptr) const;
    // The movement since the previous position, measured in the space of `space`.
    QPointF movement(const DisplayObject* space = nullptr) const;
};

} // namespace kf
