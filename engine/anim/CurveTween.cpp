/*
 * Animates a fraction from 0 to 1 through the base tween and turns each value into a position and
 * heading on the path. moveAlong() stores both, writes the target properties that were found, then
 * calls the move callback.
 */
#include "engine/anim/CurveTween.h"

#include <algorithm>

namespace kf {

CurveTween::CurveTween(QObject* target, const CurvePath& path, double seconds, QObject* parent)
    : Tween(target, seconds, parent), m_path(path), m_position(path.pointAt(0.0)),
      m_heading(path.headingAt(0.0)) {
    if (target) {
        m_x = numericProperty("x");
        m_y = numericProperty("y");
    }
    animate([this](double fraction) { moveAlong(fraction); }, 0.0, 1.0);
}

CurveTween* CurveTween::onMove(MoveCallback fn) {
    m_onMove = std::move(fn);
    return this;
}

CurveTween* CurveTween::orientToPath(bool rotate) {
    m_orient = rotate;
    // Looked up on the first request and kept when orienting is switched off and on.
    if (rotate && target() && !m_rotation.isValid())
        m_rotation = numericProperty("rotation");
    return this;
}

void CurveTween::moveAlong(double fraction) {
    // An ease that overshoots to 1.1 is held at 1.
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_position = m_path.pointAt(fraction);
    m_heading = m_path.headingAt(fraction);
    if (QObject* t = target()) {
        if (m_x.isValid())
            m_x.write(t, m_position.x());
        if (m_y.isValid())
            m_y.write(t, m_position.y());
        if (m_orient && m_rotation.isValid())
            m_rotation.write(t, m_heading);
    }
    if (m_onMove)
        m_onMove(m_position, m_heading);
}

} // namespace kf
