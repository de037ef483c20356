#pragma once

namespace soundgen {

// An attack-decay-sustain-release envelope, all times in seconds. The attack rises linearly,
// the decay falls towards the sustain level on an exponential curve, the sustain holds until the
// gate closes and the release falls from wherever the level then is to exactly zero.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;

    // The level at time t (seconds since the note started) for a note held for `gate` seconds.
    double level(double t, double gate) const;
};

} // namespace soundgen
