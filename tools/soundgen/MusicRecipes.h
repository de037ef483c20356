#pragma once

#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

// The recipes of the music loops: mono, kRate, each one seamless loop of 20 to 40 seconds.
class MusicRecipes {
public:
    static constexpr int kRate = 22050;

    // The menu: relaxed and warm, a slow F major progression on soft pads, keys and a flute.
    static SampleBuffer menuTheme();
    // Battle, first track: driving E minor rock with a pumping bass and a square-wave riff.
    static SampleBuffer battleThemeOne();
    // Battle, second track: faster A minor with a galloping bass and a running arpeggio.
    static SampleBuffer battleThemeTwo();
};

} // namespace soundgen
