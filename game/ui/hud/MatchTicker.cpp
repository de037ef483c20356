/*
 * Turns running time into counted ticks. Real time comes from a precise QTimer and manual time
 * from advance(), and both end in fire(), which counts, stops after the last tick and then emits.
 */
#include "game/ui/hud/MatchTicker.h"

#include <QPointer>
#include <algorithm>

MatchTicker::MatchTicker(int intervalMs, int repeatCount, Mode mode, QObject* parent)
    : QObject(parent), m_mode(mode), m_intervalMs(std::max(1, intervalMs)),
      m_repeatCount(std::max(0, repeatCount)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MatchTicker::fire);
}

void MatchTicker::start() {
    if (m_running || isDone())
        return;
    m_running = true;
    m_phaseMs = 0;
    if (m_mode == Mode::Real)
        m_timer.start();
}

void MatchTicker::stop() {
    m_running = false;
    m_phaseMs = 0;
    m_timer.stop();
}

void MatchTicker::advance(int ms) {
    if (m_mode != Mode::Manual || ms <= 0)
        return;
    QPointer<MatchTicker> alive(this);
    // With an interval of 1000, advance(2500) fires twice and keeps 500 for the next call.
    m_phaseMs += ms;
    while (alive && m_running && m_phaseMs >= m_intervalMs) {
        m_phaseMs -= m_intervalMs;
        fire();
    }
    if (alive && !m_running)
        m_phaseMs = 0;
}

void MatchTicker::fire() {
    if (!m_running)
        return;
    ++m_count;
    const bool last = isDone();
    if (last)
        stop();
    // A slot may delete this ticker, so members are not touched after the emit unless it is still
    // alive.
    QPointer<MatchTicker> alive(this);
    emit tick();
    if (alive && last)
        emit finished();
}
