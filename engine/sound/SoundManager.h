#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

namespace kf {

class SoundBackend;

// Named sounds: looping music with fades, effects that overlap, pause and resume of one or all.
//
// Sounds are registered by name with a file path (the game registers those of its asset store).
// playMusic() starts a sound from its beginning as an endless loop, its volume rising from 0 over
// the fade-in; stop() with a fade-out lowers it to 0 and then stops it. playEffect() plays a sound
// once; up to EffectVoices plays of one effect overlap, a further one restarts the oldest.
// pause() / resume() act on every voice of a sound, pauseAll() / resumeAll() on every sound; a
// paused sound keeps its position and its fade where they were.
//
// Without an audio output (or when asked) the manager runs on a null backend: nothing is heard,
// but every state below behaves the same, effects ending after their length (read from a WAV
// file's header, or at the next update when unknown). Fades and ends follow the manager's clock
// (milliseconds, monotonic); update() applies them and runs on a timer while anything changes over
// time; tests set a manual clock and call update() themselves. Queries report the state of the
// last update or call.
//
// Unknown names are ignored; playing one returns false and is reported once per name.
class SoundManager : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    static constexpr int EffectVoices = 3;
    static constexpr int UpdateIntervalMs = 16;

    enum class Output { Automatic, Null };

    explicit SoundManager(QObject* parent = nullptr, Output output = Output::Automatic);
    // With a backend of the caller's (tests).
    explicit SoundManager(std::unique_ptr<SoundBackend> backend, QObject* parent = nullptr);
    ~SoundManager() override;

    // True when no audio device is used.
    bool isSilent() const { return m_silent; }

    // False when the file cannot be found; a name registered again replaces the old sound.
    bool registerSound(const QString& name, const QString& path);
    bool hasSound(const QString& name) const { return m_sounds.contains(name); }
    QStringList soundNames() const;
    // The sound's length in milliseconds, 0 while unknown.
    qint64 durationMs(const QString& name) const;

    bool playMusic(const QString& name, int fadeInMs = 0, double volume = 1.0);
    // Plays once at the sound's volume.
    bool playEffect(const QString& name);
    // Stops at once, or after fading to 0 over fadeOutMs. A sound fading out still plays.
    void stop(const QString& name, int fadeOutMs = 0);
    void stopAll();
    void pause(const QString& name);
    void resume(const QString& name);
    void pauseAll();
    void resumeAll();

    // Some voice of the sound plays (not paused).
    bool isPlaying(const QString& name) const;
    // The sound has voices and all of them are paused.
    bool isPaused(const QString& name) const;
    bool isLooping(const QString& name) const;
    bool isFading(const QString& name) const;
    // Voices playing or paused.
    int voiceCount(const QString& name) const;
    // The newest voice's position in the file (a loop starts again at 0), in milliseconds.
    qint64 positionMs(const QString& name) const;

    double volume(const QString& name) const;
    // Sets the volume now (0 to 1), ending a fade.
    void setVolume(const QString& name, double volume);

    // Replaces the clock; an empty function restores the real one.
    void setClock(Clock clock);
    void update();

private:
    struct Voice {
        int slot = 0;
        bool loop = false;
        bool paused = false;
        qint64 playedMs = 0;  // play time up to the last pause
        qint64 resumedAt = 0; // clock when it last started playing
        quint64 serial = 0;
    };
    struct Fade {
        bool active = false;
        bool paused = false;
        bool stopAtEnd = false;
        double from = 0.0;
        double to = 0.0;
        qint64 durationMs = 0;
        qint64 elapsedMs = 0;
        qint64 resumedAt = 0;
    };
    struct Sound {
        QString path;
        qint64 durationMs = 0;
        double volume = 1.0;  // now
        double nominal = 1.0; // what a fade-out returns to once stopped
        QVector<Voice> voices;
        Fade fade;
    };

    void init(std::unique_ptr<SoundBackend> backend);
    qint64 now() const;
    Sound* find(const QString& name);
    const Sound* find(const QString& name) const;
    bool known(const QString& name);
    qint64 voicePosition(const Voice& voice, qint64 at) const;
    void startFade(Sound& sound, double from, double to, int ms, bool stopAtEnd);
    void stopVoices(const QString& name, Sound& sound);
    void pauseSound(const QString& name, Sound& sound, qint64 at);
    void resumeSound(const QString& name, Sound& sound, qint64 at);
    void applyVolume(const QString& name, const Sound& sound);
    void onVoiceEnded(const QString& name, int slot);
    void scheduleUpdates();

    std::unique_ptr<SoundBackend> m_backend;
    bool m_silent = true;
    QMap<QString, Sound> m_sounds; // by name, so every walk has one order
    QSet<QString> m_reportedUnknown;
    Clock m_clock;
    QTimer m_timer;
    quint64 m_nextSerial = 1;
};

} // namespace kf
