#pragma once

#include <QString>

// The 2D vector of the battle world. A plain value holder: callers read and write m_x and m_y
// directly. The ...To operations change the vector in place and return it, so they chain
// (v.UnitTo().MulScalarTo(speed)); MulScalar makes a new vector. Angles are radians from +x
// towards +y (clockwise on screen, y down).
class Vector2d {
public:
    double m_x = 0;
    double m_y = 0;

    explicit Vector2d(double x = 0, double y = 0) { Initialise(x, y); }

    void Initialise(double x = 0, double y = 0) {
        m_x = x;
        m_y = y;
    }

    Vector2d& AddTo(const Vector2d& v);
    Vector2d MulScalar(double s) const;
    Vector2d& MulScalarTo(double s);
    // Scales to length 1. The zero vector has no direction and stays (0, 0).
    Vector2d& UnitTo();
    // Scales down to length `max` when longer; shorter vectors and the zero vector stay as they are.
    Vector2d& ClampMagnitude(double max);
    // atan2(m_y, m_x) mapped into [0, 2 pi); the zero vector gives 0.
    double ToAngle() const;
    // "x=<m_x>,y=<m_y>" with plain decimal numbers.
    QString toString() const;

    bool operator==(const Vector2d&) const = default;
};
