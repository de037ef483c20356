#pragma once

#include "game/fsm/IState.h"

#include <QString>

namespace kf {
class MovieClip;
}
class Tank;

// The common part of the five tank states: the tank they belong to and the one clip each shows
// while it is current, built from the tank's store on enter and freed on exit.
class TankState : public IState {
public:
    explicit TankState(Tank* tank) : m_tank(tank) {}

    kf::MovieClip* clip() const { return m_clip; }

protected:
    // A clip of the frames named by `prefix`, centred on the tank and animated by the main juggler;
    // on top of the tank's parts, or under all of them.
    kf::MovieClip* buildClip(const QString& prefix, double fps, bool loop, bool onTop);
    void freeClip();
    // A clip that has played to its end; a clip without frames counts as ended at once.
    bool clipEnded() const;

    Tank* m_tank;
    kf::MovieClip* m_clip = nullptr;
};
