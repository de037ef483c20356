/*
 * Builds three loops as songs: the helpers make voices and drums, and each theme registers its
 * instruments, writes notes bar by bar, sets the echo and reverb and renders. An instrument must
 * be complete when it is added, because the notes refer to it only by the id that comes back.
 * Positions are counted in steps, 16 to a bar, and pitches are MIDI numbers or note names. The
 * backing repeats a four-bar chord cycle, and the melody enters halfway through so that the loop
 * does not sound the same all the way.
 */
#include "tools/soundgen/MusicRecipes.h"

#include "tools/soundgen/Song.h"

#include <QStringList>

namespace soundgen {

namespace {

using Layer = Instrument::Layer;

Envelope env(double attack, double decay, double sustain, double release) {
    return Envelope{attack, decay, sustain, release};
}

// An instrument voice: its pitch and held length come from each note; noise voices are white.
Tone voice(Waveform w, Envelope e, double gain, double lowPass = 0.0) {
    // A pitched layer replaces the 440 Hz with the note's pitch. Unpitched layers keep what is set
    // here, so the drums below must choose their own hz and gate.
    Tone t = Tone::make(w, w == Waveform::Noise ? 0.0 : 440.0, e, 0.1, gain);
    t.lowPassHz = lowPass;
    return t;
}

// The thump is a sine dropping from 150 to 45 Hz, and the very short noise burst gives it an
// audible start. With no sustain, the body has decayed to exp(-4), about 2%, when its gate closes
// at 0.2 s, so the release has little left to fade.
Instrument kick(double gain) {
    Tone body = voice(Waveform::Sine, env(0.001, 0.25, 0.0, 0.06), 1.0);
    body.hz = 150.0;
    body.sweepToHz = 45.0;
    body.sweepSeconds = 0.12;
    body.gate = 0.2;
    Tone click = voice(Waveform::Noise, env(0.0005, 0.006, 0.0, 0.004), 0.25, 4000.0);
    click.gate = 0.006;
    Instrument i;
    i.layers = {{body, 1.0, false}, {click, 1.0, false}};
    i.gain = gain;
    return i;
}

// Noise kept between about 1200 and 7000 Hz makes the rattle, and a triangle sliding from 190 to
// 160 Hz gives it a pitched body. The send is a parameter because the menu uses a quiet, wetter
// version as its rim.
Instrument snare(double gain, double send) {
    Tone rattle = voice(Waveform::Noise, env(0.001, 0.14, 0.0, 0.08), 0.8, 7000.0);
    rattle.highPassHz = 1200.0;
    rattle.gate = 0.12;
    Tone skin = voice(Waveform::Triangle, env(0.001, 0.08, 0.0, 0.04), 0.6);
    skin.hz = 190.0;
    skin.sweepToHz = 160.0;
    skin.gate = 0.06;
    Instrument i;
    i.layers = {{rattle, 1.0, false}, {skin, 1.0, false}};
    i.gain = gain;
    i.send = send;
    return i;
}

Instrument hat(double gain, double decay) {
    Tone t = voice(Waveform::Noise, env(0.0005, decay, 0.0, decay * 0.5), 1.0);
    t.highPassHz = 7000.0;
    t.gate = decay;
    Instrument i;
    i.layers = {{t, 1.0, false}};
    i.gain = gain;
    return i;
}

// Adds one line per bar (each of `stepsPerBar` tokens) from bar `firstBar` on.
void lines(Song& song, int instrument, int firstBar, const QStringList& bars, double velocity = 1.0) {
    // Each bar is placed from its own number, so a string with too few tokens cannot shift the
    // bars after it. A note also ends with its string: a dash at the start of a bar does not
    // prolong the note before it.
    for (int b = 0; b < bars.size(); ++b)
        song.addLine(instrument, (firstBar + b) * 16, bars.at(b), velocity);
}

void chord(Song& song, int instrument, int bar, int lengthSteps, std::initializer_list<int> midis,
           double velocity = 1.0) {
    for (int m : midis)
        song.addNote(instrument, bar * 16, lengthSteps, m, velocity);
}

} // namespace

// Eight bars of four beats at 80 bpm last about 24 seconds, so the four chords pass twice.
SampleBuffer MusicRecipes::menuTheme() {
    Song song(kRate, 80.0, 8);

    Instrument pad;
    // The second saw is about 10 cents sharp (a ratio of 1.006), and the slow beating between the
    // two makes the pad sound wide.
    pad.layers = {{voice(Waveform::Saw, env(0.5, 0.8, 0.8, 0.9), 0.5, 900.0), 1.0, true},
                  {voice(Waveform::Saw, env(0.5, 0.8, 0.8, 0.9), 0.5, 900.0), 1.006, true}};
    // Starting elsewhere in the cycle keeps the two saws from lining up at the start of each
    // chord.
    pad.layers[1].tone.startPhase = 0.37;
    pad.gain = 0.16;
    pad.send = 0.5;
    // A chord lasts a 3 s bar and is held for 2.85 s, so its 0.9 s release overlaps the next
    // chord's slow attack and hides the change.
    pad.legato = 0.95;
    const int padId = song.addInstrument(pad);

    Instrument keys;
    // The triangle sounds an octave above and dies away sooner, so a key starts bright and
    // mellows.
    keys.layers = {{voice(Waveform::Sine, env(0.004, 0.7, 0.15, 0.5), 0.7), 1.0, true},
                   {voice(Waveform::Triangle, env(0.004, 0.3, 0.05, 0.3), 0.25), 2.0, true}};
    keys.gain = 0.33;
    keys.send = 0.6;
    const int keysId = song.addInstrument(keys);

    Instrument bass;
    // The sine sounds an octave below the written note and adds weight.
    bass.layers = {{voice(Waveform::Triangle, env(0.01, 0.4, 0.6, 0.15), 0.8), 1.0, true},
                   {voice(Waveform::Sine, env(0.01, 0.4, 0.7, 0.15), 0.6), 0.5, true}};
    bass.gain = 0.6;
    const int bassId = song.addInstrument(bass);

    Tone flute = voice(Waveform::Triangle, env(0.06, 0.3, 0.8, 0.25), 0.8, 2500.0);
    flute.vibratoHz = 5.0;
    flute.vibratoCents = 14.0;
    Instrument lead;
    // Only the flute layer has vibrato; the sine an octave above stays steady.
    lead.layers = {{flute, 1.0, true}, {voice(Waveform::Sine, env(0.08, 0.3, 0.7, 0.25), 0.3), 2.0, true}};
    lead.gain = 0.42;
    lead.send = 0.7;
    lead.legato = 0.9;
    const int leadId = song.addInstrument(lead);

    const int kickId = song.addInstrument(kick(0.5));
    const int rimId = song.addInstrument(snare(0.22, 0.4));
    const int shakerId = song.addInstrument(hat(0.12, 0.05));

    // Fmaj7 | Dm7 | Bbmaj7 | C7, twice.
    const std::initializer_list<int> chords[] = {
        {53, 57, 60, 64}, {50, 53, 57, 60}, {46, 50, 53, 57}, {48, 52, 55, 58}};
    // Bass notes F2, D2, Bb1 and C2, in the order of the chords.
    const int roots[] = {41, 38, 34, 36};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        chord(song, padId, bar, 16, chords[c]);
        // Root, fifth and octave last 6 + 2 + 8 steps and so fill the bar exactly.
        song.addNote(bassId, bar * 16, 6, roots[c]);
        song.addNote(bassId, bar * 16 + 6, 2, roots[c] + 7, 0.7);
        song.addNote(bassId, bar * 16 + 8, 8, roots[c] + 12, 0.8);
        // Keys ripple up through the chord an octave higher, one note every eighth.
        const std::vector<int> tones(chords[c]);
        // The first four notes are 12 semitones above the chord and the next four 24: bar 0 plays
        // 65, 69, 72, 76, then 77, 81, 84, 88. Notes start 2 steps apart but are 3 long, so they
        // ring into each other.
        for (int k = 0; k < 8; ++k)
            song.addNote(keysId, bar * 16 + 2 * k, 3, tones[std::size_t(k % 4)] + 12 + (k >= 4 ? 12 : 0),
                         k % 2 ? 0.6 : 0.85);
        song.addHits(kickId, bar * 16, "x.........o.....");
        // Steps 4 and 12 are the second and fourth beats, the usual place for a backbeat.
        song.addHits(rimId, bar * 16, "....o.......o...");
        song.addHits(shakerId, bar * 16, "o.x.o.x.o.x.o.xo");
    }
    // The tune takes bars 4 to 7, so the loop returns to four bars of backing alone.
    lines(song, leadId, 4,
          {"A4 - - - C5 - - - A4 - G4 - F4 - - -", "D4 - - - F4 - A4 - - - G4 - F4 - D4 -",
           "F4 - - - A4 - - - D5 - C5 - A4 - - -", "G4 - - - - - A4 - G4 - E4 - C4 - - -"});
    // Three steps are a dotted eighth, so the repeats fall between the beats. The settings are
    // only stored here and take effect in render().
    song.setEcho(3, 0.35, 0.25);
    song.setReverb(1.8, 0.35);
    return song.render();
}

