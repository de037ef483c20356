// Steps a space of 200 bodies (tanks, bullets, walls and pickups of a busy arena) and prints the
// cost of one frame step in microseconds.

#include "engine/physics/Space.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace kf;

int main() {
    // The fixed seed repeats the same arena on every run of a build, so that timings can be
    // compared.
    Space space;
    QRandomGenerator rng(7);
    const InteractionType wall("wall"), tank("tank"), bullet("bullet"), pickup("pickup");
    int begins = 0;
    space.addListener(ListenerKind::Begin, Interaction::Collision, wall, bullet,
                      [&](Body&, Body&, Arbiter&) { ++begins; });
    // Pickups are sensor shapes, hence the other interaction kind. Both listeners add to one
    // counter.
    space.addListener(ListenerKind::Begin, Interaction::Sensor, tank, pickup,
                      [&](Body&, Body&, Arbiter&) { ++begins; });
    // A walled 2000 x 2000 arena.
    for (int i = 0; i < 4; ++i) {
        // Odd i gives the side walls at x 0 and 2000, even i the walls at y 0 and 2000.
        const bool vertical = i % 2;
        Body* b = space.createBody(Body::Kind::Static, vertical ? QPointF(i == 1 ? 0 : 2000, 1000)
                                                                : QPointF(1000, i == 0 ? 0 : 2000));
        b->addShape(Shape::box(vertical ? 40 : 2000, vertical ? 2000 : 40).setFilter(1, -3));
        b->addInteractionType(wall);
    }
    // Each coordinate lies from 100 to 1899. Nothing keeps the bodies apart, so some may start
    // overlapping.
    auto randomPoint = [&] { return QPointF(100 + rng.bounded(1800), 100 + rng.bounded(1800)); };
    for (int i = 0; i < 36; ++i) {
        Body* b = space.createBody(Body::Kind::Static, randomPoint());
        b->addShape(Shape::box(80, 80).setFilter(1, -3));
        b->addInteractionType(wall);
    }
    for (int i = 0; i < 40; ++i) {
        Body* b = space.createBody(Body::Kind::Static, randomPoint());
        // In binary, -8 clears the bits 1, 2 and 4, the first filter numbers of walls, pickups and
        // bullets, and keeps 8, that of the tanks.
        b->addShape(Shape::box(60, 60).setSensor(true).setFilter(2, -8));
        b->addInteractionType(pickup);
    }
    for (int i = 0; i < 20; ++i) {
        Body* b = space.createBody(Body::Kind::Dynamic, randomPoint());
        b->addShape(Shape::circle(40).setFilter(8, -1).setElasticity(1));
        b->setMass(5);
        b->setVelocity(QPointF(rng.bounded(400) - 200, rng.bounded(400) - 200));
        b->addInteractionType(tank);
    }
    for (int i = 0; i < 100; ++i) {
        Body* b = space.createBody(Body::Kind::Dynamic, randomPoint());
        b->addShape(Shape::box(10, 10).setFilter(4, -7).setElasticity(1).setFriction(0));
        b->setMass(0.1);
        b->setBullet(true);
        // Up to 1000 units a second on each axis is 16.7 units in a step of 1/60 s, more than the
        // bullet's own side of 10.
        b->setVelocity(QPointF(rng.bounded(2000) - 1000, rng.bounded(2000) - 1000));
        b->addInteractionType(bullet);
    }
    // 4 + 36 walls, 40 pickups, 20 tanks and 100 bullets make 200.
    std::printf("bodies: %d\n", space.bodyCount());
    // The second step length continues from the state the first one left, and the begin count runs
    // on.
    for (double dt : {1.0 / 60, 1.0 / 30}) {
        const int frames = 2000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            space.step(dt);
        // Nanoseconds to microseconds, then per step: 400 ms in total gives 200 us.
        const double us = timer.nsecsElapsed() / 1000.0 / frames;
        std::printf("step of %.4f s: %.1f us per step (%d begin callbacks so far)\n", dt, us, begins);
    }
    return 0;
}
