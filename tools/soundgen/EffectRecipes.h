#pragma once

#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

// The recipes of the short effects. Each starts and ends on silence, peaks below full scale and
// is rendered at kRate.
class EffectRecipes {
public:
    static constexpr int kRate = 44100;

    static SampleBuffer buttonClick(); // a short, soft tick for any menu button
    static SampleBuffer spawn();       // a tank materialising: a rising shimmer
    static SampleBuffer coins();       // a coin picked up: a bright two-note chime
    static SampleBuffer shield();      // a shield picked up: a swelling energy hum
    static SampleBuffer freeze();      // a freeze picked up: icy glints over a frosty hiss
    static SampleBuffer trophy();      // the trophy picked up: a short fanfare
    static SampleBuffer explosion();   // a tank demolished: a low thump under a burst of noise
};

} // namespace soundgen
