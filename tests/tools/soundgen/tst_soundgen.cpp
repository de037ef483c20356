/*
 * Checks the sound generator from the finished catalogue down to its parts. The catalogue is
 * rendered once into a temporary folder before the other tests run, and the file tests then read
 * those WAVs back, compare them with a second render, or compare them with the assets folder. The
 * remaining tests use small songs, envelopes and hand-made WAV bytes, so a failure there points at
 * one part instead of a whole sound. Slots ending in _data supply the rows that the slot of the
 * same name fetches, one run for each row.
 */
#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Song.h"
#include "tools/soundgen/SoundCatalog.h"
#include "tools/soundgen/WavFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace soundgen;

namespace {

// The sounds the game plays, by the names it asks the asset store for.
const QStringList kMusic = {"KF_Menu2", "KF_Menu1", "KF_Menu3"};
const QStringList kEffects = {"buttonclick", "spwaning",      "Coins",        "shield",
                              "Freeze",      "trophycollect", "tankexplosion"};

// The root of the mean square, which tracks loudness better than the peak does. Squares are summed
// in double because a few full-scale squares, each about 1.07e9, would already overflow an int. An
// empty list gives 0 instead of dividing by zero.
double rms(const std::vector<std::int16_t>& s) {
    double sum = 0.0;
    for (std::int16_t v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

// The average sample, which shows a constant offset: a wave centred on zero averages close to 0
// however loud it is. Empty input gives 0.
double mean(const std::vector<std::int16_t>& s) {
    double sum = 0.0;
    for (std::int16_t v : s)
        sum += v;
    return s.empty() ? 0.0 : sum / double(s.size());
}

// Samples are widened to int before the sign is dropped, so -32768 gives 32768, a value that 16
// bits cannot hold. Empty input gives 0.
int peak(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (std::int16_t v : s)
        p = std::max(p, std::abs(int(v)));
    return p;
}

// A plain sine instrument held for the whole note with no release, so a note sounds exactly over
// the steps it covers.
Instrument flatSine() {
    Tone t;
    t.waveform = Waveform::Sine;
    // The order is attack, decay, sustain, release. With all the times at zero and the sustain at
    // 1 the level is full from the gate's opening to its close, which lets lineHoldsAndRests tell
    // sounding steps from silent ones.
    t.envelope = Envelope{0.0, 0.0, 1.0, 0.0};
    Instrument i;
    i.layers = {{t, 1.0, true}};
    i.legato = 1.0;
    return i;
}

// An instrument whose notes ring on well past their length.
Instrument ringing() {
    Tone t;
    t.waveform = Waveform::Triangle;
    // The long release, together with the send below, leaves sound that must wrap past the loop's
    // end, which is what loopIsCircular needs to see.
    t.envelope = Envelope{0.002, 0.2, 0.5, 0.6};
    Instrument i;
    i.layers = {{t, 1.0, true}};
    i.send = 0.6;
    return i;
}

// Builds the first 36 bytes of a mono 22050 Hz WAV: 12 bytes of RIFF header and a 24-byte "fmt "
// chunk. The tags, the format and the bit depth are parameters so that a test can spoil one of
// them; the other fields stay as for 16-bit sound.
QByteArray header(const char* riff, const char* wave, quint16 format, quint16 bits) {
    QByteArray b;
    auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    auto u16 = [&](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    b.append(riff, 4);
    // The RIFF size is left at zero, yet wavDecodeSkipsUnknownChunks expects a file with this
    // header to decode. The decoder must therefore not insist on a correct size here.
    u32(0);
    b.append(wave, 4);
    b.append("fmt ", 4);
    u32(16);
    u16(format);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(bits);
    return b;
}

// Writes a chunk as id, little-endian length and body. A non-zero `declared` replaces the true
// length, to make a chunk that claims more than it holds; zero means the body's own size. No pad
// byte is added after an odd body, so the caller has to append it.
QByteArray chunk(const char* id, const QByteArray& body, quint32 declared = 0) {
    QByteArray b(id, 4);
    char c[4];
    qToLittleEndian(declared ? declared : quint32(body.size()), c);
    b.append(c, 4);
    b.append(body);
    return b;
}

} // namespace

class TstSoundgen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogHasExactlyTheGameNames();
    void everySoundIsAValidAudibleFile_data();
    void everySoundIsAValidAudibleFile();
    void musicLoopsSeamlessly_data();
    void musicLoopsSeamlessly();
    void generationIsDeterministic();
    void buildWroteEverySound();
    void loopIsCircular();
    void lineHoldsAndRests();
    void noteNames_data();
    void noteNames();
    void envelopeStartsAndEndsSilent_data();
    void envelopeStartsAndEndsSilent();
    void wavRoundTripClampsToSixteenBits();
    void wavDecodeRejectsBadFiles_data();
    void wavDecodeRejectsBadFiles();
    void wavDecodeSkipsUnknownChunks();

private:
    // Holds the WAVs written by initTestCase for the whole run; the folder is deleted together
    // with the test object.
    QTemporaryDir m_dir;
};

// Qt Test calls this slot before the tests, and a failure here keeps them from running, so they
// can rely on the files having been written.
void TstSoundgen::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(SoundCatalog::writeAll(m_dir.path(), &error), qPrintable(error));
}

// Both lists are sorted, so the catalogue's order is free, but a missing, extra or doubled name
// fails. This comparison has to come before the loops below: they dereference the result of
// find(), and QCOMPARE leaves the function on a mismatch.
void TstSoundgen::catalogHasExactlyTheGameNames() {
    QStringList expected = kMusic + kEffects;
    QStringList names = SoundCatalog::names();
    expected.sort();
    names.sort();
    QCOMPARE(names, expected);
    for (const QString& n : kMusic)
        QVERIFY(SoundCatalog::find(n)->loop);
    for (const QString& n : kEffects)
        QVERIFY(!SoundCatalog::find(n)->loop);
    QVERIFY(!SoundCatalog::find("spawning")); // the game's name keeps its spelling
}

void TstSoundgen::everySoundIsAValidAudibleFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("music");
    for (const QString& n : kMusic)
        QTest::newRow(qPrintable(n)) << n << true;
    for (const QString& n : kEffects)
        QTest::newRow(qPrintable(n)) << n << false;
}

