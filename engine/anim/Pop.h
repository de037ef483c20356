#pragma once

#include <QObject>

namespace kf {

class Juggler;
class Tween;

// Things that appear and disappear: popping in grows an object to scale 1 and alpha 1 with an
// overshooting ease-out (back-out), popping out shrinks it to scale 0 and alpha 0 with an
// overshooting ease-in (back-in); a fade changes the alpha only.
//
// Whatever drives the alpha, an object whose alpha has reached 0 is also hidden (its "visible"
// property false), so that it takes no touches, and one whose alpha rises above 0 is shown. This
// holds at every write, forward or backward, so the tweens work inside timelines too.
//
// The make* functions give tweens that are added nowhere (for a timeline, or to add oneself);
// the others add them to the main juggler (or `juggler`), owned by the target, so disposing the
// target cancels them.
class Pop {
public:
    Pop() = delete;

    // The scale and alpha an object pops in from when the caller does not say (set at once).
    static constexpr double FromScale = 0.0;

    static Tween* makeIn(QObject* target, double seconds);
    static Tween* makeOut(QObject* target, double seconds);
    static Tween* makeFade(QObject* target, double alpha, double seconds);

    // Sets scale `fromScale` and alpha 0 at once, then pops in after `delay`.
    static Tween* in(QObject* target, double seconds, double delay = 0, double fromScale = FromScale,
                     Juggler* juggler = nullptr);
    static Tween* out(QObject* target, double seconds, double delay = 0, Juggler* juggler = nullptr);
    static Tween* fade(QObject* target, double alpha, double seconds, double delay = 0,
                       Juggler* juggler = nullptr);

    // Shows the object when its alpha is above 0 and hides it at 0.
    static void syncVisible(QObject* target);
};

} // namespace kf
