#pragma once

#include "engine/anim/CurvePath.h"
#include "engine/anim/Tween.h"

#include <functional>

namespace kf {

// A tween along a CurvePath: at every update it hands the position and the heading (radians,
// clockwise, y down) to its onMove callback and, when it has a target, writes the target's "x" and
// "y" (and "rotation" with orientToPath). The ease maps time to the fraction of the length
// travelled; eases that overshoot stop at the ends of the path. Everything a tween has (delay,
// repeats, yoyo, callbacks) works here too.
class CurveTween : public Tween {
    Q_OBJECT
public:
    using MoveCallback = std::function<void(QPointF position, double heading)>;

    CurveTween(QObject* target, const CurvePath& path, double seconds, QObject* parent = nullptr);

    CurveTween* onMove(MoveCallback fn);
    CurveTween* orientToPath(bool rotate = true);

    const CurvePath& path() const { return m_path; }
    QPointF position() const { return m_position; }
    double heading() const { return m_heading; }

private:
    void moveAlong(double fraction);

    CurvePath m_path;
    QMetaProperty m_x;
    QMetaProperty m_y;
    QMetaProperty m_rotation;
    bool m_orient = false;
    MoveCallback m_onMove;
    QPointF m_position;
    double m_heading = 0.0;
};

} // namespace kf
