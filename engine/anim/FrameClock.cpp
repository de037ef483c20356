/*
 * Measures the time between timer ticks, or takes steps given by hand, and emits each as a frame
 * while running.
 */
#include "engine/anim/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace kf {

FrameClock::FrameClock(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {
    // Must precede start(), which reads now().
    m_steady.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
    start();
}

qint64 FrameClock::now() const {
    return m_source ? m_source() : m_steady.nsecsElapsed();
}

void FrameClock::setTimeSource(TimeSource source) {
    m_source = std::move(source);
    // The new source may count from another origin, so measuring restarts at its current value.
    m_last = now();
}

void FrameClock::start() {
    if (m_running)
        return;
    m_running = true;
    m_last = now();
    if (m_mode == Mode::Real)
        m_timer.start();
}

void FrameClock::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
}

void FrameClock::advance(double seconds) {
    if (!m_running || !std::isfinite(seconds) || seconds < 0.0)
        return;
    m_elapsed += seconds;
    ++m_frames;
    emit frame(seconds);
}

void FrameClock::tick() {
    if (!m_running)
        return;
    const qint64 t = now();
    // A stall of 3 s gives 0.25 and a source that steps back gives 0. m_last still moves to t, so
    // the excess is dropped, not caught up later.
    const double seconds = std::clamp((t - m_last) / 1e9, 0.0, maxStep());
    m_last = t;
    advance(seconds);
}

} // namespace kf
