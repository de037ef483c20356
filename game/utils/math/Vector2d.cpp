/*
 * Does the vector arithmetic in double precision. Lengths are compared as squares, so a root is
 * taken only when a vector is really rescaled.
 */
#include "game/utils/math/Vector2d.h"

#include <QLocale>

#include <cmath>
#include <numbers>

Vector2d& Vector2d::AddTo(const Vector2d& v) {
    m_x += v.m_x;
    m_y += v.m_y;
    return *this;
}

Vector2d Vector2d::MulScalar(double s) const {
    return Vector2d(m_x * s, m_y * s);
}

Vector2d& Vector2d::MulScalarTo(double s) {
    m_x *= s;
    m_y *= s;
    return *this;
}

Vector2d& Vector2d::UnitTo() {
    const double lengthSquared = m_x * m_x + m_y * m_y;
    // (3, 4) has the square 25, so k is 0.2 and the result (0.6, 0.8). The test keeps the zero
    // vector from a division by 0.
    if (lengthSquared > 0) {
        const double k = 1.0 / std::sqrt(lengthSquared);
        m_x *= k;
        m_y *= k;
    }
    return *this;
}

Vector2d& Vector2d::ClampMagnitude(double max) {
    const double lengthSquared = m_x * m_x + m_y * m_y;
    // (6, 8) with max 5: 100 > 25, so k = 5 / 10 and the result is (3, 4). `max` should not be
    // negative, since only its square is compared.
    if (lengthSquared > max * max && lengthSquared > 0) {
        const double k = max / std::sqrt(lengthSquared);
        m_x *= k;
        m_y *= k;
    }
    return *this;
}

double Vector2d::ToAngle() const {
    double a = std::atan2(m_y, m_x);
    // (0, -1) gives -pi/2, which becomes 3 pi/2.
    if (a < 0)
        a += 2 * std::numbers::pi;
    // atan2 of a tiny negative y can round up to exactly 2 pi; keep the half-open range.
    return a >= 2 * std::numbers::pi ? 0.0 : a;
}

QString Vector2d::toString() const {
    return QStringLiteral("x=%1,y=%2")
        .arg(QString::number(m_x, 'f', QLocale::FloatingPointShortest),
             QString::number(m_y, 'f', QLocale::FloatingPointShortest));
}
