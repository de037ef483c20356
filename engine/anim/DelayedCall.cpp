/*
 * Works out how many calls are due by the current time and makes the missing ones. advanceTime()
 * and forward seeks share moveTo(), while a backward seek only lowers the time and the count.
 */
#include "engine/anim/DelayedCall.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kf {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

DelayedCall::DelayedCall(double seconds, Callback fn, int repeatCount, QObject* parent)
    : Animation(parent), m_fn(std::move(fn)), m_seconds(seconds), m_repeatCount(std::max(0, repeatCount)) {
    if (!std::isfinite(m_seconds) || m_seconds < 0.0) {
        qWarning().noquote() << "[DelayedCall] invalid interval" << seconds << "taken as 0";
        m_seconds = 0.0;
    }
}

double DelayedCall::totalDuration() const {
    if (m_repeatCount == 0)
        return std::numeric_limits<double>::infinity();
    return m_seconds * m_repeatCount;
}

void DelayedCall::advanceTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0)
        return;
    moveTo(m_elapsed + seconds, true);
}

void DelayedCall::seek(double time) {
    if (!std::isfinite(time))
        return;
    // Going back in time undoes no call; a later forward move makes the calls due again.
    if (time < m_elapsed) {
        m_elapsed = std::max(0.0, time);
        // With an interval of 2 and three calls made, going back to 4.5 leaves a count of 2, so
        // the third is due again at 6.
        m_calls =
            m_seconds > 0.0 ? std::min(m_calls, int(std::floor(m_elapsed / m_seconds + kTimeEpsilon))) : 0;
        m_complete = false;
        return;
    }
    moveTo(time, false);
}

void DelayedCall::moveTo(double time, bool stepped) {
    if (isCancelled() || m_complete)
        return;
    m_elapsed = std::min(time, totalDuration());
    long long due;
    // The epsilon absorbs rounding: 0.3 / 0.1 comes out just under 3 and would lose a call. With
    // no interval, each advance makes one call, but a seek makes only the first.
    if (m_seconds > 0.0)
        due = (long long)std::floor(m_elapsed / m_seconds + kTimeEpsilon);
    else
        due = stepped || m_calls == 0 ? m_calls + 1 : m_calls;
    if (m_repeatCount > 0)
        due = std::min<long long>(due, m_repeatCount);
    // The callback may delete this object, so alive is tested before any member is read again.
    QPointer<DelayedCall> alive(this);
    while (m_calls < due) {
        ++m_calls;
        if (m_fn) {
            m_fn();
            if (!alive || isCancelled())
                return;
        }
    }
    if (m_repeatCount > 0 && m_calls >= m_repeatCount)
        m_complete = true;
}

} // namespace kf
