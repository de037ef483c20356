#pragma once

class MapBot;
class MapBullet;
class MapTank;

namespace kf {
class Body;
}

// How the battlefield's contact rules find the game object behind a physics body. A body's user
// data names its object either directly (a MapTank*, MapBullet* or MapBot*) or, for the battle
// tank and the bullets, through a guarded pointer that stops naming the object once it is gone;
// these read both, and give nullptr for a body of another kind or whose object no longer exists.
class MapBodies {
public:
    MapBodies() = delete;

    static MapTank* tank(const kf::Body& body);
    static MapBullet* bullet(const kf::Body& body);
    static MapBot* bot(const kf::Body& body);
};
