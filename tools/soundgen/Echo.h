#pragma once

#include "tools/soundgen/OnePoleFilter.h"

#include <vector>

namespace soundgen {

// A feedback delay: each repeat comes `delaySamples` later, `feedback` times softer and a little
// darker (a low-pass in the loop). process() returns only the repeats, for mixing as a send.
class Echo {
public:
    Echo(int delaySamples, double feedback, double dampingHz, int sampleRate);

    float process(float x);

private:
    std::vector<float> m_line;
    std::size_t m_pos = 0;
    float m_feedback;
    OnePoleFilter m_damping;
};

} // namespace soundgen
