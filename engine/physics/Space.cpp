/*
 * Runs the Box2D world behind Space and Body. While Box2D steps, the contact callbacks only count
 * touching fixture pairs and queue events; dispatch() hands these to the listeners after the
 * sub-step, when bodies may be changed again. A body removed by a listener is disabled at once but
 * destroyed when the dispatch ends, because queued events still point to it. Two things keep
 * events out of the queue: the silent counter while this code itself ends contacts, and
 * ignoredPairs for collisions a listener has ignored.
 */
#include "engine/physics/Space.h"

#include <box2d/box2d.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace kf {

namespace {

// One division by 100 serves positions, velocities and forces alike, since each is linear in
// length: 250 pixels per second become 2.5 metres per second.
b2Vec2 toWorld(QPointF p) {
    return b2Vec2(float(Space::toMetres(p.x())), float(Space::toMetres(p.y())));
}

QPointF fromWorld(const b2Vec2& v) {
    return QPointF(Space::toPixels(v.x), Space::toPixels(v.y));
}

// Relies on createBody() storing the Body pointer before the body can get a fixture, so a fixture
// met in a contact leads back to its Body.
Body* bodyOf(b2Fixture* fixture) {
    return reinterpret_cast<Body*>(fixture->GetBody()->GetUserData().pointer);
}

} // namespace

struct Space::Impl : b2ContactListener {
    // Two bodies (lower serial first) and how they touch.
    using PairKey = std::tuple<std::uint64_t, std::uint64_t, Interaction>;
    // Counts fixture pairs, not bodies, so two bodies with several shapes begin once and end once.
    // A pair can have a Collision and a Sensor entry at the same time, since the interaction is
    // part of the key.
    struct Touching {
        Body* lo = nullptr;
        Body* hi = nullptr;
        int fixturePairs = 0;
    };
    struct BodyMotion {
        b2Vec2 velocity;
        float angularVelocity = 0;
    };
    // An event waiting for dispatch(). The raw pointers hold because bodies removed by listeners
    // outlive the dispatch; the motions are filled for Begin events and stay zero for the others.
    struct Pending {
        ListenerKind kind;
        Interaction interaction;
        Body* lo;
        Body* hi;
        BodyMotion loMotion; // at the moment the contact began
        BodyMotion hiMotion;
    };
    // Held by shared_ptr, so a listener that removes itself does not destroy the function that is
    // running.
    struct ListenerEntry {
        ListenerId id;
        ListenerKind kind;
        Interaction interaction;
        InteractionType typeA;
        InteractionType typeB;
        Listener fn;
        bool removed = false;
    };

    Space* owner;
    b2World world{b2Vec2(0, 0)};
    std::vector<std::unique_ptr<Body>> bodies;
    std::uint64_t nextSerial = 1;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;
    ListenerId nextListenerId = 1;
    std::map<PairKey, Touching> touching;
    std::vector<Pending> pending;
    // Collisions ignored for the rest of this step. Their touching may flicker while they pass
    // through each other; listeners hear nothing of it until the step's end, when a pair that no
    // longer touches gets its end callback.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<Body*, Body*>> ignoredPairs;
    std::vector<Body*> doomed;
    bool stepping = false;
    bool dispatching = false;
    std::uint64_t dispatchNumber = 0;
    int silent = 0; // contacts ended by our own disable/destroy send no end callbacks

    explicit Impl(Space* space) : owner(space) {
        world.SetContactListener(this);
        // A sleeping body keeps stale contacts: a pickup coming back under a resting tank, or a
        // resting body moved by hand, would never begin or end. Bodies here are few; stay awake.
        world.SetAllowSleeping(false);
    }

    static BodyMotion motionOf(const Body* b) {
        return {b->b2()->GetLinearVelocity(), b->b2()->GetAngularVelocity()};
    }

