#pragma once

#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/SampleBuffer.h"
#include "tools/soundgen/Waveform.h"

#include <cstdint>

namespace soundgen {

// One synthesised voice: an oscillator shaped by an envelope, with an optional exponential pitch
// sweep, vibrato and one-pole filters whose low-pass cutoff may glide over the voice's length.
struct Tone {
    Waveform waveform = Waveform::Sine;
    double hz = 440.0;         // for noise: 0 is white noise, above 0 the rate it changes value at
    double sweepToHz = 0.0;    // pitch at the end of the sweep; 0 keeps the pitch steady
    double sweepSeconds = 0.0; // 0 sweeps over the whole voice
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    Envelope envelope;
    double gate = 0.1; // seconds held before the release begins
    double gain = 1.0;
    double lowPassHz = 0.0;    // 0: no low-pass
    double lowPassEndHz = 0.0; // 0: the cutoff stays where it starts
    double highPassHz = 0.0;   // 0: no high-pass
    double startPhase = 0.0;
    std::uint32_t seed = 1;

    // A voice of the given shape, pitch, envelope, held length and gain; the rest as default.
    static Tone make(Waveform waveform, double hz, Envelope envelope, double gate, double gain = 1.0);

    double duration() const { return gate + envelope.release; }

    // Adds the voice to `out` from sample `start` on, scaled by `velocity`; `wrap` makes a voice
    // that runs past the end of a loop continue at its start.
    void render(SampleBuffer& out, std::int64_t start, double velocity = 1.0, bool wrap = false) const;
    // The same, starting `seconds` into an effect.
    void renderAt(SampleBuffer& out, double seconds, double velocity = 1.0) const;
};

} // namespace soundgen
