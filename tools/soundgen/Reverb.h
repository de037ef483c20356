#pragma once

#include "tools/soundgen/OnePoleFilter.h"

#include <vector>

namespace soundgen {

// A small room: four damped feedback combs in parallel followed by two all-pass diffusers.
// `decaySeconds` is roughly the time the tail takes to fall by 60 dB. process() returns only the
// reverberation, for mixing as a send.
class Reverb {
public:
    Reverb(double decaySeconds, double dampingHz, int sampleRate);

    float process(float x);

private:
    struct Line {
        std::vector<float> buffer;
        std::size_t pos = 0;
        float gain = 0.0f;
    };
    std::vector<Line> m_combs;
    std::vector<OnePoleFilter> m_damping;
    std::vector<Line> m_allPasses;
};

} // namespace soundgen
