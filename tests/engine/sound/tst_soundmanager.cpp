/*
 * Checks playback, fades, looping, pausing and voice reuse in SoundManager without real audio or
 * real waiting. Sound files are written once to a temporary directory, and a fresh manager on the
 * null output registers them before each test. Its clock returns a number that the tests set by
 * hand, so a test moves time, lets the manager update, and then compares volume, position and
 * voice count with values worked out from the file lengths. The last test swaps in a backend that
 * writes down the calls it gets, to check their order and arguments.
 */
#include "engine/sound/SoundBackend.h"
#include "engine/sound/SoundManager.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using kf::SoundManager;

namespace {
// A silent 8 kHz, 8-bit mono PCM file: 8 bytes per millisecond.
QByteArray wavBytes(int ms) {
    // For example, 300 ms gives 2400 data bytes, which at 8000 bytes per second reads back as
    // exactly 300 ms.
    const quint32 dataSize = quint32(ms) * 8;
    QByteArray bytes;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    bytes += "RIFF";
    // The RIFF size counts all that follows this field: 36 bytes for "WAVE", the 24-byte format
    // chunk and the data chunk's 8-byte header, 12 for the LIST chunk, then the samples.
    u32(36 + 12 + dataSize);
    bytes += "WAVE";
    bytes += "LIST"; // a chunk before the format, as some editors write
    // The LIST payload is just the four letters "INFO". A reader has to skip the chunk by this
    // size to reach "fmt ".
    u32(4);
    bytes += "INFO";
    bytes += "fmt ";
    u32(16);
    // Format 1 is plain PCM, followed by the channel count, sample rate, bytes per second, bytes
    // per sample frame and bits per sample. They must agree: 8000 frames of 1 byte make 8000 bytes
    // per second.
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    bytes += "data";
    u32(dataSize);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80 and not zero.
    bytes += QByteArray(int(dataSize), char(0x80));
    return bytes;
}

// Records what the manager asks of the device.
class RecordingBackend : public kf::SoundBackend {
public:
    // Borrowed, not owned: the list must outlive the manager that holds this backend.
    QStringList* log;
    explicit RecordingBackend(QStringList* l) : log(l) {}
    // The path is left out of the log because it lies in a temporary directory whose name differs
    // from run to run.
    void load(const QString& n, const QString&) override { *log << "load " + n; }
    void unload(const QString& n) override { *log << "unload " + n; }
    void start(const QString& n, int s, bool loop, double v) override {
        *log << QString("start %1/%2 %3 %4").arg(n).arg(s).arg(loop ? "loop" : "once").arg(v);
    }
    void stop(const QString& n, int s) override { *log << QString("stop %1/%2").arg(n).arg(s); }
    void pause(const QString& n, int s) override { *log << QString("pause %1/%2").arg(n).arg(s); }
    void resume(const QString& n, int s) override { *log << QString("resume %1/%2").arg(n).arg(s); }
    void setVolume(const QString& n, int s, double v) override {
        *log << QString("volume %1/%2 %3").arg(n).arg(s).arg(v);
    }
};
} // namespace

// QTest runs the private slots by name. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class TestSoundManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readsTheLengthOfWavFiles_data();
    void readsTheLengthOfWavFiles();
    void choosesTheNullBackendWithoutAnAudioOutput();
    void unknownNamesAreIgnoredAndReportedOnce();
    void musicLoopsWithFadeInAndFadeOut_data();
    void musicLoopsWithFadeInAndFadeOut();
    void playingMusicAgainStartsOver();
    void effectsOverlapUpToThePool();
    void effectOfUnknownLengthEndsAtTheNextUpdate();
    void pauseAllFreezesPositionsAndFades();
    void pauseOneLeavesTheOthers();
    void setVolumeEndsAFade();
    void registeringAgainReplacesTheSound();
    void backendMirrorsTheState();

private:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The clock moves before update(), so that fades and ends of sounds are worked out for the new
    // time. Going through here keeps the two steps together.
    void at(qint64 ms) {
        m_now = ms;
        m_sound->update();
    }

    QTemporaryDir m_dir;
    // The manager's clock reads this through a captured this pointer. It is declared before
    // m_sound, so it is still there while the manager is destroyed.
    qint64 m_now = 0;
    std::unique_ptr<SoundManager> m_sound;
};

