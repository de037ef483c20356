#pragma once
#include "engine/display/Quad.h"
#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/physics/Space.h"
#include "game/data/GameData.h"
#include "game/ui/hud/GameHud.h"

#include <cmath>

// A minimal player tank for driving tests: it reads the HUD the way the real tank does (movement
// stick as a force of 5000 per unit of deflection, friction 0.8 per update when released, the aim
// from the pad or the aim stick) and lives on a dynamic body of a real space.
class StandInTank : public kf::Quad {
public:
    StandInTank(kf::Space& space, QPointF at) : kf::Quad(40, 40, Qt::darkGreen) {
        setPivot(20, 20);
        setPosition(at.x(), at.y());
        body = space.createBody(kf::Body::Kind::Dynamic, at);
        body->addShape(kf::Shape::circle(20));
        body->setMass(1);
    }

    void update(double dt, GameHud& hud) {
        if (HudStick* move = hud.rightStick()) {
            velocity += move->deflection() * 5000 * dt;
            const double speed = std::hypot(velocity.x(), velocity.y());
            if (speed > 300)
                velocity *= 300 / speed;
            if (!move->isTouched())
                velocity *= 0.8;
        }
        body->setVelocity(velocity);
        const bool tap = GameData::isTapShooting;
        HudStick* aimStick = hud.leftStick();
        aiming = tap ? hud.isShootPadTouched() : (aimStick && aimStick->isTouched());
        if (aiming) {
            const QPointF d = tap ? hud.getShootingDirection(this) : aimStick->deflection();
            turret = std::atan2(d.y(), d.x());
            ++shots;
        }
    }
    void follow() { setPosition(body->position().x(), body->position().y()); }

    kf::Body* body = nullptr;
    QPointF velocity;
    double turret = 0;
    bool aiming = false;
    int shots = 0;
};
