#include "server/RateLimiter.h"

#include <algorithm>

bool RateLimiter::allow(qint64 nowMs) {
    if (m_last >= 0 && nowMs > m_last)
        m_tokens = std::min(2.0 * m_rate, m_tokens + double(nowMs - m_last) * m_rate / 1000.0);
    m_last = std::max(m_last, nowMs);
    if (m_tokens >= 1.0) {
        m_tokens -= 1.0;
        return true;
    }
    ++m_refused;
    return false;
}
