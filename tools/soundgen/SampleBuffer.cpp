/*
 * Collects voices by adding them sample by sample, then measures and finishes the whole buffer.
 * The measuring methods return 0 for an empty buffer, which normalize() relies on to avoid
 * dividing by zero. Steps that can change the peak, such as removeMean() and highPass(), belong
 * before normalize().
 */
#include "tools/soundgen/SampleBuffer.h"

#include "tools/soundgen/OnePoleFilter.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

SampleBuffer::SampleBuffer(int sampleRate, std::int64_t length)
    : m_rate(sampleRate), m_samples(std::size_t(std::max<std::int64_t>(0, length)), 0.0f) {}

void SampleBuffer::add(std::int64_t i, float value, bool wrap) {
    if (wrap) {
        if (m_samples.empty())
            return;
        const std::int64_t n = size();
        i %= n;
        // The remainder keeps the sign of i: with 100 samples, -1 stays -1 and becomes 99 here.
        if (i < 0)
            i += n;
    } else {
        if (i < 0)
            return;
        if (i >= size())
            m_samples.resize(std::size_t(i) + 1, 0.0f);
    }
    m_samples[std::size_t(i)] += value;
}

void SampleBuffer::addScaled(const SampleBuffer& other, float gain) {
    // Grows to the longer buffer but never shrinks, so equal-length loops keep their length.
    if (other.size() > size())
        m_samples.resize(other.m_samples.size(), 0.0f);
    for (std::size_t i = 0; i < other.m_samples.size(); ++i)
        m_samples[i] += gain * other.m_samples[i];
}

float SampleBuffer::peak() const {
    float p = 0.0f;
    for (float s : m_samples)
        p = std::max(p, std::fabs(s));
    return p;
}

double SampleBuffer::rms() const {
    if (m_samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : m_samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(m_samples.size()));
}

double SampleBuffer::mean() const {
    if (m_samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : m_samples)
        sum += s;
    return sum / double(m_samples.size());
}

void SampleBuffer::scale(float gain) {
    for (float& s : m_samples)
        s *= gain;
}

void SampleBuffer::normalize(float target) {
    const float p = peak();
    if (p > 0.0f)
        scale(target / p);
}

void SampleBuffer::removeMean() {
    const float m = float(mean());
    for (float& s : m_samples)
        s -= m;
}

void SampleBuffer::highPass(double hz) {
    // The filter starts from rest, not from the state the buffer's end would leave it in, as
    // processLooped() arranges.
    OnePoleFilter filter(OnePoleFilter::Mode::HighPass, hz, m_rate);
    for (float& s : m_samples)
        s = filter.process(s);
}

void SampleBuffer::trimAndFade(float threshold, double fadeSeconds) {
    std::size_t end = m_samples.size();
    while (end > 0 && std::fabs(m_samples[end - 1]) < threshold)
        --end;
    m_samples.resize(end);
    // A sound shorter than the fade is faded over its whole length.
    const std::size_t fade = std::min(end, std::size_t(fadeSeconds * m_rate));
    for (std::size_t k = 0; k < fade; ++k) {
        // k counts back from the end: with a fade of 4 samples the factors are 1/16, 1/4, 9/16 and
        // 1.
        const double x = double(k + 1) / double(fade);
        m_samples[end - 1 - k] *= float(x * x);
    }
    // The curve's last factor is small but not zero, so silence is set outright.
    if (end > 0)
        m_samples[end - 1] = 0.0f;
}

} // namespace soundgen
