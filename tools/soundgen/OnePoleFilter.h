#pragma once

namespace soundgen {

// A one-pole low-pass or high-pass filter (6 dB per octave). The cutoff may be moved between
// samples for filter sweeps.
class OnePoleFilter {
public:
    enum class Mode { LowPass, HighPass };

    OnePoleFilter(Mode mode, double cutoffHz, int sampleRate);

    void setCutoff(double cutoffHz);
    float process(float x);

private:
    Mode m_mode;
    double m_rate;
    double m_coeff = 0.0;
    double m_low = 0.0;
};

} // namespace soundgen
