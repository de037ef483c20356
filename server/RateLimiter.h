#pragma once

#include <QtGlobal>

// A token bucket: `rate` tokens a second on average, holding at most `burst` (twice the rate
// unless given). A request passes while at least one token is left and then takes its cost,
// which may run the bucket into debt: a large request (a broadcast to a full lobby counted in
// bytes) is never refused to a session that has been quiet, and what it took is paid back
// before the next one passes.
//
// Refusals are remembered too: each adds one to an excess that the rate forgives again (`rate`
// a second). Once the excess passes `cutAfter` (0: never), flooding() is true: the session keeps
// sending far beyond its rate and is not worth the time its refused requests cost.
class RateLimiter {
public:
    explicit RateLimiter(double ratePerSecond = 100, double burst = -1, double cutAfter = 0)
        : m_rate(ratePerSecond), m_burst(burst < 0 ? 2.0 * ratePerSecond : burst), m_tokens(m_burst),
          m_cutAfter(cutAfter) {}
    // True when a request of `cost` tokens at time nowMs may pass (and takes them).
    bool allow(qint64 nowMs, double cost = 1.0);
    bool flooding() const { return m_cutAfter > 0 && m_excess > m_cutAfter; }
    quint64 refused() const { return m_refused; }

private:
    void refill(qint64 nowMs);

    double m_rate;
    double m_burst;
    double m_tokens;
    double m_cutAfter;
    double m_excess = 0;
    qint64 m_last = -1;
    quint64 m_refused = 0;
};
