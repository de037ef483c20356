#pragma once

#include "tools/soundgen/Instrument.h"
#include "tools/soundgen/SampleBuffer.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace soundgen {

// A step sequencer that renders one seamless loop of music.
//
// The song is `bars` bars of `stepsPerBar` steps; every step is a whole number of samples, so the
// loop is exactly bars x stepsPerBar steps long and the pattern restarts on the very sample the
// file loops on. Notes that ring past the end continue at the start, and the echo and reverb are
// run round the loop until their tails have wrapped, so the last sample flows into the first.
class Song {
public:
    Song(int sampleRate, double bpm, int bars, int stepsPerBar = 16);

    int addInstrument(const Instrument& instrument);
    void addNote(int instrument, int step, int lengthSteps, int midi, double velocity = 1.0);

    // A drum line, one character per step from `firstStep`: 'X' loud, 'x' normal, 'o' soft,
    // anything else a rest. Each hit lasts one step.
    void addHits(int instrument, int firstStep, const QString& hits, int midi = 60);
    // A melody, one space-separated token per step from `firstStep`: a note name such as "C4",
    // "F#3" or "Bb2" starts a note, "-" holds the previous note one more step, "." rests.
    // An unreadable token is a rest. Returns the number of steps the line covers.
    int addLine(int instrument, int firstStep, const QString& line, double velocity = 1.0);

    // A feedback echo on the send bus, `delaySteps` steps long.
    void setEcho(int delaySteps, double feedback, double mix);
    void setReverb(double decaySeconds, double mix);
    // Peak level of the finished loop.
    void setPeak(float peak) { m_peak = peak; }

    int sampleRate() const { return m_rate; }
    int totalSteps() const { return m_bars * m_stepsPerBar; }
    std::int64_t stepSamples() const { return m_stepSamples; }
    std::int64_t loopSamples() const { return m_stepSamples * totalSteps(); }

    SampleBuffer render() const;

    // MIDI note number of a name like "A4" (69), "C#3" or "Eb5"; -1 when it is not a note.
    static int noteNumber(const QString& name);
    static double noteHz(int midi);

private:
    struct Note {
        int instrument;
        int step;
        int length;
        int midi;
        double velocity;
    };

    int m_rate;
    int m_bars;
    int m_stepsPerBar;
    std::int64_t m_stepSamples;
    std::vector<Instrument> m_instruments;
    std::vector<Note> m_notes;
    int m_echoSteps = 0;
    double m_echoFeedback = 0.0;
    double m_echoMix = 0.0;
    double m_reverbDecay = 0.0;
    double m_reverbMix = 0.0;
    float m_peak = 0.8f;
};

} // namespace soundgen
