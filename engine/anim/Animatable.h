#pragma once

namespace kf {

// Anything a juggler advances once a frame: tweens, delayed calls, movie clips.
class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void advanceTime(double seconds) = 0;
};

} // namespace kf
