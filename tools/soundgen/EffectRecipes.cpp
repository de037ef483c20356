/*
 * Builds each sound effect by layering tones and noise into one buffer at chosen start times, then
 * passing the mix through finish(). A layer is a Tone that is made, adjusted through its fields
 * and rendered with renderAt(); a related layer is often a copy with a few fields changed, so it
 * keeps whatever is not reset. finish() adds echo and room and sets the level, so the gains in a
 * recipe matter only relative to each other. Noise layers carry fixed seeds.
 */
#include "tools/soundgen/EffectRecipes.h"

#include "tools/soundgen/Echo.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/Tone.h"

namespace soundgen {

namespace {

// Recipes name just the fields they need, in the order declared here, as designated initialisers
// require. The zero defaults leave echo and reverb off.
struct Finish {
    double reverbDecay = 0.0;
    double reverbMix = 0.0;
    double reverbTail = 0.0;
    int echoMs = 0;
    double echoFeedback = 0.0;
    double echoMix = 0.0;
    float peak = 0.85f;
};

// Adds the room, removes any offset, sets the level and lets the end fall to silence.
SampleBuffer finish(SampleBuffer dry, const Finish& f) {
    const int rate = dry.sampleRate();
    if (f.echoMs > 0 && f.echoMix > 0.0) {
        // The effect runs on a copy, because Echo returns the repeats without the direct sound;
        // they are then mixed back under the dry signal.
        SampleBuffer wet = dry;
        // Multiplying before dividing keeps the integer result exact: 110 ms at a rate of 44100
        // gives 4851 samples, whereas 110 / 1000 would be 0.
        Echo echo(f.echoMs * rate / 1000, f.echoFeedback, 4000.0, rate);
        // Leaves time for four repeats, 0.44 s at 110 ms. With a feedback of 0.3 the fourth is
        // down to 0.027 of the first, even before damping.
        wet.processWithTail(echo, 4.0 * f.echoMs / 1000.0);
        dry.addScaled(wet, float(f.echoMix));
    }
    if (f.reverbDecay > 0.0 && f.reverbMix > 0.0) {
        // Copied after the echo was mixed in, so the repeats get the room as well.
        SampleBuffer wet = dry;
        Reverb reverb(f.reverbDecay, 5000.0, rate);
        wet.processWithTail(reverb, f.reverbTail);
        dry.addScaled(wet, float(f.reverbMix));
    }
    // The order matters: the filter changes the peak, so it runs before the level is set, and the
    // trim's fixed 0.0005 then applies to a known level.
    dry.highPass(25.0);
    dry.normalize(f.peak);
    dry.trimAndFade(0.0005f, 0.01);
    return dry;
}

} // namespace

// A sine falling from 1900 to 1100 Hz under a very short noise burst. With only the peak given, it
// stays free of echo and reverb, and at 0.6 it is quieter than the default.
SampleBuffer EffectRecipes::buttonClick() {
    SampleBuffer out(kRate);
    Tone tick = Tone::make(Waveform::Sine, 1900.0, {0.001, 0.025, 0.0, 0.012}, 0.03);
    tick.sweepToHz = 1100.0;
    tick.sweepSeconds = 0.03;
    tick.renderAt(out, 0.0);

    Tone snap = Tone::make(Waveform::Noise, 0.0, {0.0005, 0.008, 0.0, 0.004}, 0.008, 0.35);
    snap.highPassHz = 3000.0;
    snap.seed = 11;
    snap.renderAt(out, 0.0);
    return finish(out, {.peak = 0.6f});
}

// A saw climbs two octaves while its low-pass opens from 400 to 3200 Hz, and the noise opens along
// with it.
SampleBuffer EffectRecipes::spawn() {
    SampleBuffer out(kRate);
    Tone rise = Tone::make(Waveform::Saw, 110.0, {0.06, 0.3, 0.6, 0.3}, 0.55, 0.45);
    rise.sweepToHz = 440.0;
    rise.sweepSeconds = 0.6;
    rise.lowPassHz = 400.0;
    rise.lowPassEndHz = 3200.0;
    rise.renderAt(out, 0.0);

    Tone whoosh = Tone::make(Waveform::Noise, 0.0, {0.35, 0.2, 0.3, 0.25}, 0.45, 0.35);
    whoosh.lowPassHz = 500.0;
    whoosh.lowPassEndHz = 6000.0;
    whoosh.seed = 21;
    whoosh.renderAt(out, 0.0);

    // A rising A major arpeggio sparkles on top.
    const double notes[] = {440.0, 554.37, 659.26, 880.0, 1108.73};
    // Blips start at 0.08, 0.17, 0.26, 0.35 and 0.44 s. The 0.07 s gate ends before the next
    // start, but the 0.12 s release overlaps it.
    for (int i = 0; i < 5; ++i) {
        Tone blip = Tone::make(Waveform::Square, notes[i], {0.004, 0.06, 0.3, 0.12}, 0.07, 0.18);
        blip.lowPassHz = 5000.0;
        blip.renderAt(out, 0.08 + 0.09 * i);
    }
    // At 110 ms the echo of a blip lands 20 ms after the next one begins, filling the gaps in the
    // run.
    return finish(out, {.reverbDecay = 0.8,
                        .reverbMix = 0.25,
                        .reverbTail = 0.6,
                        .echoMs = 110,
                        .echoFeedback = 0.3,
                        .echoMix = 0.25});
}

SampleBuffer EffectRecipes::coins() {
    SampleBuffer out(kRate);
    const double pitches[] = {987.77, 1318.51}; // B5 then E6
    const double starts[] = {0.0, 0.075};
    const double gates[] = {0.07, 0.12};
    // The first note is released quickly because the second starts at 0.075 s; the second rings on
    // for 0.3 s.
    const double releases[] = {0.04, 0.3};
    for (int i = 0; i < 2; ++i) {
        Tone body = Tone::make(Waveform::Square, pitches[i], {0.002, 0.15, 0.5, releases[i]}, gates[i], 0.4);
        body.lowPassHz = 6000.0;
        body.renderAt(out, starts[i]);

        // The copy keeps the envelope and gate, so both layers start and end together. It sounds
        // an octave higher, and the 6000 Hz low-pass it inherits is cleared.
        Tone sparkle = body;
        sparkle.waveform = Waveform::Sine;
        sparkle.hz = pitches[i] * 2.0;
        sparkle.lowPassHz = 0.0;
        sparkle.gain = 0.25;
        sparkle.renderAt(out, starts[i]);
    }
    return finish(out, {.reverbDecay = 0.5, .reverbMix = 0.15, .reverbTail = 0.3});
}

SampleBuffer EffectRecipes::shield() {
    SampleBuffer out(kRate);
    // The second hum is 1.2 percent sharp, so the pair beats: 220 against 222.64 Hz is about 2.6
    // beats a second, rising to about 7.9 at 660 Hz. Scaling both ends of the sweep keeps the
    // interval constant.
    const double detune[] = {1.0, 1.012};
    for (int i = 0; i < 2; ++i) {
        Tone hum = Tone::make(Waveform::Triangle, 220.0 * detune[i], {0.08, 0.3, 0.7, 0.35}, 0.45, 0.45);
        hum.sweepToHz = 660.0 * detune[i];
        hum.sweepSeconds = 0.45;
        hum.vibratoHz = 7.0;
        hum.vibratoCents = 30.0;
        hum.startPhase = 0.25 * i;
        hum.renderAt(out, 0.0);
    }
    // Starts two octaves above the hum and slightly later, and climbs one octave while the hum
    // climbs an octave and a half.
    Tone shimmer = Tone::make(Waveform::Sine, 880.0, {0.15, 0.3, 0.5, 0.3}, 0.4, 0.25);
    shimmer.sweepToHz = 1760.0;
    shimmer.sweepSeconds = 0.5;
    shimmer.vibratoHz = 11.0;
    shimmer.vibratoCents = 20.0;
    shimmer.renderAt(out, 0.05);
    return finish(out, {.reverbDecay = 0.9, .reverbMix = 0.3, .reverbTail = 0.6});
}

SampleBuffer EffectRecipes::freeze() {
    SampleBuffer out(kRate);
    // The low-pass falls from 12000 to 6000 Hz but stays above the 4000 Hz high-pass, so the band
    // of noise narrows without closing.
    Tone frost = Tone::make(Waveform::Noise, 0.0, {0.02, 0.35, 0.25, 0.35}, 0.4, 0.3);
    frost.highPassHz = 4000.0;
    frost.lowPassHz = 12000.0;
    frost.lowPassEndHz = 6000.0;
    frost.seed = 31;
    frost.renderAt(out, 0.0);

    // Crystals: a falling E minor arpeggio of glassy sines with a faint fifth above.
    const double notes[] = {2637.02, 1975.53, 1567.98, 1318.51};
    // Notes start 0.06 s apart with a gate of 0.2 s, so the first is still held when the last
    // enters at 0.18 s and the run blurs into a chord.
    for (int i = 0; i < 4; ++i) {
        Tone glint = Tone::make(Waveform::Sine, notes[i], {0.002, 0.2, 0.0, 0.05}, 0.2, 0.5);
        glint.renderAt(out, 0.06 * i);
        Tone overtone = glint;
        overtone.hz = notes[i] * 1.5;
        overtone.gain = 0.15;
        overtone.renderAt(out, 0.06 * i);
    }
    Tone crackle = Tone::make(Waveform::Noise, 2500.0, {0.001, 0.06, 0.0, 0.02}, 0.05, 0.35);
    crackle.highPassHz = 2000.0;
    crackle.seed = 37;
    crackle.renderAt(out, 0.0);
    return finish(out, {.reverbDecay = 1.3, .reverbMix = 0.35, .reverbTail = 0.9});
}

SampleBuffer EffectRecipes::trophy() {
    SampleBuffer out(kRate);
    // C5 E5 G5 in quick steps, then a held C major chord an octave up.
    const double steps[] = {523.25, 659.26, 783.99};
    // The steps start at 0, 0.11 and 0.22 s, and the chord at 0.33 s takes the next beat. A change
    // of spacing has to move the chord too.
    for (int i = 0; i < 3; ++i) {
        Tone note = Tone::make(Waveform::Square, steps[i], {0.004, 0.08, 0.6, 0.06}, 0.09, 0.3);
        note.lowPassHz = 4000.0;
        note.renderAt(out, 0.11 * i);
    }
    const double chord[] = {1046.5, 1318.51, 1567.98};
    for (int i = 0; i < 3; ++i) {
        Tone bell = Tone::make(Waveform::Triangle, chord[i], {0.01, 0.4, 0.5, 0.45}, 0.5, 0.3);
        bell.vibratoHz = 5.5;
        bell.vibratoCents = 12.0;
        bell.startPhase = 0.3 * i;
        bell.renderAt(out, 0.33);

        // Halving the chord pitches brings back the three opening notes as a quiet saw layer.
        // Vibrato and start phase come from the bell.
        Tone brass = bell;
        brass.waveform = Waveform::Saw;
        brass.hz = chord[i] / 2.0;
        brass.lowPassHz = 2500.0;
        brass.lowPassEndHz = 900.0;
        brass.gain = 0.15;
        brass.renderAt(out, 0.33);
    }
    return finish(out, {.reverbDecay = 1.1, .reverbMix = 0.3, .reverbTail = 0.8});
}

SampleBuffer EffectRecipes::explosion() {
    SampleBuffer out(kRate);
    // The pitch drop from 110 to 35 Hz is over in 0.35 s, within the 0.4 s gate.
    Tone thump = Tone::make(Waveform::Sine, 110.0, {0.002, 0.45, 0.0, 0.3}, 0.4, 1.0);
    thump.sweepToHz = 35.0;
    thump.sweepSeconds = 0.35;
    thump.renderAt(out, 0.0);

    // The low-pass closes from 5000 to 180 Hz, so the bright burst sinks towards the rumble below
    // it.
    Tone blast = Tone::make(Waveform::Noise, 0.0, {0.003, 0.7, 0.2, 0.9}, 0.5, 0.75);
    blast.lowPassHz = 5000.0;
    blast.lowPassEndHz = 180.0;
    blast.seed = 41;
    blast.renderAt(out, 0.0);

    Tone rumble = Tone::make(Waveform::Noise, 70.0, {0.02, 0.8, 0.3, 0.7}, 0.6, 0.9);
    rumble.lowPassHz = 160.0;
    rumble.seed = 43;
    rumble.renderAt(out, 0.0);

    // Debris crackling as the wreck burns out.
    const double crackles[] = {0.04, 0.16, 0.27, 0.42};
    // The crackles come at uneven times, rise from 900 to 1800 Hz and fade in gain from 0.3 to
    // 0.15. Seeds 51 to 54 give each its own noise.
    for (int i = 0; i < 4; ++i) {
        Tone crackle =
            Tone::make(Waveform::Noise, 900.0 + 300.0 * i, {0.001, 0.09, 0.0, 0.04}, 0.08, 0.3 - 0.05 * i);
        crackle.highPassHz = 700.0;
        crackle.seed = 51 + std::uint32_t(i);
        crackle.renderAt(out, crackles[i]);
    }
    return finish(out, {.reverbDecay = 1.0, .reverbMix = 0.2, .reverbTail = 0.7, .peak = 0.9f});
}

} // namespace soundgen
