#pragma once

#include "engine/anim/Animation.h"
#include "engine/anim/Transitions.h"

#include <QByteArray>
#include <QEasingCurve>
#include <QMetaProperty>
#include <QPointer>

#include <functional>
#include <vector>

namespace kf {

// Moves numbers from where they stand to given end values over a duration.
//
// A tween drives numeric properties of its target by name (display objects have "x", "y",
// "alpha", "rotation", "scaleX", "scaleY", "pivotX", "pivotY") and any custom setter. A property's
// start value is read when the tween starts, after its delay. Naming a property that the target
// lacks (or that is not a writable number) writes a trace line and animates nothing.
//
//     juggler.tween(button, 0.3)->animate("alpha", 1)->animate("scaleX", 1)->ease(Ease::BackOut);
//
// Timing: `delay` seconds of waiting, then `repeatCount` passes of `seconds` each (0 = forever),
// `repeatDelay` seconds between passes; with `reverse` every second pass runs backwards (a yoyo).
// No ease named means a quadratic ease-out. Callbacks: onStart once, when the first pass begins;
// onUpdate after every write; onRepeat when a pass ends and another begins; onComplete once at the
// end. The start values are read right after onStart. A tween whose target is destroyed stops
// writing to it.
class Tween : public Animation {
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    using Setter = std::function<void(double)>;

    Tween(QObject* target, double seconds, QObject* parent = nullptr);

    Tween* animate(const char* property, double endValue);
    Tween* animate(Setter setter, double from, double to);
    Tween* ease(Ease ease);
    Tween* ease(const QEasingCurve& curve);
    Tween* delay(double seconds);
    Tween* repeatCount(int count);
    Tween* reverse(bool yoyo);
    Tween* repeatDelay(double seconds);
    Tween* onStart(Callback fn);
    Tween* onUpdate(Callback fn);
    Tween* onComplete(Callback fn);
    Tween* onRepeat(Callback fn);

    QObject* target() const { return m_target; }
    double seconds() const { return m_seconds; }
    double delay() const { return m_delay; }
    int repeatCount() const { return m_repeatCount; }
    bool reverse() const { return m_reverse; }
    double repeatDelay() const { return m_repeatDelay; }
    const QEasingCurve& easingCurve() const { return m_curve; }
    // Seconds since it was created or last sought to, delay included.
    double currentTime() const { return m_elapsed; }
    // The linear position in the current pass, 0 to 1 (1 to 0 on a reversed pass).
    double ratio() const { return m_ratio; }
    // The eased position in the current pass: what the values were last set from.
    double progress() const { return m_progress; }
    // The pass now running, from 0.
    int currentPass() const { return m_pass; }
    // The end value given for a property, or NaN if it is not animated.
    double endValue(const char* property) const;
    bool isAnimating(const char* property) const;

    bool isComplete() const override { return m_complete; }
    double totalDuration() const override;
    void seek(double time) override;
    void advanceTime(double seconds) override;
    bool cancelAimedAt(const QObject* target) override;

protected:
    // A writable numeric property of the target, or an invalid one after a trace line.
    QMetaProperty numericProperty(const char* property) const;

private:
    struct Channel {
        QByteArray name;
        QMetaProperty property; // valid for property channels
        Setter setter;          // set for custom channels
        double start = 0.0;
        double end = 0.0;
    };

    void moveTo(double time);
    // False when a custom setter cancelled or deleted the tween.
    bool apply(double ratio);
    int passes() const;

    QPointer<QObject> m_target;
    std::vector<Channel> m_channels;
    QEasingCurve m_curve;
    double m_seconds = 0.0;
    double m_delay = 0.0;
    double m_repeatDelay = 0.0;
    int m_repeatCount = 1;
    bool m_reverse = false;

    double m_elapsed = 0.0;
    double m_ratio = 0.0;
    double m_progress = 0.0;
    int m_pass = 0;
    bool m_started = false;
    bool m_complete = false;

    Callback m_onStart;
    Callback m_onUpdate;
    Callback m_onComplete;
    Callback m_onRepeat;
};

} // namespace kf