void TstSoundgen::everySoundIsAValidAudibleFile() {
    QFETCH(QString, name);
    QFETCH(bool, music);
    const QString path = QDir(m_dir.path()).filePath(name + ".wav");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // The RIFF size field counts what follows the tag and the field itself, hence 8 bytes less
    // than the file.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));

    const auto wav = WavFile::decode(bytes);
    QVERIFY(wav);
    QCOMPARE(wav->channels, 1);
    QCOMPARE(wav->bitsPerSample, 16);
    // The 44 bytes are 12 for the RIFF header, 24 for the format chunk and 8 for the data chunk's
    // id and length. With two bytes per sample, equality leaves no room for further chunks or
    // trailing bytes.
    QCOMPARE(qsizetype(wav->samples.size() * 2 + 44), bytes.size());
    const double seconds = double(wav->samples.size()) / wav->sampleRate;
    if (music) {
        QCOMPARE(wav->sampleRate, 22050);
        QVERIFY2(seconds >= 20.0 && seconds <= 40.0, qPrintable(QString::number(seconds)));
    } else {
        QVERIFY(wav->sampleRate == 22050 || wav->sampleRate == 44100);
        QVERIFY2(seconds >= 0.02 && seconds <= 2.5, qPrintable(QString::number(seconds)));
        // An effect begins and ends on silence so that it never clicks in or out.
        QVERIFY(std::abs(wav->samples.front()) < 64);
        QCOMPARE(wav->samples.back(), std::int16_t(0));
    }
    // On the 16-bit scale the limits are an RMS above about 983, a peak of at most 31128 and a
    // mean within about 65 of zero.
    QVERIFY2(rms(wav->samples) > 0.03 * 32767, "too quiet");
    QVERIFY2(peak(wav->samples) <= int(0.95 * 32767), "clips");
    QVERIFY2(std::fabs(mean(wav->samples)) < 0.002 * 32767, "offset from zero");
}

