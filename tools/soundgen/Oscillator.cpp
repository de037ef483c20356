/*
 * Makes one sample from the current phase, then advances the phase by frequency over sample rate,
 * so a changing pitch causes no jump in the wave.
 */
#include "tools/soundgen/Oscillator.h"

#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

// Correction for a unit step at phase 0 spread over one sample either side.
double polyBlep(double t, double dt) {
    // Just after the step the correction runs from -1 to 0; just before it, from 0 to 1. A dt of
    // zero matches neither branch, so nothing is divided by it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

Oscillator::Oscillator(Waveform waveform, int sampleRate, std::uint32_t seed, double phase)
    : m_waveform(waveform), m_rate(sampleRate), m_phase(phase - std::floor(phase)), m_noise(seed) {
    // Pitched noise needs a value before its first wrap.
    m_held = m_noise.next();
}

float Oscillator::next(double hz) {
    const double dt = std::fabs(hz) / m_rate;
    double value = 0.0;
    switch (m_waveform) {
    case Waveform::Sine:
        value = std::sin(2.0 * std::numbers::pi * m_phase);
        break;
    case Waveform::Square:
        value = (m_phase < 0.5 ? 1.0 : -1.0) + polyBlep(m_phase, dt);
        // The falling edge comes half a cycle later and has the opposite sign.
        value -= polyBlep(std::fmod(m_phase + 0.5, 1.0), dt);
        break;
    case Waveform::Saw:
        value = 2.0 * m_phase - 1.0 - polyBlep(m_phase, dt);
        break;
    case Waveform::Triangle:
        value = m_phase < 0.5 ? 4.0 * m_phase - 1.0 : 3.0 - 4.0 * m_phase;
        break;
    case Waveform::Noise:
        // Without a pitch each sample is fresh; at 4410 Hz and a 44100 rate a value is held for
        // about ten samples.
        if (hz <= 0.0)
            return m_noise.next();
        value = m_held;
        break;
    }
    m_phase += dt;
    if (m_phase >= 1.0) {
        m_phase -= std::floor(m_phase);
        if (m_waveform == Waveform::Noise)
            m_held = m_noise.next();
    }
    return float(value);
}

} // namespace soundgen
