#pragma once

#include <QPointF>
#include <QSizeF>

#include <cstdint>

namespace kf {

// The description of one shape of a body: a circle or a box (sizes in pixels, offset from the
// body's origin), solid or sensor, with its collision group and mask and its material.
//
// Collision filter: `group` is the shape's category bits and `mask` the categories it accepts;
// both are taken as 16-bit values, so signed masks such as -1 (everything), -3 (everything but 2)
// or -8 (everything but 1, 2 and 4) work as written. Two shapes interact when each one's mask has
// a bit of the other's group; the same rule decides which sensor overlaps are reported.
class Shape {
public:
    enum class Type { Circle, Box };

    static Shape circle(double radius, QPointF offset = {});
    static Shape box(double width, double height, QPointF offset = {});

    Type type() const { return m_type; }
    double radius() const { return m_radius; }
    QSizeF size() const { return m_size; }
    QPointF offset() const { return m_offset; }

    Shape& setSensor(bool sensor) {
        m_sensor = sensor;
        return *this;
    }
    bool isSensor() const { return m_sensor; }

    Shape& setFilter(int group, int mask) {
        m_group = group;
        m_mask = mask;
        return *this;
    }
    int group() const { return m_group; }
    int mask() const { return m_mask; }
    std::uint16_t categoryBits() const { return toBits(m_group); }
    std::uint16_t maskBits() const { return toBits(m_mask); }

    // Restitution (1 bounces fully), friction, and density in kg per square metre. Sensors carry
    // no mass whatever their density.
    Shape& setElasticity(double e) {
        m_elasticity = e;
        return *this;
    }
    double elasticity() const { return m_elasticity; }
    Shape& setFriction(double f) {
        m_friction = f;
        return *this;
    }
    double friction() const { return m_friction; }
    Shape& setDensity(double d) {
        m_density = d;
        return *this;
    }
    double density() const { return m_density; }

    static std::uint16_t toBits(int value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
    // The filter rule on its own: each mask must have a bit of the other's group.
    static bool filtersAccept(int groupA, int maskA, int groupB, int maskB) {
        return (toBits(maskA) & toBits(groupB)) != 0 && (toBits(maskB) & toBits(groupA)) != 0;
    }

private:
    Type m_type = Type::Circle;
    double m_radius = 0;
    QSizeF m_size;
    QPointF m_offset;
    bool m_sensor = false;
    int m_group = 1;
    int m_mask = -1;
    double m_elasticity = 0;
    double m_friction = 0.2;
    double m_density = 1;
};

} // namespace kf
