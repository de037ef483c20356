/*
 * Feeds the input to the combs side by side, averages them and passes the result through the
 * all-passes in turn. The delay lines keep their contents between calls, so one instance serves
 * one continuous signal.
 */
#include "tools/soundgen/Reverb.h"

#include <cmath>

namespace soundgen {

Reverb::Reverb(double decaySeconds, double dampingHz, int sampleRate) {
    // Mutually prime-ish lengths so the combs do not ring together.
    const double combMs[] = {29.7, 37.1, 41.1, 43.7};
    for (double ms : combMs) {
        Line line;
        const double seconds = ms / 1000.0;
        // Each line must hold at least one sample, since process() indexes it and takes a
        // remainder by its size.
        line.buffer.assign(std::size_t(seconds * sampleRate), 0.0f);
        // Each trip round the loop loses its share of 60 dB: 29.7 ms with a 1.8 s decay gives a
        // gain of about 0.89.
        line.gain = float(std::pow(10.0, -3.0 * seconds / decaySeconds));
        m_combs.push_back(line);
        m_damping.emplace_back(OnePoleFilter::Mode::LowPass, dampingHz, sampleRate);
    }
    const double allPassMs[] = {5.0, 1.7};
    for (double ms : allPassMs) {
        Line line;
        line.buffer.assign(std::size_t(ms / 1000.0 * sampleRate), 0.0f);
        line.gain = 0.7f;
        m_allPasses.push_back(line);
    }
}

float Reverb::process(float x) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < m_combs.size(); ++i) {
        Line& c = m_combs[i];
        const float out = c.buffer[c.pos];
        // Filtering inside the loop dulls the tail a little more on each trip.
        c.buffer[c.pos] = x + c.gain * m_damping[i].process(out);
        c.pos = (c.pos + 1) % c.buffer.size();
        sum += out;
    }
    float y = sum * 0.25f;
    for (Line& a : m_allPasses) {
        const float delayed = a.buffer[a.pos];
        const float in = y + a.gain * delayed;
        a.buffer[a.pos] = in;
        a.pos = (a.pos + 1) % a.buffer.size();
        // With the same gain fed forward and back, echoes are smeared without colouring the
        // spectrum.
        y = delayed - a.gain * in;
    }
    return y;
}

} // namespace soundgen
