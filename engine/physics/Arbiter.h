#pragma once

#include "engine/physics/Interaction.h"

namespace kf {

class Body;

// What a listener learns about one interaction of two bodies, valid during the call only.
class Arbiter {
public:
    ListenerKind kind() const { return m_kind; }
    Interaction interaction() const { return m_interaction; }
    Body& bodyA() const { return *m_a; }
    Body& bodyB() const { return *m_b; }

    // For a collision that begins: the contact has no effect. Both bodies get back the velocities
    // they had when it began, and the pair does not push each other for the rest of the current
    // step (a bullet that breaks what it hits flies on). Nothing for sensors.
    void ignore() { m_ignoreRequested = true; }
    bool isIgnored() const { return m_ignoreRequested; }

private:
    friend class Space;
    Arbiter(ListenerKind kind, Interaction interaction, Body* a, Body* b)
        : m_kind(kind), m_interaction(interaction), m_a(a), m_b(b) {}
    ListenerKind m_kind;
    Interaction m_interaction;
    Body* m_a;
    Body* m_b;
    bool m_ignoreRequested = false;
};

} // namespace kf
