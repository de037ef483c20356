/*
 * Reads the oldest sample from a ring, then overwrites that slot with the input plus the damped,
 * scaled echo, so repeats keep circulating.
 */
#include "tools/soundgen/Echo.h"

#include <algorithm>

namespace soundgen {

// At least one slot, since the position wraps modulo the length.
Echo::Echo(int delaySamples, double feedback, double dampingHz, int sampleRate)
    : m_line(std::size_t(std::max(1, delaySamples)), 0.0f), m_feedback(float(feedback)),
      m_damping(OnePoleFilter::Mode::LowPass, dampingHz, sampleRate) {}

float Echo::process(float x) {
    const float out = m_line[m_pos];
    m_line[m_pos] = x + m_feedback * m_damping.process(out);
    m_pos = (m_pos + 1) % m_line.size();
    return out;
}

} // namespace soundgen