// Sixteen bars at 132 bpm last about 29 seconds. Parts come in by stages: bass and drums first,
// stabs from bar 4 and the lead from bar 8.
SampleBuffer MusicRecipes::battleThemeOne() {
    Song song(kRate, 132.0, 16);

    Instrument bass;
    // The square plays an octave below and is filtered down to 300 Hz, so it adds depth and little
    // buzz.
    bass.layers = {{voice(Waveform::Saw, env(0.003, 0.15, 0.5, 0.05), 0.8, 700.0), 1.0, true},
                   {voice(Waveform::Square, env(0.003, 0.15, 0.6, 0.05), 0.4, 300.0), 0.5, true}};
    bass.gain = 0.5;
    bass.legato = 0.7;
    const int bassId = song.addInstrument(bass);

    Instrument stab;
    // The ratio 1.4983 is 2^(7/12), an equal-tempered fifth, so a single note sounds as a two-note
    // power chord.
    stab.layers = {{voice(Waveform::Saw, env(0.003, 0.12, 0.3, 0.08), 0.6, 2200.0), 1.0, true},
                   {voice(Waveform::Saw, env(0.003, 0.12, 0.3, 0.08), 0.5, 2200.0), 1.4983, true}};
    stab.gain = 0.22;
    stab.send = 0.3;
    const int stabId = song.addInstrument(stab);

    Tone square = voice(Waveform::Square, env(0.005, 0.15, 0.7, 0.1), 0.7, 3200.0);
    square.vibratoHz = 5.5;
    square.vibratoCents = 12.0;
    Instrument lead;
    // The saw is about 5 cents sharp, which thickens the square without sounding out of tune.
    lead.layers = {{square, 1.0, true},
                   {voice(Waveform::Saw, env(0.005, 0.15, 0.6, 0.1), 0.3, 2500.0), 1.003, true}};
    lead.gain = 0.28;
    lead.send = 0.4;
    lead.legato = 0.9;
    const int leadId = song.addInstrument(lead);

    const int kickId = song.addInstrument(kick(0.9));
    const int snareId = song.addInstrument(snare(0.55, 0.25));
    const int hatId = song.addInstrument(hat(0.22, 0.035));
    const int openHatId = song.addInstrument(hat(0.2, 0.22));

    // Em | Em | C | D, four times; the riff joins in the second half.
    const int roots[] = {40, 40, 36, 38};
    for (int bar = 0; bar < 16; ++bar) {
        const int root = roots[bar % 4];
        // Eighth notes on the root, with every fourth one an octave up: 40, 40, 40, 52 over E. The
        // notes between the beats are softer.
        for (int k = 0; k < 8; ++k)
            song.addNote(bassId, bar * 16 + 2 * k, 2, root + (k % 4 == 3 ? 12 : 0), k % 2 ? 0.75 : 1.0);
        if (bar >= 4) {
            // Hits on steps 0, 6 and 12 pull against the beat, two octaves above the bass root.
            song.addNote(stabId, bar * 16, 3, root + 24);
            song.addNote(stabId, bar * 16 + 6, 2, root + 24, 0.7);
            song.addNote(stabId, bar * 16 + 12, 2, root + 24, 0.8);
        }
        song.addHits(kickId, bar * 16, "X.......X.x.....");
        // True for bars 7 and 15, so a snare fill leads into the lead's entry and back to the
        // loop's start.
        const bool fill = bar % 8 == 7;
        song.addHits(snareId, bar * 16, fill ? "....X.......XxXx" : "....X.......X...");
        // In the last bar of each chord cycle the closed hat leaves step 14 empty for the open hat
        // added below.
        song.addHits(hatId, bar * 16, bar % 4 == 3 ? "x.o.x.o.x.o.x..." : "x.o.x.o.x.o.x.o.");
        if (bar % 4 == 3)
            song.addHits(openHatId, bar * 16 + 14, "x.");
    }
    const QStringList riff = {"E5 - G5 - A5 - B5 - - - A5 - G5 - A5 -",
                              "B5 - - - A5 - G5 - E5 - - - D5 - E5 -", "E5 - - - G5 - - - C6 - B5 - G5 - - -",
                              "F#5 - - - A5 - - - D6 - - - A5 - F#5 -"};
    lines(song, leadId, 8, riff);
    // The second pass changes only its last bar, which runs down from D6 towards the loop's start.
    lines(song, leadId, 12, {riff.at(0), riff.at(1), riff.at(2), "F#5 - A5 - D6 - - - C6 - B5 - A5 - - -"});
    song.setEcho(3, 0.25, 0.15);
    song.setReverb(0.9, 0.2);
    return song.render();
}

