#include "tools/soundgen/EffectRecipes.h"

#include "tools/soundgen/Echo.h"
#include "tools/soundgen/Reverb.h"
#include "tools/soundgen/Tone.h"

namespace soundgen {

namespace {

Envelope env(double attack, double decay, double sustain, double release) {
    return Envelope{attack, decay, sustain, release};
}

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
        SampleBuffer wet = dry;
        Echo echo(f.echoMs * rate / 1000, f.echoFeedback, 4000.0, rate);
        wet.processWithTail(echo, 4.0 * f.echoMs / 1000.0);
        dry.addScaled(wet, float(f.echoMix));
    }
    if (f.reverbDecay > 0.0 && f.reverbMix > 0.0) {
        SampleBuffer wet = dry;
        Reverb reverb(f.reverbDecay, 5000.0, rate);
        wet.processWithTail(reverb, f.reverbTail);
        dry.addScaled(wet, float(f.reverbMix));
    }
    dry.highPass(25.0);
    dry.normalize(f.peak);
    dry.trimAndFade(0.0005f, 0.01);
    return dry;
}

} // namespace

SampleBuffer EffectRecipes::buttonClick() {
    SampleBuffer out(kRate);
    Tone tick;
    tick.waveform = Waveform::Sine;
    tick.hz = 1900.0;
    tick.sweepToHz = 1100.0;
    tick.sweepSeconds = 0.03;
    tick.envelope = env(0.001, 0.025, 0.0, 0.012);
    tick.gate = 0.03;
    tick.renderAt(out, 0.0);

    Tone snap;
    snap.waveform = Waveform::Noise;
    snap.highPassHz = 3000.0;
    snap.envelope = env(0.0005, 0.008, 0.0, 0.004);
    snap.gate = 0.008;
    snap.gain = 0.35;
    snap.seed = 11;
    snap.renderAt(out, 0.0);
    return finish(out, {.peak = 0.6f});
}

SampleBuffer EffectRecipes::spawn() {
    SampleBuffer out(kRate);
    Tone rise;
    rise.waveform = Waveform::Saw;
    rise.hz = 110.0;
    rise.sweepToHz = 440.0;
    rise.sweepSeconds = 0.6;
    rise.lowPassHz = 400.0;
    rise.lowPassEndHz = 3200.0;
    rise.envelope = env(0.06, 0.3, 0.6, 0.3);
    rise.gate = 0.55;
    rise.gain = 0.45;
    rise.renderAt(out, 0.0);

    Tone whoosh;
    whoosh.waveform = Waveform::Noise;
    whoosh.lowPassHz = 500.0;
    whoosh.lowPassEndHz = 6000.0;
    whoosh.envelope = env(0.35, 0.2, 0.3, 0.25);
    whoosh.gate = 0.45;
    whoosh.gain = 0.35;
    whoosh.seed = 21;
    whoosh.renderAt(out, 0.0);

    // A rising A major arpeggio sparkles on top.
    const double notes[] = {440.0, 554.37, 659.26, 880.0, 1108.73};
    for (int i = 0; i < 5; ++i) {
        Tone blip;
        blip.waveform = Waveform::Square;
        blip.hz = notes[i];
        blip.lowPassHz = 5000.0;
        blip.envelope = env(0.004, 0.06, 0.3, 0.12);
        blip.gate = 0.07;
        blip.gain = 0.18;
        blip.renderAt(out, 0.08 + 0.09 * i);
    }
    return finish(out, {.reverbDecay = 0.8, .reverbMix = 0.25, .reverbTail = 0.6, .echoMs = 110,
                        .echoFeedback = 0.3, .echoMix = 0.25});
}

