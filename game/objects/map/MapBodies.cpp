/*
 * Resolves a physics body to its map-side object by the type stored in the user data: the plain
 * pointer first, then, for tanks and bullets, the object's own fromBody and onMap.
 */
#include "game/objects/map/MapBodies.h"

#include "engine/physics/Body.h"
#include "game/objects/bullets/Bullet.h"
#include "game/objects/map/MapBot.h"
#include "game/objects/map/MapBullet.h"
#include "game/objects/map/MapTank.h"
#include "game/objects/tank/Tank.h"

#include <any>

namespace {
template <class T> T* direct(const kf::Body& body) {
    // The match is on the exact stored type: a pointer stored as a derived class does not count as
    // T*.
    T* const* p = std::any_cast<T*>(&body.userData());
    return p ? *p : nullptr;
}
} // namespace

MapTank* MapBodies::tank(const kf::Body& body) {
    if (MapTank* tank = direct<MapTank>(body))
        return tank;
    Tank* tank = Tank::fromBody(body);
    return tank ? &tank->onMap() : nullptr;
}

MapBullet* MapBodies::bullet(const kf::Body& body) {
    if (MapBullet* bullet = direct<MapBullet>(body))
        return bullet;
    Bullet* bullet = Bullet::fromBody(body);
    return bullet ? &bullet->onMap() : nullptr;
}

MapBot* MapBodies::bot(const kf::Body& body) {
    return direct<MapBot>(body);
}