    // Serials are unique within a space, so a pair gets the same key whichever fixture Box2D names
    // first.
    static std::pair<Body*, Body*> ordered(Body* a, Body* b) {
        return a->serial() < b->serial() ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    static Interaction interactionOf(b2Contact* c) {
        return c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor() ? Interaction::Sensor
                                                                            : Interaction::Collision;
    }

    void BeginContact(b2Contact* contact) override {
        auto [lo, hi] = ordered(bodyOf(contact->GetFixtureA()), bodyOf(contact->GetFixtureB()));
        const Interaction interaction = interactionOf(contact);
        Touching& t = touching[PairKey(lo->serial(), hi->serial(), interaction)];
        t.lo = lo;
        t.hi = hi;
        // The count goes up even when no event is queued, so that EndContact stays in balance. If
        // two boxes of one body land on a wall, the first makes the count 1 and queues Begin, the
        // second makes it 2 and queues nothing.
        if (++t.fixturePairs == 1 && silent == 0 && !isIgnored(lo, hi, interaction))
            pending.push_back({ListenerKind::Begin, interaction, lo, hi, motionOf(lo), motionOf(hi)});
    }

    void EndContact(b2Contact* contact) override {
        auto [lo, hi] = ordered(bodyOf(contact->GetFixtureA()), bodyOf(contact->GetFixtureB()));
        const Interaction interaction = interactionOf(contact);
        auto it = touching.find(PairKey(lo->serial(), hi->serial(), interaction));
        if (it == touching.end())
            return;
        // With two fixture pairs touching, the first to part leaves 1 and the bodies still touch;
        // the second leaves 0, which drops the entry and queues End.
        if (--it->second.fixturePairs > 0)
            return;
        touching.erase(it);
        if (silent == 0 && !isIgnored(lo, hi, interaction))
            pending.push_back({ListenerKind::End, interaction, lo, hi, {}, {}});
    }

    // Box2D enables a contact again at each update, so an ignored pair has to be switched off here
    // in every sub-step for which it is ignored.
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (ignoredPairs.empty())
            return;
        auto [lo, hi] = ordered(bodyOf(contact->GetFixtureA()), bodyOf(contact->GetFixtureB()));
        if (ignoredPairs.count({lo->serial(), hi->serial()}))
            contact->SetEnabled(false);
    }

    // Covers collisions only: sensor overlaps between the same two bodies are still reported.
    bool isIgnored(const Body* lo, const Body* hi, Interaction interaction) const {
        return interaction == Interaction::Collision && !ignoredPairs.empty() &&
               ignoredPairs.count({lo->serial(), hi->serial()});
    }

    // At the end of a step: ignored pairs that stopped touching end now; the rest stay touching.
    void endIgnoredPairs() {
        for (const auto& [key, bodiesOfPair] : ignoredPairs) {
            if (!touching.count(PairKey(key.first, key.second, Interaction::Collision)))
                pending.push_back({ListenerKind::End,
                                   Interaction::Collision,
                                   bodiesOfPair.first,
                                   bodiesOfPair.second,
                                   {},
                                   {}});
        }
        // After this, pairs still touching count as ordinary ones: the Ongoing round of the same
        // step includes them, and a later parting queues a normal End.
        ignoredPairs.clear();
    }

    // A disabled body is stamped with the dispatch number, so the silence lapses by itself at the
    // next dispatch and holds within this one even if the body is enabled again. Numbers in use
    // start at 1, so the initial stamp of 0 matches none.
    bool silenced(const Body* b) const {
        return b->isRemoved() || (dispatching && b->m_silencedInDispatch == dispatchNumber);
    }

