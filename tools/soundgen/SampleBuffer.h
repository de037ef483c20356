#pragma once

#include <cstdint>
#include <vector>

namespace soundgen {

// Mono audio as floats in [-1, 1] at a sample rate. Effects grow as voices are rendered into
// them; loops have a fixed length and voices that run past the end continue at the start.
class SampleBuffer {
public:
    explicit SampleBuffer(int sampleRate, std::int64_t length = 0);

    int sampleRate() const { return m_rate; }
    std::int64_t size() const { return std::int64_t(m_samples.size()); }
    double seconds() const { return double(size()) / m_rate; }
    float at(std::int64_t i) const { return m_samples[std::size_t(i)]; }
    const std::vector<float>& samples() const { return m_samples; }

    // Adds `value` at sample `i`: a loop wraps i into its length, an effect grows to hold it.
    void add(std::int64_t i, float value, bool wrap);
    // Adds another buffer of the same rate, scaled, sample for sample.
    void addScaled(const SampleBuffer& other, float gain);

    float peak() const;
    double rms() const;
    double mean() const;
    void scale(float gain);
    // Scales so that the loudest sample has the magnitude `target` (a silent buffer stays silent).
    void normalize(float target);
    // Subtracts the mean; safe for loops since every sample moves by the same amount.
    void removeMean();
    void highPass(double hz);
    // Drops the tail that stays below `threshold` and fades the last `fadeSeconds` to zero.
    void trimAndFade(float threshold, double fadeSeconds);

    // Runs a processor (anything with float process(float)) over the buffer as one turn of an
    // endless loop: `warmup` turns first fill its delay lines with what wraps round, then the
    // last turn's output replaces the samples. The result joins its own end without a seam.
    template <class P> void processLooped(P& p, int warmup = 1) {
        for (int turn = 0; turn < warmup; ++turn)
            for (float s : m_samples)
                p.process(s);
        for (float& s : m_samples)
            s = p.process(s);
    }
    // Runs a processor once from start to end, extended by `tailSeconds` of its ringing.
    template <class P> void processWithTail(P& p, double tailSeconds) {
        m_samples.resize(m_samples.size() + std::size_t(tailSeconds * m_rate), 0.0f);
        for (float& s : m_samples)
            s = p.process(s);
    }

private:
    int m_rate;
    std::vector<float> m_samples;
};

} // namespace soundgen
