#pragma once

#include "engine/anim/Animatable.h"

#include <QObject>

namespace kf {

// Base of everything with a start, an end and callbacks that a juggler or a timeline drives:
// tweens, delayed calls and timelines.
//
// An animation that is cancelled never calls another of its callbacks, not even the rest of the
// ones due in the advance that is running when it is cancelled. A callback may delete a
// caller-owned animation or cancel it; the animation notices and stops touching itself.
class Animation : public QObject, public Animatable {
    Q_OBJECT
public:
    explicit Animation(QObject* parent = nullptr);

    // True once it has played to its end (a timeline never completes: it can be played again).
    virtual bool isComplete() const = 0;
    // Seconds from its start to its end, delays and repeats included; infinity when it repeats
    // forever.
    virtual double totalDuration() const = 0;
    // Puts it at `time` seconds from its start, as a timeline's playhead does. Moving forward runs
    // the callbacks passed on the way; moving backward only sets values.
    virtual void seek(double time) = 0;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // Cancels whatever part of it writes to `target`. Returns true when nothing of it is left.
    virtual bool cancelAimedAt(const QObject* target);

protected:
    virtual void cancelled() {}

private:
    bool m_cancelled = false;
};

} // namespace kf