SampleBuffer EffectRecipes::coins() {
    SampleBuffer out(kRate);
    const double pitches[] = {987.77, 1318.51}; // B5 then E6
    const double starts[] = {0.0, 0.075};
    const double gates[] = {0.07, 0.12};
    const double releases[] = {0.04, 0.3};
    for (int i = 0; i < 2; ++i) {
        Tone body;
        body.waveform = Waveform::Square;
        body.hz = pitches[i];
        body.lowPassHz = 6000.0;
        body.envelope = env(0.002, 0.15, 0.5, releases[i]);
        body.gate = gates[i];
        body.gain = 0.4;
        body.renderAt(out, starts[i]);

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
    const double detune[] = {1.0, 1.012};
    for (int i = 0; i < 2; ++i) {
        Tone hum;
        hum.waveform = Waveform::Triangle;
        hum.hz = 220.0 * detune[i];
        hum.sweepToHz = 660.0 * detune[i];
        hum.sweepSeconds = 0.45;
        hum.vibratoHz = 7.0;
        hum.vibratoCents = 30.0;
        hum.envelope = env(0.08, 0.3, 0.7, 0.35);
        hum.gate = 0.45;
        hum.gain = 0.45;
        hum.startPhase = 0.25 * i;
        hum.renderAt(out, 0.0);
    }
    Tone shimmer;
    shimmer.waveform = Waveform::Sine;
    shimmer.hz = 880.0;
    shimmer.sweepToHz = 1760.0;
    shimmer.sweepSeconds = 0.5;
    shimmer.vibratoHz = 11.0;
    shimmer.vibratoCents = 20.0;
    shimmer.envelope = env(0.15, 0.3, 0.5, 0.3);
    shimmer.gate = 0.4;
    shimmer.gain = 0.25;
    shimmer.renderAt(out, 0.05);
    return finish(out, {.reverbDecay = 0.9, .reverbMix = 0.3, .reverbTail = 0.6});
}

SampleBuffer EffectRecipes::freeze() {
    SampleBuffer out(kRate);
    Tone frost;
    frost.waveform = Waveform::Noise;
    frost.highPassHz = 4000.0;
    frost.lowPassHz = 12000.0;
    frost.lowPassEndHz = 6000.0;
    frost.envelope = env(0.02, 0.35, 0.25, 0.35);
    frost.gate = 0.4;
    frost.gain = 0.3;
    frost.seed = 31;
    frost.renderAt(out, 0.0);

    // Crystals: a falling E minor arpeggio of glassy sines with a faint fifth above.
    const double notes[] = {2637.02, 1975.53, 1567.98, 1318.51};
    for (int i = 0; i < 4; ++i) {
        Tone glint;
        glint.waveform = Waveform::Sine;
        glint.hz = notes[i];
        glint.envelope = env(0.002, 0.2, 0.0, 0.05);
        glint.gate = 0.2;
        glint.gain = 0.5;
        glint.renderAt(out, 0.06 * i);
        Tone overtone = glint;
        overtone.hz = notes[i] * 1.5;
        overtone.gain = 0.15;
        overtone.renderAt(out, 0.06 * i);
    }
    Tone crackle;
    crackle.waveform = Waveform::Noise;
    crackle.hz = 2500.0;
    crackle.highPassHz = 2000.0;
    crackle.envelope = env(0.001, 0.06, 0.0, 0.02);
    crackle.gate = 0.05;
    crackle.gain = 0.35;
    crackle.seed = 37;
    crackle.renderAt(out, 0.0);
    return finish(out, {.reverbDecay = 1.3, .reverbMix = 0.35, .reverbTail = 0.9});
}

SampleBuffer EffectRecipes::trophy() {
    SampleBuffer out(kRate);
    // C5 E5 G5 in quick steps, then a held C major chord an octave up.
    const double steps[] = {523.25, 659.26, 783.99};
    for (int i = 0; i < 3; ++i) {
        Tone note;
        note.waveform = Waveform::Square;
        note.hz = steps[i];
        note.lowPassHz = 4000.0;
        note.envelope = env(0.004, 0.08, 0.6, 0.06);
        note.gate = 0.09;
        note.gain = 0.3;
        note.renderAt(out, 0.11 * i);
    }
    const double chord[] = {1046.5, 1318.51, 1567.98};
    for (int i = 0; i < 3; ++i) {
        Tone bell;
        bell.waveform = Waveform::Triangle;
        bell.hz = chord[i];
        bell.vibratoHz = 5.5;
        bell.vibratoCents = 12.0;
        bell.envelope = env(0.01, 0.4, 0.5, 0.45);
        bell.gate = 0.5;
        bell.gain = 0.3;
        bell.startPhase = 0.3 * i;
        bell.renderAt(out, 0.33);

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
    Tone thump;
    thump.waveform = Waveform::Sine;
    thump.hz = 110.0;
    thump.sweepToHz = 35.0;
    thump.sweepSeconds = 0.35;
    thump.envelope = env(0.002, 0.45, 0.0, 0.3);
    thump.gate = 0.4;
    thump.gain = 1.0;
    thump.renderAt(out, 0.0);

    Tone blast;
    blast.waveform = Waveform::Noise;
    blast.lowPassHz = 5000.0;
    blast.lowPassEndHz = 180.0;
    blast.envelope = env(0.003, 0.7, 0.2, 0.9);
    blast.gate = 0.5;
    blast.gain = 0.75;
    blast.seed = 41;
    blast.renderAt(out, 0.0);

    Tone rumble;
    rumble.waveform = Waveform::Noise;
    rumble.hz = 70.0;
    rumble.lowPassHz = 160.0;
    rumble.envelope = env(0.02, 0.8, 0.3, 0.7);
    rumble.gate = 0.6;
    rumble.gain = 0.9;
    rumble.seed = 43;
    rumble.renderAt(out, 0.0);

    // Debris crackling as the wreck burns out.
    const double crackles[] = {0.04, 0.16, 0.27, 0.42};
    for (int i = 0; i < 4; ++i) {
        Tone crackle;
        crackle.waveform = Waveform::Noise;
        crackle.hz = 900.0 + 300.0 * i;
        crackle.highPassHz = 700.0;
        crackle.envelope = env(0.001, 0.09, 0.0, 0.04);
        crackle.gate = 0.08;
        crackle.gain = 0.3 - 0.05 * i;
        crackle.seed = 51 + std::uint32_t(i);
        crackle.renderAt(out, crackles[i]);
    }
    return finish(out, {.reverbDecay = 1.0, .reverbMix = 0.2, .reverbTail = 0.7, .peak = 0.9f});
}

} // namespace soundgen