void TestSoundManager::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QList<QPair<QString, int>> files = {{"KF_Menu2.wav", 10000},
                                              {"KF_Menu1.wav", 8000},
                                              {"buttonclick.wav", 300},
                                              {"tankexplosion.wav", 1200}};
    // Each QFile closes at the end of its pass, which flushes the bytes to disk before a test
    // registers the file.
    for (const auto& [name, ms] : files) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wavBytes(ms));
    }
    QFile notWav(file("Coins.ogg"));
    QVERIFY(notWav.open(QIODevice::WriteOnly));
    notWav.write("OggS but not really a sound");
}

// Runs before every test function and every data row, so no voice, fade or clock value carries
// over from one to the next.
void TestSoundManager::init() {
    m_now = 0;
    m_sound = std::make_unique<SoundManager>(nullptr, SoundManager::Output::Null);
    m_sound->setClock([this] { return m_now; });
    QVERIFY(m_sound->registerSound("KF_Menu2", file("KF_Menu2.wav")));
    QVERIFY(m_sound->registerSound("KF_Menu1", file("KF_Menu1.wav")));
    QVERIFY(m_sound->registerSound("buttonclick", file("buttonclick.wav")));
    QVERIFY(m_sound->registerSound("tankexplosion", file("tankexplosion.wav")));
    // Registering succeeds although the content is no WAV file. Only the length stays unknown, and
    // it is reported as 0.
    QVERIFY(m_sound->registerSound("Coins", file("Coins.ogg")));
}

void TestSoundManager::readsTheLengthOfWavFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("music") << "KF_Menu2" << qint64(10000);
    QTest::newRow("short effect") << "buttonclick" << qint64(300);
    QTest::newRow("not a WAV file") << "Coins" << qint64(0);
    QTest::newRow("unknown name") << "nothing" << qint64(0);
}

void TestSoundManager::readsTheLengthOfWavFiles() {
    QFETCH(QString, name);
    QFETCH(qint64, duration);
    QCOMPARE(m_sound->durationMs(name), duration);
}

void TestSoundManager::choosesTheNullBackendWithoutAnAudioOutput() {
    QVERIFY(m_sound->isSilent());
    // The rest needs a machine without audio devices. The skip leaves the function here, so the
    // automatic manager is not even built where an output exists.
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("this machine has an audio output");
    SoundManager automatic;
    QVERIFY(automatic.isSilent());
    QVERIFY(automatic.registerSound("buttonclick", file("buttonclick.wav")));
    QVERIFY(automatic.playEffect("buttonclick"));
    QVERIFY(automatic.isPlaying("buttonclick"));
}

void TestSoundManager::unknownNamesAreIgnoredAndReportedOnce() {
    // The expected warning has to be announced before the call that causes it; QTest fails the
    // test if it does not turn up.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sound file not found"));
    QVERIFY(!m_sound->registerSound("missing", file("missing.wav")));
    QVERIFY(!m_sound->hasSound("missing"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no sound named \"ghost\""));
    QVERIFY(!m_sound->playMusic("ghost", 1000));
    // From here on any warning fails the test. The playMusic call above has used up the one report
    // for "ghost", so the calls below must stay quiet.
    QTest::failOnWarning(QRegularExpression(".*"));
    QVERIFY(!m_sound->playEffect("ghost"));
    m_sound->stop("ghost", 500);
    m_sound->pause("ghost");
    m_sound->resume("ghost");
    m_sound->setVolume("ghost", 0.3);
    QVERIFY(!m_sound->isPlaying("ghost"));
    QVERIFY(!m_sound->isPaused("ghost"));
    QCOMPARE(m_sound->volume("ghost"), 0.0);
    // Silent playing makes no noise in the log either.
    QVERIFY(m_sound->playMusic("KF_Menu2", 1000, 0.5));
    at(500);
    m_sound->pauseAll();
    m_sound->resumeAll();
}