// Sixteen bars at 144 bpm last about 27 seconds. The arpeggio joins at bar 2 and the lead at bar
// 8.
SampleBuffer MusicRecipes::battleThemeTwo() {
    Song song(kRate, 144.0, 16);

    Instrument bass;
    // Both layers play the same pitch: the filtered square gives the bite and the sine a solid
    // fundamental.
    bass.layers = {{voice(Waveform::Square, env(0.002, 0.1, 0.4, 0.04), 0.6, 600.0), 1.0, true},
                   {voice(Waveform::Sine, env(0.002, 0.12, 0.6, 0.04), 0.7), 1.0, true}};
    bass.gain = 0.55;
    bass.legato = 0.8;
    const int bassId = song.addInstrument(bass);

    Instrument arp;
    arp.layers = {{voice(Waveform::Square, env(0.002, 0.08, 0.2, 0.05), 0.6, 2800.0), 1.0, true}};
    arp.gain = 0.16;
    arp.send = 0.45;
    arp.legato = 0.6;
    const int arpId = song.addInstrument(arp);

    Tone saw = voice(Waveform::Saw, env(0.01, 0.2, 0.75, 0.12), 0.6, 2800.0);
    saw.vibratoHz = 6.0;
    saw.vibratoCents = 10.0;
    Instrument lead;
    // Two copies of one voice, about 9 cents apart and starting half a cycle from each other, so
    // they sound like two players.
    lead.layers = {{saw, 1.0, true}, {saw, 1.005, true}};
    lead.layers[1].tone.startPhase = 0.5;
    lead.gain = 0.22;
    lead.send = 0.4;
    lead.legato = 0.92;
    const int leadId = song.addInstrument(lead);

    const int kickId = song.addInstrument(kick(0.9));
    const int snareId = song.addInstrument(snare(0.5, 0.25));
    const int hatId = song.addInstrument(hat(0.18, 0.03));

    // Am | F | G | E, four times: the E major bar pulls back to the start every time round.
    const int roots[] = {45, 41, 43, 40};
    const std::vector<int> chordTones[] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
    for (int bar = 0; bar < 16; ++bar) {
        const int c = bar % 4;
        // The hit pattern doubles as a bass line because it is given a pitch. Each beat is a long
        // and two shorts, which makes the gallop.
        song.addHits(bassId, bar * 16, "x.xxx.xxx.xxx.xx", roots[c]);
        song.addHits(kickId, bar * 16, "X...X...X...X...");
        song.addHits(snareId, bar * 16, bar % 8 == 7 ? "....X.......XxXX" : "....X.......X...");
        song.addHits(hatId, bar * 16, "xoxoXoxoxoxoXoxo");
        if (bar >= 2) {
            const std::vector<int>& t = chordTones[c];
            // Three chord tones, then the same three an octave up, give a six-note run: 57, 60,
            // 64, 69, 72, 76 over Am. Six does not divide 16, so the bar ends partway through a
            // run and the next bar starts afresh. The accents fall on every fourth step and so
            // land on different notes of the run.
            for (int k = 0; k < 16; ++k)
                song.addNote(arpId, bar * 16 + k, 1, t[std::size_t(k % 3)] + (k % 6 >= 3 ? 12 : 0),
                             k % 4 == 0 ? 1.0 : 0.6);
        }
    }
    const QStringList theme = {"A5 - - - - - E5 - A5 - B5 - C6 - - -", "C6 - - - A5 - - - F5 - - - A5 - C6 -",
                               "B5 - - - - - G5 - D6 - - - B5 - G5 -", "G#5 - - - - - - - B5 - - - E6 - - -"};
    lines(song, leadId, 8, theme);
    // The repeat ends on a busier E major bar that leads back to the opening Am.
    lines(song, leadId, 12,
          {theme.at(0), theme.at(1), theme.at(2), "G#5 - - - B5 - - - D6 - C6 - B5 - G#5 -"});
    song.setEcho(3, 0.3, 0.15);
    song.setReverb(1.0, 0.2);
    return song.render();
}

} // namespace soundgen
