/*
 * Plays one note by adjusting a copy of each layer's tone and mixing the copies into one buffer.
 */
#include "tools/soundgen/Instrument.h"

namespace soundgen {

void Instrument::render(SampleBuffer& out, std::int64_t start, double noteHz, double noteSeconds,
                        double velocity, std::uint32_t seed, bool wrap) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        Tone t = layer.tone;
        // The index gives layers with equal tones different seeds.
        t.seed = layer.tone.seed * 2654435761u + seed * 40503u + std::uint32_t(i);
        if (layer.pitched) {
            const double base = t.hz;
            t.hz = noteHz * layer.ratio;
            // Keeps the sweep's interval: 440 to 220 Hz becomes 880 to 440 Hz.
            if (t.sweepToHz > 0.0 && base > 0.0)
                t.sweepToHz *= t.hz / base;
            t.gate = noteSeconds * legato;
        }
        t.gain *= gain;
        t.render(out, start, velocity, wrap);
    }
}

} // namespace soundgen
