#pragma once

// Physics: a zero-gravity world over Box2D in pixel units.
//
// A Space owns its bodies (Body), each with circle and box shapes (Shape), solid or sensor, each
// shape with a collision group and mask. Bodies carry interaction types (InteractionType), and
// listeners are registered for a kind (begin, ongoing, end), an interaction (collision of two
// solid shapes, or a sensor overlap) and two types; a listener gets the two bodies in the order of
// its types.
//
// step(seconds) splits the time into equal sub-steps of at most 1/60 s (at most kMaxSubSteps of
// them, longer ones past that), so Box2D's per-step travel limit never slows a fast body. Before
// every sub-step each body's constant force is applied. Contacts are gathered while Box2D steps;
// once a sub-step is done, the begin and end listeners run, in the order the contacts changed,
// with the world unlocked: they may create, remove, enable, disable and move bodies. After the
// last sub-step the ongoing listeners run once for every pair that touches then (also a pair
// that began in this step). A body removed or disabled by a listener gets no later callback in
// that dispatch; a removed body is destroyed when the dispatch ends. Box2D updates contacts at
// the start of its step, so a contact begins or ends one sub-step after the shapes met or parted.
// Bodies never sleep, so contacts of resting bodies stay current.
//
// Pixels outside, metres inside: kPixelsPerMetre is the one scale.

#include "engine/physics/Arbiter.h"
#include "engine/physics/Body.h"
#include "engine/physics/Interaction.h"
#include "engine/physics/InteractionType.h"

#include <QPointF>

#include <functional>
#include <memory>

namespace kf {

class Space {
public:
    static constexpr double kPixelsPerMetre = 100.0;
    static constexpr double kMaxSubStep = 1.0 / 60.0;
    static constexpr int kMaxSubSteps = 8;

    using Listener = std::function<void(Body&, Body&, Arbiter&)>;
    using ListenerId = int;

    Space();
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    // A new body at a position (pixels) with a rotation (radians), owned by the space.
    Body* createBody(Body::Kind kind, QPointF position = {}, double rotation = 0);
    // Destroys the body now, or, while listeners run, right after their dispatch (it is disabled
    // at once and gets no further callback). Ending its contacts sends no end callbacks. A body
    // of another space or one already removed is ignored.
    void removeBody(Body* body);
    bool contains(const Body* body) const;
    int bodyCount() const;

    ListenerId addListener(ListenerKind kind, Interaction interaction, InteractionType typeA,
                           InteractionType typeB, Listener listener);
    void removeListener(ListenerId id);

    // Advances the world by `seconds`; non-finite or non-positive times do nothing. Not reentrant:
    // a step asked for from a listener is refused.
    void step(double seconds);
    bool isStepping() const;

    static double toMetres(double pixels) { return pixels / kPixelsPerMetre; }
    static double toPixels(double metres) { return metres * kPixelsPerMetre; }

private:
    friend class Body;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kf
