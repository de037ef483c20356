#pragma once

#include <QtGlobal>

// A token bucket: `rate` requests per second on average, bursts of up to twice that.
class RateLimiter {
public:
    explicit RateLimiter(int ratePerSecond = 100) : m_rate(ratePerSecond), m_tokens(2.0 * ratePerSecond) {}
    // True when a request at time nowMs may pass (and takes its token).
    bool allow(qint64 nowMs);
    quint64 refused() const { return m_refused; }

private:
    double m_rate;
    double m_tokens;
    qint64 m_last = -1;
    quint64 m_refused = 0;
};
