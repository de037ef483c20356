/*
 * Keeps child animations and plain calls sorted by start time and maps one playhead onto them.
 * Both advanceTime() and seek() go through moveTo(), which turns the playhead into each child's
 * local time and seeks the child there; only advanceTime() lets plain calls run. The append
 * functions place things relative to m_duration, which place() extends, so the order of the
 * building calls matters. Callbacks may cancel or delete the timeline, so moveTo() reports whether
 * its caller may go on.
 */
#include "engine/anim/Timeline.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kf {

namespace {
constexpr double kTimeEpsilon = 1e-9;

// NaN, infinite and negative times become 0, so a start or gap can never lie before the timeline's
// own start.
double sanitized(double seconds) {
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}
} // namespace

Timeline::Timeline(QObject* parent) : Animation(parent) {}

void Timeline::place(Child child) {
    // upper_bound puts a child after those with an equal start, so ties keep the order of
    // insertion, and moveTo() lets the later one win.
    const auto at = std::upper_bound(m_children.begin(), m_children.end(), child.start,
                                     [](double start, const Child& c) { return start < c.start; });
    // Read before the move below empties child. The duration only grows: a child at 1 with span 2
    // extends a duration of 2.5 to 3, but leaves one of 4 alone.
    m_duration = std::max(m_duration, child.start + child.span);
    m_children.insert(at, std::move(child));
}

Timeline* Timeline::insert(Animation* child, double at) {
    if (!child || child == this)
        return this;
    // The span is read once, here. Delays, repeats and nested children must be set before the
    // child is inserted, or its slot keeps the old length.
    const double span = child->totalDuration();
    if (!std::isfinite(span)) {
        qWarning().noquote() << "[Timeline] a child that repeats for ever cannot be placed; dropped";
        // Ownership passes even when the child is refused, so the caller's pointer is dead after
        // this.
        delete child;
        return this;
    }
    child->setParent(this);
    Child c;
    c.animation = child;
    c.start = sanitized(at);
    c.span = span;
    place(std::move(c));
    return this;
}

Timeline* Timeline::append(Animation* child, double gap) {
    return insert(child, m_duration + sanitized(gap));
}

Timeline* Timeline::appendParallel(const QList<Animation*>& children) {
    // Read once, because each insert() may push m_duration further and the next child would then
    // start too late.
    const double at = m_duration;
    for (Animation* child : children)
        insert(child, at);
    return this;
}

Timeline* Timeline::appendStaggered(const QList<Animation*>& children, double interval) {
    // Starts are spaced by the interval, whatever the children's lengths: from a duration of 2
    // with interval 0.5 they are 2, 2.5 and 3.
    const double at = m_duration;
    interval = sanitized(interval);
    for (int i = 0; i < children.size(); ++i)
        insert(children[i], at + i * interval);
    return this;
}

Timeline* Timeline::call(Callback fn) {
    return callAt(m_duration, std::move(fn));
}

Timeline* Timeline::callAt(double at, Callback fn) {
    if (!fn)
        return this;
    Child c;
    c.call = std::move(fn);
    c.start = sanitized(at);
    // A call at the playhead already passed stays behind it until the playhead comes back.
    c.called = c.start < m_position;
    place(std::move(c));
    return this;
}

Timeline* Timeline::onComplete(Callback fn) {
    m_onComplete = std::move(fn);
    return this;
}

Timeline* Timeline::onReverseComplete(Callback fn) {
    m_onReverseComplete = std::move(fn);
    return this;
}

void Timeline::play() {
    if (isCancelled())
        return;
    m_playing = true;
    m_reversed = false;
}

void Timeline::reverse() {
    if (isCancelled())
        return;
    m_playing = true;
    m_reversed = true;
}

void Timeline::playFromStart() {
    // A seek to 0 also marks the plain calls as due again, so they run on each replay.
    seek(0.0);
    play();
}

void Timeline::reverseFromEnd() {
    seek(m_duration);
    reverse();
}

void Timeline::pause() {
    m_playing = false;
}

void Timeline::seek(double position) {
    if (std::isfinite(position))
        moveTo(position, false);
}

void Timeline::advanceTime(double seconds) {
    if (!m_playing || isCancelled() || !std::isfinite(seconds) || seconds < 0.0)
        return;
    QPointer<Timeline> alive(this);
    const double target = m_reversed ? m_position - seconds : m_position + seconds;
    // After false the timeline may already be deleted, so no member may be touched.
    if (!moveTo(target, true))
        return;
    if (!m_reversed && m_position >= m_duration) {
        // Cleared before the callback, so that a callback which calls playFromStart() to loop is
        // not stopped again afterwards.
        m_playing = false;
        if (m_onComplete)
            m_onComplete();
    } else if (m_reversed && m_position <= 0.0) {
        m_playing = false;
        if (m_onReverseComplete)
            m_onReverseComplete();
    }
}

bool Timeline::moveTo(double position, bool runCalls) {
    if (isCancelled())
        return false;
    position = std::clamp(position, 0.0, m_duration);
    // Summed frame times can fall a hair short of the end; snapping lets the exact comparisons in
    // advanceTime() and atEnd() hold.
    if (position > m_duration - kTimeEpsilon)
        position = m_duration;
    const double previous = m_position;
    const bool forward = position >= previous;
    m_position = position;

    QPointer<Timeline> alive(this);
    // The count is fixed and children are reached by index, since a callback may add children and
    // reallocate the vector.
    const size_t n = m_children.size();
    // Forward the children are set in order of start, backward in the reverse order, so that
    // when two of them drive one property the later one (in the direction of play) wins.
    for (size_t k = 0; k < n; ++k) {
        const size_t i = forward ? k : n - 1 - k;
        Child& c = m_children[i];
        if (c.animation) {
            if (position < c.start && c.last < 0.0)
                continue; // never reached: leave its target alone
            // For a child at 2 with span 1, playhead 2.4 gives 0.4 and playhead 5 gives 1. Going
            // back to 1 gives 0, which returns the child to its start values.
            const double local = std::clamp(position - c.start, 0.0, c.span);
            // A child already at this local time is not sought again, so a finished one does not
            // overwrite its target on every frame.
            if (local == c.last)
                continue;
            // Everything needed from c is stored or copied before the seek, whose callbacks may
            // move the vector and leave c dangling.
            c.last = local;
            Animation* child = c.animation;
            child->seek(local);
        } else if (!runCalls || !forward) {
            // Calls at or after the playhead are due again when it next passes them forward.
            c.called = c.start < position;
        } else if (!c.called && c.start <= position) {
            // Marked before it runs, so a call that moves the playhead itself is not run a second
            // time.
            c.called = true;
            Callback fn = c.call; // the call may add children and move the vector
            fn();
        }
        if (!alive || isCancelled())
            return false;
    }
    return true;
}

// A cancelled child keeps its slot in the list; a cancelled Tween simply ignores later seeks.
bool Timeline::cancelAimedAt(const QObject* target) {
    for (auto& c : m_children)
        if (c.animation)
            c.animation->cancelAimedAt(target);
    // Its calls and its other children still belong to its owner: the timeline stays.
    return false;
}

void Timeline::cancelled() {
    m_playing = false;
    for (auto& c : m_children)
        if (c.animation)
            c.animation->cancel();
}

} // namespace kf