void TestSoundManager::musicLoopsWithFadeInAndFadeOut_data() {
    QTest::addColumn<qint64>("time");
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("fading");
    QTest::addColumn<qint64>("position");

    // 7 s rise to 0.5 from t 0, a 2 s fade-out asked for at t 25000; the file is 10 s long.
    QTest::newRow("start") << qint64(0) << 0.0 << true << true << qint64(0);
    QTest::newRow("half way up") << qint64(3500) << 0.25 << true << true << qint64(3500);
    QTest::newRow("top") << qint64(7000) << 0.5 << true << false << qint64(7000);
    // 24000 ms is two full passes of 10000 plus 4000.
    QTest::newRow("looped twice") << qint64(24000) << 0.5 << true << false << qint64(4000);
    // Half of the 2000 ms fade-out has gone, so 0.5 has dropped to 0.25, while the position runs
    // on: 26000 - 2 * 10000 = 6000.
    QTest::newRow("half way down") << qint64(26000) << 0.25 << true << true << qint64(6000);
    // Once stopped, the volume reads as the 0.5 that was asked for, not as the 0 where the fade
    // ended.
    QTest::newRow("stopped") << qint64(27000) << 0.5 << false << false << qint64(0);
    QTest::newRow("stays stopped") << qint64(40000) << 0.5 << false << false << qint64(0);
}

void TestSoundManager::musicLoopsWithFadeInAndFadeOut() {
    QFETCH(qint64, time);
    QFETCH(double, volume);
    QFETCH(bool, playing);
    QFETCH(bool, fading);
    QFETCH(qint64, position);

    QVERIFY(m_sound->playMusic("KF_Menu2", 7000, 0.5));
    QVERIFY(m_sound->isLooping("KF_Menu2"));
    // Steps of 500 land exactly on 25000, where the stop is asked for after the update, so its
    // fade starts at that very time.
    for (qint64 t = 0; t <= time; t += 500) {
        at(t);
        if (t == 25000)
            m_sound->stop("KF_Menu2", 2000);
    }
    // The row times are multiples of 500, so this repeats the last update at the same moment,
    // which must change nothing.
    at(time);
    QCOMPARE(m_sound->volume("KF_Menu2"), volume);
    QCOMPARE(m_sound->isPlaying("KF_Menu2"), playing);
    QCOMPARE(m_sound->isFading("KF_Menu2"), fading);
    QCOMPARE(m_sound->positionMs("KF_Menu2"), position);
    QCOMPARE(m_sound->isPaused("KF_Menu2"), false);
}

void TestSoundManager::playingMusicAgainStartsOver() {
    m_sound->playMusic("KF_Menu1", 0, 0.5);
    at(3000);
    m_sound->stop("KF_Menu1", 2000); // fading out when it is asked to play again
    at(4000);
    m_sound->playMusic("KF_Menu1", 7000, 0.5);
    QCOMPARE(m_sound->voiceCount("KF_Menu1"), 1);
    QCOMPARE(m_sound->positionMs("KF_Menu1"), qint64(0));
    // The old fade-out would have ended at 5000. The new rise began at 4000 and is 3000 ms into
    // its 7000.
    at(7000);
    QCOMPARE(m_sound->isPlaying("KF_Menu1"), true); // the old fade-out does not stop the new play
    QCOMPARE(m_sound->volume("KF_Menu1"), 0.5 * 3000 / 7000);
}

