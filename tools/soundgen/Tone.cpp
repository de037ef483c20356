/*
 * Turns a voice's settings into samples one by one: the pitch of the moment drives the oscillator,
 * whose output passes the optional low-pass and then high-pass, is scaled and is added to the
 * buffer. Oscillator and filters are local to each render, so no state carries over between notes.
 */
#include "tools/soundgen/Tone.h"

#include "tools/soundgen/OnePoleFilter.h"
#include "tools/soundgen/Oscillator.h"

#include <cmath>
#include <numbers>

namespace soundgen {

Tone Tone::make(Waveform waveform, double hz, Envelope envelope, double gate, double gain) {
    Tone t;
    t.waveform = waveform;
    t.hz = hz;
    t.envelope = envelope;
    t.gate = gate;
    t.gain = gain;
    return t;
}

void Tone::render(SampleBuffer& out, std::int64_t start, double velocity, bool wrap) const {
    const int rate = out.sampleRate();
    // A zero duration gives no samples, so the divisions by the duration below are never reached.
    const std::int64_t length = std::int64_t(std::ceil(duration() * rate));
    Oscillator osc(waveform, rate, seed, startPhase);
    // With a cutoff of 0 the filter is built on 1.0 but never run.
    OnePoleFilter low(OnePoleFilter::Mode::LowPass, lowPassHz > 0.0 ? lowPassHz : 1.0, rate);
    OnePoleFilter high(OnePoleFilter::Mode::HighPass, highPassHz > 0.0 ? highPassHz : 1.0, rate);
    const double sweepTime = sweepSeconds > 0.0 ? sweepSeconds : duration();
    const double sweepRatio = sweepToHz > 0.0 && hz > 0.0 ? sweepToHz / hz : 1.0;
    const double lowRatio = lowPassHz > 0.0 && lowPassEndHz > 0.0 ? lowPassEndHz / lowPassHz : 1.0;

    for (std::int64_t i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double x = std::min(1.0, t / sweepTime);
        // From 400 to 100 Hz the ratio is 0.25, so halfway through the sweep the pitch is 400 *
        // 0.5 = 200 Hz; after the sweep x stays 1 and the pitch holds.
        double f = hz * std::pow(sweepRatio, x);
        if (vibratoHz > 0.0)
            f *= std::pow(2.0, vibratoCents / 1200.0 * std::sin(2.0 * std::numbers::pi * vibratoHz * t));
        float s = osc.next(f);
        if (lowPassHz > 0.0) {
            if (lowRatio != 1.0)
                low.setCutoff(lowPassHz * std::pow(lowRatio, t / duration()));
            s = low.process(s);
        }
        if (highPassHz > 0.0)
            s = high.process(s);
        out.add(start + i, float(s * envelope.level(t, gate) * gain * velocity), wrap);
    }
}

void Tone::renderAt(SampleBuffer& out, double seconds, double velocity) const {
    render(out, std::int64_t(std::llround(seconds * out.sampleRate())), velocity, false);
}

} // namespace soundgen
