/*
 * Meters requests with a token bucket refilled by elapsed time, while refusals pile up in a
 * separate excess.
 */
#include "server/RateLimiter.h"

#include <algorithm>

void RateLimiter::refill(qint64 nowMs) {
    if (m_last >= 0 && nowMs > m_last) {
        const double earned = double(nowMs - m_last) * m_rate / 1000.0;
        m_tokens = std::min(m_burst, m_tokens + earned);
        m_excess = std::max(0.0, m_excess - earned);
    }
    m_last = std::max(m_last, nowMs);
}

bool RateLimiter::allow(qint64 nowMs, double cost) {
    refill(nowMs);
    if (m_tokens >= 1.0) {
        // A cost above 1 can take the balance below zero, delaying later calls.
        m_tokens -= cost;
        return true;
    }
    ++m_refused;
    m_excess += 1.0;
    return false;
}