void TestSoundManager::effectsOverlapUpToThePool() {
    m_sound->playMusic("KF_Menu2", 0, 0.5);
    m_sound->playEffect("buttonclick");
    at(100);
    m_sound->playEffect("buttonclick");
    QCOMPARE(m_sound->voiceCount("buttonclick"), 2);
    at(300); // the first 300 ms play is over
    QCOMPARE(m_sound->voiceCount("buttonclick"), 1);
    // The first play is gone, so the position is that of the second one: 300 - 100 = 200.
    QCOMPARE(m_sound->positionMs("buttonclick"), qint64(200));
    at(400);
    QCOMPARE(m_sound->voiceCount("buttonclick"), 0);
    QVERIFY(!m_sound->isPlaying("buttonclick"));
    QVERIFY(m_sound->isPlaying("KF_Menu2")); // effects overlap the music

    // Two plays more than the pool holds. The times below rely on a pool of three: plays start at
    // 500, 510, 520, 530 and 540, and those of 520, 530 and 540 survive.
    for (int i = 0; i < SoundManager::EffectVoices + 2; ++i) {
        at(500 + 10 * i);
        m_sound->playEffect("tankexplosion");
    }
    QCOMPARE(m_sound->voiceCount("tankexplosion"), SoundManager::EffectVoices);
    // The newest play started at 540; the two oldest were restarted.
    at(500 + 1200 + 20);
    // At 1720 the play from 520 has just reached its 1200 ms; those from 530 and 540 are still
    // running.
    QCOMPARE(m_sound->voiceCount("tankexplosion"), 2);
    at(540 + 1200);
    QCOMPARE(m_sound->voiceCount("tankexplosion"), 0);
}

void TestSoundManager::effectOfUnknownLengthEndsAtTheNextUpdate() {
    QVERIFY(m_sound->playEffect("Coins"));
    QVERIFY(m_sound->isPlaying("Coins"));
    QVERIFY(!m_sound->isLooping("Coins"));
    // The clock does not move here: with a length of 0 and no device to ask, the update alone ends
    // the effect.
    at(0);
    QVERIFY(!m_sound->isPlaying("Coins"));
}

void TestSoundManager::pauseAllFreezesPositionsAndFades() {
    m_sound->playMusic("KF_Menu2", 7000, 0.5);
    at(2000);
    m_sound->playEffect("tankexplosion");
    // The rise stands at 0.5 * 2800 / 7000 = 0.2, and the effect, started at 2000, is 800 ms in.
    at(2800);
    m_sound->pauseAll();
    QVERIFY(m_sound->isPaused("KF_Menu2"));
    QVERIFY(m_sound->isPaused("tankexplosion"));
    QVERIFY(!m_sound->isPlaying("KF_Menu2"));

    at(60000); // a long sleep changes nothing
    QCOMPARE(m_sound->volume("KF_Menu2"), 0.2);
    QCOMPARE(m_sound->positionMs("KF_Menu2"), qint64(2800));
    QCOMPARE(m_sound->positionMs("tankexplosion"), qint64(800));
    QCOMPARE(m_sound->voiceCount("tankexplosion"), 1);

    m_sound->resumeAll();
    QVERIFY(m_sound->isPlaying("KF_Menu2"));
    QVERIFY(!m_sound->isPaused("tankexplosion"));
    // Only time spent unpaused counts: 2800 + 2100 = 4900 ms, which gives 0.5 * 4900 / 7000 =
    // 0.35.
    at(60000 + 2100); // the rise goes on from where it was
    QCOMPARE(m_sound->volume("KF_Menu2"), 0.35);
    QCOMPARE(m_sound->positionMs("KF_Menu2"), qint64(4900));
    QCOMPARE(m_sound->voiceCount("tankexplosion"), 0); // 800 + 2100 > 1200

    // A fade-out asked for while paused waits for the resume.
    m_sound->pause("KF_Menu2");
    m_sound->stop("KF_Menu2", 1000);
    at(70000);
    QVERIFY(m_sound->isPaused("KF_Menu2"));
    // The fade-out of 1000 ms starts counting here at 70000, so it is over at 71000.
    m_sound->resume("KF_Menu2");
    at(71000);
    QVERIFY(!m_sound->isPlaying("KF_Menu2"));
}

