/*
 * Steps a shift-register state and scales it; next() only stretches unit() to both signs.
 */
#include "tools/soundgen/NoiseSource.h"

namespace soundgen {

// A zero state would stay zero for ever.
NoiseSource::NoiseSource(std::uint32_t seed) : m_state(seed == 0 ? 0x2545F491u : seed) {}

double NoiseSource::unit() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // 24 bits fit a float exactly, so next() cannot round up to 1.
    return double(m_state >> 8) / double(1u << 24);
}

float NoiseSource::next() {
    return float(unit() * 2.0 - 1.0);
}

} // namespace soundgen
