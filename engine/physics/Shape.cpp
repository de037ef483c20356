/*
 * Builds circle and box descriptions as plain values; fields not set here keep the class defaults,
 * such as solid and density 1.
 */
#include "engine/physics/Shape.h"

namespace kf {

Shape Shape::circle(double radius, QPointF offset) {
    Shape s;
    s.m_type = Type::Circle;
    s.m_radius = radius;
    s.m_offset = offset;
    return s;
}

Shape Shape::box(double width, double height, QPointF offset) {
    Shape s;
    s.m_type = Type::Box;
    s.m_size = QSizeF(width, height);
    s.m_offset = offset;
    return s;
}

} // namespace kf