    void deliver(const Pending& ev) {
        bool ignoreApplied = false;
        // A copy: listeners added now are first called by the next event, removed ones are skipped.
        const std::vector<std::shared_ptr<ListenerEntry>> current = listeners;
        for (const std::shared_ptr<ListenerEntry>& l : current) {
            // Checked before each listener, because the one before may have removed or disabled
            // either body.
            if (silenced(ev.lo) || silenced(ev.hi))
                return;
            if (l->removed || l->kind != ev.kind || l->interaction != ev.interaction)
                continue;
            Body* first = nullptr;
            Body* second = nullptr;
            // Tries both orders so the listener gets the bodies in the order of its types. When
            // both orders fit, as with two equal types, the lower serial comes first and the
            // listener still runs once.
            if (ev.lo->hasInteractionType(l->typeA) && ev.hi->hasInteractionType(l->typeB)) {
                first = ev.lo;
                second = ev.hi;
            } else if (ev.hi->hasInteractionType(l->typeA) && ev.lo->hasInteractionType(l->typeB)) {
                first = ev.hi;
                second = ev.lo;
            } else {
                continue;
            }
            Arbiter arbiter(ev.kind, ev.interaction, first, second);
            l->fn(*first, *second, arbiter);
            // Applied at the first request only, so a later listener asking again does not
            // overwrite velocities set in between. The remaining listeners still hear of the
            // event.
            if (arbiter.isIgnored() && !ignoreApplied && ev.kind == ListenerKind::Begin &&
                ev.interaction == Interaction::Collision) {
                ignoreApplied = true;
                ignoredPairs[{ev.lo->serial(), ev.hi->serial()}] = {ev.lo, ev.hi};
                // The solver has already acted on this contact in the finished sub-step; the
                // motion saved in BeginContact predates that push.
                restore(ev.lo, ev.loMotion);
                restore(ev.hi, ev.hiMotion);
            }
        }
    }

    void restore(Body* b, const BodyMotion& m) {
        if (b->isRemoved() || b->kind() == Body::Kind::Static)
            return;
        b->b2()->SetLinearVelocity(m.velocity);
        b->b2()->SetAngularVelocity(m.angularVelocity);
    }

    void dispatch(bool withOngoing) {
        dispatching = true;
        ++dispatchNumber;
        std::vector<Pending> events;
        // The queue is taken over whole, so the loop walks a vector that nothing called from a
        // listener can change.
        events.swap(pending);
        for (const Pending& ev : events)
            deliver(ev);
        if (withOngoing) {
            // Copied out first, because a listener that disables or removes a body erases entries
            // from touching through EndContact, which would break a loop over the map itself.
            std::vector<Pending> ongoing;
            ongoing.reserve(touching.size());
            for (const auto& [key, t] : touching)
                ongoing.push_back({ListenerKind::Ongoing, std::get<2>(key), t.lo, t.hi, {}, {}});
            for (const Pending& ev : ongoing)
                deliver(ev);
        }
        dispatching = false;
        std::vector<Body*> dying;
        dying.swap(doomed);
        for (Body* b : dying)
            destroy(b);
        pending.clear(); // contacts ended silently while listeners ran leave nothing behind
    }

    // The order matters: DestroyBody may call EndContact, which reads the serial from the Body, so
    // the Body object is freed last. The pointer is dead after this call.
    void destroy(Body* b) {
        ++silent;
        world.DestroyBody(b->b2());
        --silent;
        for (auto it = touching.begin(); it != touching.end();) {
            if (it->second.lo == b || it->second.hi == b)
                it = touching.erase(it);
            else
                ++it;
        }
        for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();) {
            if (it->second.first == b || it->second.second == b)
                it = ignoredPairs.erase(it);
            else
                ++it;
        }
        auto it = std::find_if(bodies.begin(), bodies.end(),
                               [b](const std::unique_ptr<Body>& p) { return p.get() == b; });
        if (it != bodies.end())
            bodies.erase(it);
    }
};

Body::Body(Space* space, Kind kind, std::uint64_t serial, b2Body* body)
    : m_space(space), m_kind(kind), m_serial(serial), m_body(body) {}

