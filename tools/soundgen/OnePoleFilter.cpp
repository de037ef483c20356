/*
 * Follows the input with one smoothed value; the high-pass output is the input minus that value.
 */
#include "tools/soundgen/OnePoleFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

OnePoleFilter::OnePoleFilter(Mode mode, double cutoffHz, int sampleRate) : m_mode(mode), m_rate(sampleRate) {
    setCutoff(cutoffHz);
}

void OnePoleFilter::setCutoff(double cutoffHz) {
    // The limits keep the coefficient between 0 and 1, so m_low approaches the input without
    // overshooting.
    const double hz = std::clamp(cutoffHz, 1.0, m_rate * 0.49);
    m_coeff = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / m_rate);
}

float OnePoleFilter::process(float x) {
    m_low += m_coeff * (double(x) - m_low);
    return float(m_mode == Mode::LowPass ? m_low : double(x) - m_low);
}

} // namespace soundgen
