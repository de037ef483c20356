#pragma once

#include "engine/anim/Animation.h"

#include <QList>

#include <functional>
#include <vector>

namespace kf {

// Tweens, delayed calls, plain calls and nested timelines placed at times on one playhead.
//
// append() starts a child when everything before it has ended (a sequence); appendParallel()
// starts several together; appendStaggered() starts each next one `interval` seconds after the
// previous; insert() puts one at a given time. A nested timeline is a group. The timeline takes
// ownership of its children; they must have an end (nothing that repeats for ever).
//
// A new timeline is paused at its start. It plays forward (play, playFromStart) or backward
// (reverse, reverseFromEnd) as the juggler advances it; played backward it ends exactly at the
// values its children started from. A child's start values are read the first time the playhead
// reaches it. Plain calls run when the playhead passes them going forward. A timeline is never
// complete for the juggler: it stays to be played again until it is removed or its owner goes.
class Timeline : public Animation {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit Timeline(QObject* parent = nullptr);

    Timeline* insert(Animation* child, double at);
    Timeline* append(Animation* child, double gap = 0.0);
    Timeline* appendParallel(const QList<Animation*>& children);
    Timeline* appendStaggered(const QList<Animation*>& children, double interval);
    Timeline* call(Callback fn);
    Timeline* callAt(double at, Callback fn);
    // Reaching the end going forward, and the start going backward.
    Timeline* onComplete(Callback fn);
    Timeline* onReverseComplete(Callback fn);

    void play();
    void reverse();
    void playFromStart();
    void reverseFromEnd();
    void pause();
    // Puts the playhead at `position` (clamped to 0..duration). Plain calls on the way do not run;
    // children moved forward still run their own callbacks.
    void seek(double position) override;

    bool isPlaying() const { return m_playing; }
    bool isReversed() const { return m_reversed; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool atEnd() const { return m_position >= m_duration; }
    bool atStart() const { return m_position <= 0.0; }
    int childCount() const { return int(m_children.size()); }

    bool isComplete() const override { return false; }
    double totalDuration() const override { return m_duration; }
    void advanceTime(double seconds) override;
    bool cancelAimedAt(const QObject* target) override;

protected:
    void cancelled() override;

private:
    struct Child {
        Animation* animation = nullptr; // or a plain call:
        Callback call;
        double start = 0.0;
        double span = 0.0;
        double last = -1.0; // the child's local time last set; -1 while never reached
        bool called = false;
    };

    // False when a callback cancelled or deleted the timeline.
    bool moveTo(double position, bool runCalls);
    void place(Child child);

    std::vector<Child> m_children; // in order of start
    double m_duration = 0.0;
    double m_position = 0.0;
    bool m_playing = false;
    bool m_reversed = false;
    Callback m_onComplete;
    Callback m_onReverseComplete;
};

} // namespace kf