void TstSoundgen::musicLoopsSeamlessly_data() {
    QTest::addColumn<QString>("name");
    for (const QString& n : kMusic)
        QTest::newRow(qPrintable(n)) << n;
}

void TstSoundgen::musicLoopsSeamlessly() {
    QFETCH(QString, name);
    const auto wav = WavFile::read(QDir(m_dir.path()).filePath(name + ".wav"));
    QVERIFY(wav);
    const std::vector<std::int16_t>& s = wav->samples;
    std::vector<int> jumps;
    for (std::size_t i = 1; i < s.size(); ++i)
        jumps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(jumps.begin(), jumps.end());
    // The 99th percentile is used, not the largest jump, so that a few sharp attacks cannot excuse
    // a click at the seam. A 20 second loop at 22050 Hz has 440999 jumps; index 436589 is chosen
    // and 4409 larger ones lie above it.
    const int typical = jumps[jumps.size() * 99 / 100];
    // Going from the last sample back to the first is no bigger a step than the music takes
    // anywhere inside the loop.
    const int seam = std::abs(int(s.front()) - int(s.back()));
    QVERIFY2(seam <= typical, qPrintable(QStringLiteral("seam %1, typical %2").arg(seam).arg(typical)));
}

// Renders each sound a second time in the same process and compares it byte for byte with the file
// from initTestCase. State carried from one render to the next, or an unseeded random source,
// would show up here.
void TstSoundgen::generationIsDeterministic() {
    for (const SoundDef& d : SoundCatalog::all()) {
        const QByteArray again = WavFile::encode(d.make());
        QFile first(QDir(m_dir.path()).filePath(d.name + ".wav"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY2(first.readAll() == again, qPrintable(d.name));
    }
}

// Compares the assets folder byte for byte with the fresh render, so any change to a sound needs
// the generator run again before this passes. It depends on rendering being repeatable, which
// generationIsDeterministic checks.
void TstSoundgen::buildWroteEverySound() {
    // The build runs the generator into the assets folder the game loads "sounds" from.
    const QDir built(QStringLiteral(KF_ASSETS_DIR "/sounds"));
    for (const QString& n : kMusic + kEffects) {
        QFile fresh(QDir(m_dir.path()).filePath(n + ".wav"));
        QFile shipped(built.filePath(n + ".wav"));
        QVERIFY(fresh.open(QIODevice::ReadOnly));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
        QVERIFY2(shipped.readAll() == fresh.readAll(), qPrintable(n + " is stale"));
    }
}

void TstSoundgen::loopIsCircular() {
    // The same ringing note placed at the last step and at the first: with the loop truly
    // circular (tails, echo and reverb all wrap), the two renders are one step's rotation apart.
    auto make = [](int step) {
        Song song(22050, 120.0, 1);
        const int id = song.addInstrument(ringing());
        song.addNote(id, step, 2, 60);
        // The second note sits eight steps from the first, modulo 16. For step 15 that is step 7
        // and for step 0 it is step 8, so both notes move by the same 15 steps and the whole
        // pattern stays a pure rotation.
        song.addNote(id, (step + 8) % 16, 1, 67, 0.5);
        song.setEcho(3, 0.4, 0.3);
        song.setReverb(0.4, 0.3);
        return song;
    };
    const Song late = make(15);
    QCOMPARE(late.loopSamples(), late.stepSamples() * 16);
    const SampleBuffer a = late.render();
    const SampleBuffer b = make(0).render();
    QCOMPARE(a.size(), late.loopSamples());
    QCOMPARE(b.size(), a.size());

    // Step 0 of b corresponds to step 15 of a, so sample i of b is matched with sample i + shift
    // of a. The modulo carries the index past the loop's end and back to its start.
    const std::int64_t shift = 15 * late.stepSamples();
    double worst = 0.0;
    for (std::int64_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, double(std::fabs(a.at((i + shift) % a.size()) - b.at(i))));
    QVERIFY2(worst < 1e-3, qPrintable(QString::number(worst)));
    // The note begun on the last step is still sounding at the start of the loop.
    QVERIFY(std::fabs(a.at(late.stepSamples() / 2) - a.at(late.loopSamples() - 1)) < 1.0f);
    // Adds up how far the first step strays from the loop's mean. The mean is taken off because a
    // constant offset would otherwise count as sound.
    double startEnergy = 0.0;
    for (std::int64_t i = 0; i < late.stepSamples(); ++i)
        startEnergy += std::fabs(a.at(i) - float(a.mean()));
    QVERIFY(startEnergy > 1.0);
}

// The line has seven entries, and the unreadable "Xq9" still counts and takes up a step. C4 with
// two holds fills steps 0 to 2, "." rests on step 3, E4 with one hold fills steps 4 and 5, and
// step 6 stays silent, as do the steps after the line.
void TstSoundgen::lineHoldsAndRests() {
    Song song(22050, 120.0, 1);
    const int id = song.addInstrument(flatSine());
    QCOMPARE(song.addLine(id, 0, "C4 - - . E4 - Xq9"), 7);
    const SampleBuffer out = song.render();
    // A silent step is flat (the whole loop may be offset by its mean); a sounding one is not.
    QString sounding;
    for (int step = 0; step < 16; ++step) {
        // The bounds start crossed over, so the step's first samples replace them and hi - lo
        // becomes the step's true range.
        float lo = 1.0f, hi = -1.0f;
        for (std::int64_t i = step * song.stepSamples(); i < (step + 1) * song.stepSamples(); ++i) {
            lo = std::min(lo, out.at(i));
            hi = std::max(hi, out.at(i));
        }
        sounding += hi - lo > 0.01f ? u'#' : u'.';
    }
    QCOMPARE(sounding, QStringLiteral("###.##.........."));
}

// The numbers follow 12 * (octave + 1) plus the semitone above C: C#3 is 48 + 1 = 49, Bb2 is 36 +
// 10 = 46 and e5 is 72 + 4 = 76. A name that is not a complete note gives -1, and so does the hold
// mark "-".
void TstSoundgen::noteNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("midi");
    QTest::newRow("A4") << "A4" << 69;
    QTest::newRow("C4") << "C4" << 60;
    QTest::newRow("sharp") << "C#3" << 49;
    QTest::newRow("flat") << "Bb2" << 46;
    QTest::newRow("lower case") << "e5" << 76;
    QTest::newRow("no octave") << "C" << -1;
    QTest::newRow("not a letter") << "H4" << -1;
    QTest::newRow("bad octave") << "C#x" << -1;
    QTest::newRow("hold") << "-" << -1;
}

void TstSoundgen::noteNames() {
    QFETCH(QString, name);
    QFETCH(int, midi);
    QCOMPARE(Song::noteNumber(name), midi);
    if (midi == 69)
        QCOMPARE(Song::noteHz(midi), 440.0);
}

void TstSoundgen::envelopeStartsAndEndsSilent_data() {
    QTest::addColumn<double>("attack");
    QTest::addColumn<double>("decay");
    QTest::addColumn<double>("sustain");
    QTest::addColumn<double>("release");
    QTest::addColumn<double>("gate");
    QTest::newRow("pad") << 0.5 << 0.8 << 0.8 << 0.9 << 2.0;
    QTest::newRow("pluck") << 0.002 << 0.1 << 0.0 << 0.05 << 0.3;
    // The gate closes at 0.1, a quarter of the way through the attack, so the release has to start
    // from a level that has not yet reached 1.
    QTest::newRow("released during attack") << 0.4 << 0.1 << 0.5 << 0.2 << 0.1;
}

void TstSoundgen::envelopeStartsAndEndsSilent() {
    QFETCH(double, attack);
    QFETCH(double, decay);
    QFETCH(double, sustain);
    QFETCH(double, release);
    QFETCH(double, gate);
    const Envelope e{attack, decay, sustain, release};
    // QCOMPARE's tolerance for doubles is relative and shrinks to nothing against 0.0, so both
    // ends must be exactly zero.
    QCOMPARE(e.level(0.0, gate), 0.0);
    QCOMPARE(e.level(gate + release, gate), 0.0);
    // The peak of 1 and the sustain level are reached only when the gate outlasts the attack, so
    // the row released early skips these checks.
    if (gate > attack) {
        QCOMPARE(e.level(attack, gate), 1.0);
        // The margin of 0.06 lets a decay pass that has come close to the sustain level without
        // landing on it.
        QVERIFY(std::fabs(e.level(gate, gate) - sustain) < 0.05 + 0.01);
    }
    // The release falls from the level the gate closed on, with no jump.
    QVERIFY(std::fabs(e.level(gate + 1e-6, gate) - e.level(gate - 1e-6, gate)) < 1e-3);
}

void TstSoundgen::wavRoundTripClampsToSixteenBits() {
    SampleBuffer b(44100);
    const float values[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f};
    for (int i = 0; i < 7; ++i)
        b.add(i, values[i], false);
    const auto wav = WavFile::decode(WavFile::encode(b));
    QVERIFY(wav);
    QCOMPARE(wav->sampleRate, 44100);
    // 0.5 * 32767 is 16383.5, which rounds away from zero to 16384. Values beyond full scale stop
    // at 32767 or -32767; the range is symmetric, so -32768 is not expected even for -3.0.
    const std::vector<std::int16_t> expected = {0, 16384, -16384, 32767, -32767, 32767, -32767};
    QCOMPARE(wav->samples, expected);
}

// Each row breaks one thing, so a rejection can be traced to one rule in the decoder.
void TstSoundgen::wavDecodeRejectsBadFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray data = chunk("data", QByteArray(8, '\0'));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not riff") << header("RIFX", "WAVE", 1, 16) + data;
    QTest::newRow("not wave") << header("RIFF", "AVI ", 1, 16) + data;
    QTest::newRow("float") << header("RIFF", "WAVE", 3, 16) + data;
    QTest::newRow("8 bit") << header("RIFF", "WAVE", 1, 8) + data;
    // The chunk declares 4000 bytes but only 8 follow, so a decoder that trusted the length would
    // read beyond the buffer.
    QTest::newRow("data past the end")
        << header("RIFF", "WAVE", 1, 16) + chunk("data", QByteArray(8, '\0'), 4000);
    QTest::newRow("no data") << header("RIFF", "WAVE", 1, 16);
    // The explicit length of 12 is needed because the literal contains zero bytes, at which a
    // plain C string would end.
    QTest::newRow("data before format") << QByteArray("RIFF\0\0\0\0WAVE", 12) + data;
}

void TstSoundgen::wavDecodeRejectsBadFiles() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!WavFile::decode(bytes));
}

void TstSoundgen::wavDecodeSkipsUnknownChunks() {
    QByteArray samples;
    samples.append("\x01\x00\xff\xff", 4);
    // RIFF chunks are padded to an even length, so the 3-byte LIST body is followed by one zero
    // byte that its length does not count. A decoder skipping only 3 bytes would look for the next
    // id one byte too early and miss "data".
    const QByteArray bytes =
        header("RIFF", "WAVE", 1, 16) + chunk("LIST", QByteArray("odd", 3)) + '\0' + chunk("data", samples);
    const auto wav = WavFile::decode(bytes);
    QVERIFY(wav);
    QCOMPARE(wav->samples, (std::vector<std::int16_t>{1, -1}));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file
// has to be included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSoundgen)
#include "tst_soundgen.moc"
