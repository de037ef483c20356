#pragma once

namespace soundgen {

// The basic shapes an oscillator can produce. Noise is white unless the oscillator is given a
// frequency, in which case it holds each random value for one period (a coarse, crunchy noise).
enum class Waveform { Sine, Square, Saw, Triangle, Noise };

} // namespace soundgen