// CreateFixture clones the shape, so the local shapes only need to live until that call; they are
// declared outside the branches because def.shape points to one of them.
int Body::addShape(const Shape& shape) {
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef def;
    if (shape.type() == Shape::Type::Circle) {
        circle.m_radius = float(Space::toMetres(shape.radius()));
        circle.m_p = toWorld(shape.offset());
        def.shape = &circle;
    } else {
        // SetAsBox takes half extents: a box 50 pixels wide passes 0.25 metres.
        polygon.SetAsBox(float(Space::toMetres(shape.size().width() / 2)),
                         float(Space::toMetres(shape.size().height() / 2)), toWorld(shape.offset()), 0);
        def.shape = &polygon;
    }
    def.isSensor = shape.isSensor();
    def.density = shape.isSensor() ? 0.0f : float(shape.density());
    def.friction = float(shape.friction());
    def.restitution = float(shape.elasticity());
    def.filter.categoryBits = shape.categoryBits();
    def.filter.maskBits = shape.maskBits();
    // In Box2D a shared non-zero group index overrides the category and mask bits; zero leaves the
    // decision to them.
    def.filter.groupIndex = 0;
    m_body->CreateFixture(&def);
    m_shapes.append(shape);
    // Creating a fixture can make Box2D work out the mass from the densities again, so an explicit
    // mass has to be put back.
    applyMass();
    return int(m_shapes.size()) - 1;
}

QPointF Body::position() const {
    return fromWorld(m_body->GetPosition());
}
void Body::setPosition(QPointF position) {
    m_body->SetTransform(toWorld(position), m_body->GetAngle());
}
double Body::rotation() const {
    return m_body->GetAngle();
}
void Body::setRotation(double radians) {
    m_body->SetTransform(m_body->GetPosition(), float(radians));
}
QPointF Body::velocity() const {
    return fromWorld(m_body->GetLinearVelocity());
}
void Body::setVelocity(QPointF velocity) {
    m_body->SetLinearVelocity(toWorld(velocity));
}
double Body::angularVelocity() const {
    return m_body->GetAngularVelocity();
}
void Body::setAngularVelocity(double radiansPerSecond) {
    m_body->SetAngularVelocity(float(radiansPerSecond));
}
double Body::mass() const {
    return m_body->GetMass();
}
void Body::setBullet(bool bullet) {
    m_body->SetBullet(bullet);
}
bool Body::isBullet() const {
    return m_body->IsBullet();
}
bool Body::isEnabled() const {
    return m_body->IsEnabled();
}

void Body::setMass(double kilograms) {
    // Written as a negation so that NaN fails too; a refused value leaves the earlier mass in
    // force.
    if (!(kilograms > 0) || !std::isfinite(kilograms))
        return;
    m_explicitMass = kilograms;
    applyMass();
}

void Body::applyMass() {
    if (m_explicitMass <= 0 || m_kind != Kind::Dynamic)
        return;
    // Starts again from what the densities give, then scales. With a density mass of 2 and an
    // inertia of 6, an explicit mass of 10 gives a factor of 5 and an inertia of 30. The centre of
    // mass stays where the shapes put it.
    m_body->ResetMassData();
    b2MassData md;
    m_body->GetMassData(&md);
    if (md.mass > 0)
        md.I *= float(m_explicitMass / md.mass);
    md.mass = float(m_explicitMass);
    m_body->SetMassData(&md);
}

void Body::setEnabled(bool enabled) {
    if (m_removed || enabled == m_body->IsEnabled())
        return;
    Space::Impl& s = *m_space->d;
    if (!enabled) {
        if (s.dispatching)
            m_silencedInDispatch = s.dispatchNumber;
        // Disabling makes Box2D end the body's contacts inside this call; EndContact then still
        // cleans up touching, but queues no End event.
        ++s.silent;
        m_body->SetEnabled(false);
        --s.silent;
    } else {
        m_body->SetEnabled(true);
    }
}

void Body::addInteractionType(InteractionType type) {
    if (!m_types.contains(type))
        m_types.append(type);
}

void Body::removeInteractionType(InteractionType type) {
    m_types.removeAll(type);
}

Space::Space() : d(std::make_unique<Impl>(this)) {}

Space::~Space() {
    // Impl is itself the contact listener, so it is detached before it is torn down.
    d->world.SetContactListener(nullptr);
    // b2World frees its bodies itself; the Body objects go with the vector.
}

