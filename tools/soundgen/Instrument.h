#pragma once

#include "tools/soundgen/Tone.h"

#include <vector>

namespace soundgen {

// A sequencer instrument: one or more layered voices. A pitched layer plays the note's pitch
// times `ratio` and is held for the note's length; an unpitched layer (a drum) keeps its own
// pitch and length whatever note it is given.
struct Instrument {
    struct Layer {
        Tone tone;
        double ratio = 1.0;
        bool pitched = true;
    };

    std::vector<Layer> layers;
    double gain = 1.0;
    double send = 0.0;    // how much goes to the song's echo and reverb
    double legato = 0.85; // share of a note's length it is held before release

    void render(SampleBuffer& out, std::int64_t start, double noteHz, double noteSeconds, double velocity,
                std::uint32_t seed, bool wrap) const;
};

} // namespace soundgen
