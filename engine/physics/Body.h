#pragma once

#include "engine/physics/InteractionType.h"
#include "engine/physics/Shape.h"

#include <QPointF>
#include <QVector>

#include <any>
#include <cstdint>

class b2Body;

namespace kf {

class Space;

// One rigid body of a Space. Bodies are made and owned by their space (Space::createBody) and
// stay valid until Space::removeBody or the space's end; nothing else deletes them.
//
// Units outside are pixels, pixels per second, radians (clockwise, y down) and kilograms; forces
// are in kilogram-pixels per second squared.
class Body {
public:
    enum class Kind { Static, Dynamic, Kinematic };

    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    Kind kind() const { return m_kind; }
    Space& space() const { return *m_space; }
    // Creation order within its space; pairs of bodies are ordered by it.
    std::uint64_t serial() const { return m_serial; }

    // Adds a fixture made from the description; returns its index on this body.
    int addShape(const Shape& shape);
    int shapeCount() const { return int(m_shapes.size()); }
    const Shape& shape(int index) const { return m_shapes.at(index); }

    QPointF position() const;
    void setPosition(QPointF position);
    double rotation() const;
    void setRotation(double radians);
    QPointF velocity() const;
    void setVelocity(QPointF velocity);
    double angularVelocity() const;
    void setAngularVelocity(double radiansPerSecond);

    // An explicit mass replaces the one the shapes' densities give (also after later shapes);
    // the rotational inertia is scaled with it. Only dynamic bodies have mass.
    void setMass(double kilograms);
    double mass() const;

    // Continuous collision also against other dynamic bodies, for fast movers.
    void setBullet(bool bullet);
    bool isBullet() const;

    // A force applied at the centre before every sub-step until changed; (0, 0) for none.
    void setConstantForce(QPointF force) { m_constantForce = force; }
    QPointF constantForce() const { return m_constantForce; }

    // A disabled body stays in its space but touches nothing. Disabling ends its contacts
    // without end callbacks; enabling again makes touching shapes begin anew.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // True once Space::removeBody was called during a step (the body dies after the dispatch).
    bool isRemoved() const { return m_removed; }

    void addInteractionType(InteractionType type);
    void removeInteractionType(InteractionType type);
    bool hasInteractionType(InteractionType type) const { return m_types.contains(type); }
    const QVector<InteractionType>& interactionTypes() const { return m_types; }

    void setUserData(std::any data) { m_userData = std::move(data); }
    const std::any& userData() const { return m_userData; }
    // The user data as T, or nullptr when it holds something else.
    template <class T> T* userDataAs() { return std::any_cast<T>(&m_userData); }

    b2Body* b2() const { return m_body; }

private:
    friend class Space;
    Body(Space* space, Kind kind, std::uint64_t serial, b2Body* body);
    void applyMass();

    Space* m_space;
    Kind m_kind;
    std::uint64_t m_serial;
    b2Body* m_body;
    QVector<Shape> m_shapes;
    QVector<InteractionType> m_types;
    QPointF m_constantForce;
    double m_explicitMass = -1;
    bool m_removed = false;
    std::uint64_t m_silencedInDispatch = 0; // dispatch number in which it was removed or disabled
    std::any m_userData;
};

} // namespace kf