Body* Space::createBody(Body::Kind kind, QPointF position, double rotation) {
    b2BodyDef def;
    def.type = kind == Body::Kind::Static    ? b2_staticBody
               : kind == Body::Kind::Dynamic ? b2_dynamicBody
                                             : b2_kinematicBody;
    def.position = toWorld(position);
    def.angle = float(rotation);
    b2Body* b = d->world.CreateBody(&def);
    // The constructor is private to Body and its friend Space, which rules out make_unique. The
    // vector holds pointers, so a Body keeps its address as the vector grows.
    auto body = std::unique_ptr<Body>(new Body(this, kind, d->nextSerial++, b));
    b->GetUserData().pointer = reinterpret_cast<uintptr_t>(body.get());
    d->bodies.push_back(std::move(body));
    return d->bodies.back().get();
}

void Space::removeBody(Body* body) {
    if (!body || body->m_removed || !contains(body))
        return;
    // The body still sits in the events being delivered, so it is only marked, cut off from its
    // contacts and queued; dispatch() destroys it at its end.
    if (d->dispatching) {
        body->m_removed = true;
        ++d->silent;
        body->b2()->SetEnabled(false);
        --d->silent;
        d->doomed.push_back(body);
        return;
    }
    d->destroy(body);
}

bool Space::contains(const Body* body) const {
    return body && &body->space() == this &&
           std::any_of(d->bodies.begin(), d->bodies.end(),
                       [body](const std::unique_ptr<Body>& p) { return p.get() == body; });
}

int Space::bodyCount() const {
    // Bodies waiting in doomed are still in the vector: with 5 bodies and 1 just removed by a
    // listener, this gives 4.
    return int(d->bodies.size()) - int(d->doomed.size());
}

Space::ListenerId Space::addListener(ListenerKind kind, Interaction interaction, InteractionType typeA,
                                     InteractionType typeB, Listener listener) {
    auto entry = std::make_shared<Impl::ListenerEntry>();
    entry->id = d->nextListenerId++;
    entry->kind = kind;
    entry->interaction = interaction;
    entry->typeA = typeA;
    entry->typeB = typeB;
    entry->fn = std::move(listener);
    d->listeners.push_back(entry);
    return entry->id;
}

// The flag reaches the copy of the list that deliver() may be walking, where erasing from the list
// alone would not stop a later call.
void Space::removeListener(ListenerId id) {
    auto it =
        std::find_if(d->listeners.begin(), d->listeners.end(), [id](const auto& l) { return l->id == id; });
    if (it == d->listeners.end())
        return;
    (*it)->removed = true;
    d->listeners.erase(it);
}

bool Space::isStepping() const {
    return d->stepping;
}

void Space::step(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    // The flag stays set through the dispatches, so this also catches a call from a listener.
    if (d->stepping) {
        qWarning("[Space] step asked for while stepping; refused");
        return;
    }
    d->stepping = true;
    // 0.04 s is 2.4 sub-steps and becomes 3; 1 s would need 60 and is held to 8 of 0.125 s. The
    // small subtraction stops a rounding error just above a whole number, as 0.05 s could give
    // with 3, from adding a sub-step.
    const int subSteps = std::clamp(int(std::ceil(seconds / kMaxSubStep - 1e-9)), 1, kMaxSubSteps);
    const float h = float(seconds / subSteps);
    for (int i = 0; i < subSteps; ++i) {
        // Box2D clears forces after each step, so they are applied anew for every sub-step.
        for (const auto& b : d->bodies) {
            const QPointF f = b->m_constantForce;
            if ((f.x() != 0 || f.y() != 0) && b->kind() == Body::Kind::Dynamic && b->isEnabled())
                b->b2()->ApplyForceToCenter(toWorld(f), true);
        }
        d->world.Step(h, 8, 3);
        const bool last = i == subSteps - 1;
        // Comes before the dispatch, so End events of ignored pairs still reach the listeners in
        // this step.
        if (last)
            d->endIgnoredPairs();
        d->dispatch(last);
    }
    d->ignoredPairs.clear(); // those ignored by the last dispatch
    d->stepping = false;
}

} // namespace kf
