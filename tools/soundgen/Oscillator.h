#pragma once

#include "tools/soundgen/NoiseSource.h"
#include "tools/soundgen/Waveform.h"

#include <cstdint>

namespace soundgen {

// A phase-accumulating oscillator. The frequency may change on every sample (pitch sweeps,
// vibrato). Square and saw are band-limited with a polynomial correction at each edge so that
// high notes do not fold back into harsh aliases.
class Oscillator {
public:
    Oscillator(Waveform waveform, int sampleRate, std::uint32_t seed = 1, double phase = 0.0);

    // The next sample, in [-1, 1], at the given frequency in Hz.
    float next(double hz);

private:
    Waveform m_waveform;
    double m_rate;
    double m_phase;
    float m_held = 0.0f;
    NoiseSource m_noise;
};

} // namespace soundgen