void TestSoundManager::pauseOneLeavesTheOthers() {
    m_sound->playMusic("KF_Menu1", 0, 0.5);
    m_sound->playEffect("tankexplosion");
    m_sound->pause("KF_Menu1");
    QVERIFY(m_sound->isPaused("KF_Menu1"));
    QVERIFY(m_sound->isPlaying("tankexplosion"));
    m_sound->resume("KF_Menu2"); // never played: nothing happens
    QVERIFY(!m_sound->isPlaying("KF_Menu2"));
    QVERIFY(!m_sound->isPaused("KF_Menu2"));
    // Long enough for the 1200 ms effect to end, while the music stays frozen at the position 0
    // where it was paused.
    at(5000);
    m_sound->resumeAll();
    QCOMPARE(m_sound->positionMs("KF_Menu1"), qint64(0));
    QVERIFY(m_sound->isPlaying("KF_Menu1"));
    QVERIFY(!m_sound->isPlaying("tankexplosion"));

    m_sound->stopAll();
    QCOMPARE(m_sound->voiceCount("KF_Menu1"), 0);
    m_sound->pauseAll();
    QVERIFY(!m_sound->isPaused("KF_Menu1")); // nothing to pause
}

void TestSoundManager::setVolumeEndsAFade() {
    m_sound->playMusic("KF_Menu2", 7000, 0.5);
    at(3500);
    m_sound->setVolume("KF_Menu2", 0.8);
    QVERIFY(!m_sound->isFading("KF_Menu2"));
    // The cancelled rise would have arrived at 0.5 by now.
    at(7000);
    QCOMPARE(m_sound->volume("KF_Menu2"), 0.8);
    // Values outside 0 to 1 are clamped to the nearer end.
    m_sound->setVolume("KF_Menu2", 3.0);
    QCOMPARE(m_sound->volume("KF_Menu2"), 1.0);
    m_sound->setVolume("KF_Menu2", -1.0);
    QCOMPARE(m_sound->volume("KF_Menu2"), 0.0);
}

void TestSoundManager::registeringAgainReplacesTheSound() {
    m_sound->playMusic("KF_Menu2");
    QVERIFY(m_sound->registerSound("KF_Menu2", file("buttonclick.wav")));
    QVERIFY(!m_sound->isPlaying("KF_Menu2"));
    QCOMPARE(m_sound->durationMs("KF_Menu2"), qint64(300));
    // The names come sorted by character code, capitals before small letters, and the replaced
    // name appears once.
    QCOMPARE(m_sound->soundNames(),
             (QStringList{"Coins", "KF_Menu1", "KF_Menu2", "buttonclick", "tankexplosion"}));
}

void TestSoundManager::backendMirrorsTheState() {
    QStringList log;
    // The manager takes over the backend, but the log stays with the test. It is declared first,
    // so it outlives both.
    SoundManager sound(std::make_unique<RecordingBackend>(&log));
    sound.setClock([this] { return m_now; });
    QVERIFY(!sound.isSilent());
    m_now = 0;
    sound.registerSound("KF_Menu2", file("KF_Menu2.wav"));
    sound.registerSound("buttonclick", file("buttonclick.wav"));
    sound.playMusic("KF_Menu2", 1000, 0.5);
    sound.playEffect("buttonclick");
    // At 500 the 1000 ms rise is half way, giving 0.25, and the 300 ms click is over. That is why
    // pauseAll() then reaches the music alone.
    m_now = 500;
    sound.update();
    sound.pauseAll();
    sound.resume("KF_Menu2");
    m_now = 1000;
    sound.update();
    sound.stop("KF_Menu2");
    // The whole log is compared, so an extra or repeated call fails too. Music uses voice 3, after
    // the effect voices 0 to 2, and starts at volume 0 because it fades in.
    QCOMPARE(log, (QStringList{"load KF_Menu2", "load buttonclick", "start KF_Menu2/3 loop 0",
                               "start buttonclick/0 once 1", "volume KF_Menu2/3 0.25", "stop buttonclick/0",
                               "pause KF_Menu2/3", "resume KF_Menu2/3", "volume KF_Menu2/3 0.5",
                               "stop KF_Menu2/3"}));

    // An effect whose length the device alone knows ends when the device says so.
    log.clear();
    sound.registerSound("Coins", file("Coins.ogg"));
    sound.playEffect("Coins");
    sound.update();
    // Unlike on the null output, the update leaves the effect of length 0 playing, as this backend
    // never reports an end.
    QVERIFY(sound.isPlaying("Coins"));
}

QTEST_MAIN(TestSoundManager)
#include "tst_soundmanager.moc"
