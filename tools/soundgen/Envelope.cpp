/*
 * Computes the level directly from time and keeps no state: up to the gate it follows the held
 * curve, then it scales the level reached there down to zero.
 */
#include "tools/soundgen/Envelope.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

double held(const Envelope& e, double t) {
    if (t < 0.0)
        return 0.0;
    if (t < e.attack)
        return t / e.attack;
    const double d = t - e.attack;
    if (e.decay <= 0.0)
        return e.sustain;
    // At d == decay, exp(-5) leaves under 1% of the fall.
    return e.sustain + (1.0 - e.sustain) * std::exp(-5.0 * d / e.decay);
}

} // namespace

double Envelope::level(double t, double gate) const {
    if (t < gate)
        return held(*this, t);
    // A gate inside the attack releases from that partial level.
    const double start = held(*this, gate);
    if (release <= 0.0)
        return 0.0;
    const double x = (t - gate) / release;
    if (x >= 1.0)
        return 0.0;
    return start * (1.0 - x) * (1.0 - x);
}

} // namespace soundgen
