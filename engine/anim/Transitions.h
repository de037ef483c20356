#pragma once

#include <QEasingCurve>

namespace kf {

// The eases a tween can name. "Strong" is the fifth power; back eases overshoot (by the classic
// 1.70158); elastic eases swing past the end and settle.
enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    StrongIn,
    StrongOut,
    StrongInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    BounceIn,
    BounceOut,
};

// Maps eases to easing curves. A tween that names no ease uses defaultEase(): quadratic ease-out.
class Transitions {
public:
    Transitions() = delete;

    static constexpr Ease defaultEase() { return Ease::QuadOut; }
    static QEasingCurve curve(Ease ease);
    // The eased value at `ratio` (0 to 1): exactly 0 at 0 and exactly 1 at 1.
    static double value(Ease ease, double ratio);
    static double value(const QEasingCurve& curve, double ratio);
};

} // namespace kf
