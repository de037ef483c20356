/*
 * Converts a touch's stage points into the space of a given object, else of the touch's target;
 * with neither present they stay stage points.
 */
#include "engine/display/Touch.h"

#include "engine/display/DisplayObject.h"

namespace kf {

namespace {
QPointF inSpace(const QPointF& global, const DisplayObject* space) {
    return space ? space->globalToLocal(global) : global;
}
} // namespace

QPointF Touch::location(const DisplayObject* space) const {
    return inSpace(globalPosition, space ? space : target.data());
}

QPointF Touch::previousLocation(const DisplayObject* space) const {
    return inSpace(previousGlobalPosition, space ? space : target.data());
}

QPointF Touch::movement(const DisplayObject* space) const {
    // Both ends go through the space as it stands now, so an object that moved in between adds
    // nothing.
    return location(space) - previousLocation(space);
}

} // namespace kf
