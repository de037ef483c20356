/*
 * Gathers notes on a step grid and renders them as one seamless loop. addHits() and addLine() turn
 * text patterns into addNote() calls, and render() mixes the notes into a dry signal and an
 * effects bus, adds echo and reverb and sets the final level. Instruments must be added before the
 * notes that name them, because addNote() drops notes with an unknown id. render() changes nothing
 * in the song.
 */
#include "tools/soundgen/Song.h"

#include "tools/soundgen/Echo.h"
#include "tools/soundgen/Reverb.h"

#include <QStringList>

#include <cmath>

namespace soundgen {

// Rounding shifts the tempo very slightly but keeps the steps equal: 22050 Hz at 132 bpm with 16
// steps gives 2505.7, stored as 2506.
Song::Song(int sampleRate, double bpm, int bars, int stepsPerBar)
    : m_rate(sampleRate), m_bars(bars), m_stepsPerBar(stepsPerBar),
      // A bar holds four beats; a step is a whole number of samples.
      m_stepSamples(std::llround(sampleRate * 60.0 * 4.0 / (bpm * stepsPerBar))) {}

int Song::addInstrument(const Instrument& instrument) {
    m_instruments.push_back(instrument);
    return int(m_instruments.size()) - 1;
}

void Song::addNote(int instrument, int step, int lengthSteps, int midi, double velocity) {
    // Bad notes are dropped silently here, which lets render() index the instruments without a
    // check.
    if (instrument < 0 || instrument >= int(m_instruments.size()) || lengthSteps <= 0 || midi < 0)
        return;
    m_notes.push_back({instrument, step, lengthSteps, midi, velocity});
}

void Song::addHits(int instrument, int firstStep, const QString& hits, int midi) {
    for (int i = 0; i < hits.size(); ++i) {
        const QChar c = hits.at(i);
        // Other characters, such as the dots, are rests but still take up a step.
        const double velocity = c == u'X' ? 1.0 : c == u'x' ? 0.75 : c == u'o' ? 0.45 : 0.0;
        if (velocity > 0.0)
            addNote(instrument, firstStep + i, 1, midi, velocity);
    }
}

int Song::addLine(int instrument, int firstStep, const QString& line, double velocity) {
    const QStringList tokens = line.split(u' ', Qt::SkipEmptyParts);
    int noteStart = -1;
    int noteMidi = -1;
    // Ends the pending note at endStep; a noteStart of -1 means that none is sounding.
    auto flush = [&](int endStep) {
        if (noteStart >= 0)
            addNote(instrument, noteStart, endStep - noteStart, noteMidi, velocity);
        noteStart = -1;
    };
    int step = firstStep;
    for (const QString& token : tokens) {
        // A dash leaves the pending note running. A token that is no note name ends it and starts
        // nothing, so it works as a rest. "A4 - G4" gives an A4 of two steps and a G4 of one.
        if (token != u"-") {
            flush(step);
            const int midi = noteNumber(token);
            if (midi >= 0) {
                noteStart = step;
                noteMidi = midi;
            }
        }
        ++step;
    }
    flush(step);
    return int(tokens.size());
}

void Song::setEcho(int delaySteps, double feedback, double mix) {
    m_echoSteps = delaySteps;
    m_echoFeedback = feedback;
    m_echoMix = mix;
}

void Song::setReverb(double decaySeconds, double mix) {
    m_reverbDecay = decaySeconds;
    m_reverbMix = mix;
}

SampleBuffer Song::render() const {
    const std::int64_t length = loopSamples();
    SampleBuffer dry(m_rate, length);
    SampleBuffer bus(m_rate, length);
    for (std::size_t n = 0; n < m_notes.size(); ++n) {
        const Note& note = m_notes[n];
        const Instrument& inst = m_instruments[std::size_t(note.instrument)];
        const std::int64_t start = std::int64_t(note.step) * m_stepSamples;
        const double seconds = double(note.length * m_stepSamples) / m_rate;
        // Rendered on its own, then laid into the loop so that a ringing tail wraps round.
        SampleBuffer voice(m_rate);
        // The seed comes from the note's place in the list, so repeated drum hits differ while
        // each render gives the same result.
        inst.render(voice, 0, noteHz(note.midi), seconds, note.velocity, std::uint32_t(n + 1), false);
        for (std::int64_t i = 0; i < voice.size(); ++i) {
            dry.add(start + i, voice.at(i), true);
            if (inst.send > 0.0)
                bus.add(start + i, float(voice.at(i) * inst.send), true);
        }
    }

    if (m_echoSteps > 0 && m_echoMix > 0.0) {
        SampleBuffer echoed = bus;
        Echo echo(int(m_echoSteps * m_stepSamples), m_echoFeedback, 3500.0, m_rate);
        // Two warm-up turns fill the delay line with the loop's own echoes, so the start already
        // carries those from the end.
        echoed.processLooped(echo, 2);
        dry.addScaled(echoed, float(m_echoMix));
        // Half of the echo joins the bus before the reverb runs, so the repeats get reverb too.
        bus.addScaled(echoed, 0.5f);
    }
    if (m_reverbDecay > 0.0 && m_reverbMix > 0.0) {
        Reverb reverb(m_reverbDecay, 4500.0, m_rate);
        // The bus is overwritten with pure reverb here, so this must be its last use.
        bus.processLooped(reverb, 2);
        dry.addScaled(bus, float(m_reverbMix));
    }
    // Removing the mean can move the peak, so the level is set afterwards.
    dry.removeMean();
    dry.normalize(m_peak);
    return dry;
}

int Song::noteNumber(const QString& name) {
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2)
        return -1;
    const QChar letter = name.at(0).toUpper();
    if (letter < u'A' || letter > u'G')
        return -1;
    int note = semitone[letter.unicode() - u'A'];
    int pos = 1;
    // Only a lower-case b after the letter is a flat, and at(1) is valid because of the length
    // check above.
    if (name.at(pos) == u'#') {
        ++note;
        ++pos;
    } else if (name.at(pos) == u'b') {
        --note;
        ++pos;
    }
    bool ok = false;
    const int octave = name.mid(pos).toInt(&ok);
    if (!ok || octave < 0 || octave > 9)
        return -1;
    // A4 gives 5 * 12 + 9 = 69, the number noteHz() maps to 440 Hz; Bb3 gives 4 * 12 + 11 - 1 =
    // 58.
    return (octave + 1) * 12 + note;
}

double Song::noteHz(int midi) {
    // Twelve semitones double the frequency: 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

} // namespace soundgen
