/*
 * Keeps the playback state of named sounds in a map and mirrors it to a backend that makes the
 * audible part. Positions and fades are not counted in ticks: they are computed from clock
 * differences, so a late update still gives the right value. The calls that start, pause or resume
 * a sound first run update(), which drops finished effects and brings fades up to date, then
 * change voices, tell the backend and end in scheduleUpdates(), which decides whether the timer
 * must run. The backend answers through two callbacks, for a voice that ended and for a length it
 * found out.
 */
#include "engine/sound/SoundManager.h"

#include "engine/sound/MediaSoundBackend.h"
#include "engine/sound/NullSoundBackend.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>

namespace kf {

namespace {
// Effects use slots 0 to EffectVoices - 1, so music takes the next number (3) and can sound
// together with effects of the same name without sharing a slot.
constexpr int MusicSlot = SoundManager::EffectVoices;

// The length of a PCM WAV file from its header, or 0 when the file is not one.
qint64 wavDurationMs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    // Walk the chunks; a bounded number, so a damaged file cannot keep us here.
    for (int i = 0; i < 64 && !file.atEnd(); ++i) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return 0;
        // RIFF stores its numbers in little-endian order, whatever the order of the machine.
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        if (head.startsWith("fmt ")) {
            // The byte rate lies at offset 8 of the format chunk, so 12 bytes are the least that
            // will do; reading at most 16 keeps a wrong size from causing a large read.
            const QByteArray fmt = file.read(qMin<quint32>(size, 16));
            if (fmt.size() < 12)
                return 0;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // Back to the start of the chunk's body, because the skip at the end of the loop
            // counts the whole size from there.
            file.seek(file.pos() - fmt.size());
        } else if (head.startsWith("data")) {
            // Widened to 64 bits before the multiplication, which would overflow 32 bits for data
            // above about 4 MB. For example, 88200 bytes at 44100 bytes per second give 2000 ms. A
            // data chunk met before any format chunk leaves the rate at 0 and the length unknown.
            return byteRate > 0 ? qint64(size) * 1000 / byteRate : 0;
        }
        // Chunks are padded to an even size.
        if (!file.seek(file.pos() + qint64(size) + (size & 1)))
            return 0;
    }
    return 0;
}

// The variable has to be set before the first call into QMediaDevices, since Qt reads it when it
// loads its media backend. A value already in the environment is kept.
bool haveAudioOutput() {
    // The GStreamer backend is the one we ship with; never let Qt pick another by itself.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return !QMediaDevices::audioOutputs().isEmpty();
}

// One timer serves every manager in the process; it starts at the first call and is never
// restarted, so its readings only grow.
QElapsedTimer& realClock() {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}
} // namespace

SoundManager::SoundManager(QObject* parent, Output output) : QObject(parent) {
    // The output test comes first, so asking for Output::Null never queries the audio devices.
    const bool device = output == Output::Automatic && haveAudioOutput();
    if (!device && output == Output::Automatic) {
        static bool told = false;
        if (!told)
            qInfo("[SoundManager] no audio output: sounds are silent");
        told = true;
    }
    init(device ? std::unique_ptr<SoundBackend>(new MediaSoundBackend())
                : std::unique_ptr<SoundBackend>(new NullSoundBackend()));
    // With m_silent set, update() ends effects of unknown length by itself, as no device will
    // report their end.
    m_silent = !device;
}

SoundManager::SoundManager(std::unique_ptr<SoundBackend> backend, QObject* parent) : QObject(parent) {
    init(std::move(backend));
    // A backend passed in counts as a device: an effect of unknown length stays until voiceEnded
    // is called for it.
    m_silent = false;
}

SoundManager::~SoundManager() {
    // Both callbacks capture this. m_backend is declared before the other members and so is
    // destroyed after them; a callback during its destruction would reach a sound map that is
    // already gone.
    if (m_backend) {
        m_backend->voiceEnded = nullptr;
        m_backend->durationKnown = nullptr;
    }
}

void SoundManager::init(std::unique_ptr<SoundBackend> backend) {
    m_backend = std::move(backend);
    m_backend->voiceEnded = [this](const QString& name, int slot) { onVoiceEnded(name, slot); };
    m_backend->durationKnown = [this](const QString& name, qint64 ms) {
        // Fills in only a missing length; one read from the WAV header, or reported earlier,
        // stays.
        if (Sound* sound = find(name); sound && sound->durationMs <= 0)
            sound->durationMs = ms;
    };
    // The timer is only prepared here; scheduleUpdates() starts it once something changes over
    // time.
    m_timer.setInterval(UpdateIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SoundManager::update);
    realClock();
}

qint64 SoundManager::now() const {
    return m_clock ? m_clock() : realClock().elapsed();
}

void SoundManager::setClock(Clock clock) {
    m_clock = std::move(clock);
}

SoundManager::Sound* SoundManager::find(const QString& name) {
    auto it = m_sounds.find(name);
    return it == m_sounds.end() ? nullptr : &*it;
}

const SoundManager::Sound* SoundManager::find(const QString& name) const {
    auto it = m_sounds.constFind(name);
    return it == m_sounds.cend() ? nullptr : &*it;
}

bool SoundManager::known(const QString& name) {
    if (m_sounds.contains(name))
        return true;
    if (!m_reportedUnknown.contains(name)) {
        m_reportedUnknown.insert(name);
        qWarning("[SoundManager] no sound named \"%s\"", qPrintable(name));
    }
    return false;
}

bool SoundManager::registerSound(const QString& name, const QString& path) {
    // Tested before anything is touched, so a failed registration leaves an older sound of that
    // name playing and usable.
    if (!QFileInfo::exists(path)) {
        qWarning("[SoundManager] sound file not found: %s", qPrintable(path));
        return false;
    }
    if (Sound* old = find(name)) {
        // The voices are stopped while the backend still has the old file loaded. The new entry
        // starts with default volume and no fade.
        stopVoices(name, *old);
        m_backend->unload(name);
    }
    Sound sound;
    sound.path = path;
    sound.durationMs = wavDurationMs(path);
    // Inserted before load(), so that a length the backend reports while loading finds the new
    // entry.
    m_sounds.insert(name, sound);
    m_reportedUnknown.remove(name);
    m_backend->load(name, path);
    return true;
}

QStringList SoundManager::soundNames() const {
    QStringList names = m_sounds.keys();
    names.sort();
    return names;
}

qint64 SoundManager::durationMs(const QString& name) const {
    const Sound* sound = find(name);
    return sound ? sound->durationMs : 0;
}

bool SoundManager::playMusic(const QString& name, int fadeInMs, double volume) {
    if (!known(name))
        return false;
    update();
    Sound& sound = *find(name);
    const qint64 t = now();
    // Music starts from its beginning, also when it was already playing.
    for (int i = sound.voices.size() - 1; i >= 0; --i) {
        if (sound.voices[i].slot == MusicSlot) {
            m_backend->stop(name, MusicSlot);
            sound.voices.remove(i);
        }
    }
    // The target volume is kept in nominal apart from the current one, so a later fade-out can
    // return to it.
    sound.nominal = qBound(0.0, volume, 1.0);
    // Drops a fade-out still under way, which would otherwise stop the new voice at its end.
    sound.fade = {};
    sound.volume = fadeInMs > 0 ? 0.0 : sound.nominal;
    Voice voice;
    voice.slot = MusicSlot;
    voice.loop = true;
    voice.resumedAt = t;
    voice.serial = m_nextSerial++;
    sound.voices.append(voice);
    m_backend->start(name, MusicSlot, true, sound.volume);
    // Must follow the append: startFade() looks at the voices to decide whether the fade waits,
    // and the new unpaused voice makes it run.
    if (fadeInMs > 0)
        startFade(sound, 0.0, sound.nominal, fadeInMs, false);
    scheduleUpdates();
    return true;
}

bool SoundManager::playEffect(const QString& name) {
    if (!known(name))
        return false;
    // Removes effects whose time is up, so their slots count as free below.
    update();
    Sound& sound = *find(name);
    int slot = -1;
    for (int s = 0; s < EffectVoices && slot < 0; ++s) {
        // A paused voice still holds its slot.
        const bool used = std::any_of(sound.voices.cbegin(), sound.voices.cend(),
                                      [s](const Voice& v) { return v.slot == s; });
        if (!used)
            slot = s;
    }
    if (slot < 0) {
        // All voices busy: the oldest play starts over as the new one.
        auto oldest = sound.voices.end();
        // Age goes by serial, not by slot, and music is passed over. With serials 4, 5, 6 in slots
        // 0, 1, 2, the next play takes slot 0 with serial 7 and the one after it slot 1. All
        // effect slots are in use here, so an oldest one is always found.
        for (auto it = sound.voices.begin(); it != sound.voices.end(); ++it) {
            if (it->slot != MusicSlot && (oldest == sound.voices.end() || it->serial < oldest->serial))
                oldest = it;
        }
        slot = oldest->slot;
        m_backend->stop(name, slot);
        sound.voices.erase(oldest);
    }
    Voice voice;
    voice.slot = slot;
    voice.resumedAt = now();
    voice.serial = m_nextSerial++;
    sound.voices.append(voice);
    // The volume is the sound's current one, so an effect started during a fade joins in at the
    // faded level.
    m_backend->start(name, slot, false, sound.volume);
    scheduleUpdates();
    return true;
}

void SoundManager::stop(const QString& name, int fadeOutMs) {
    update();
    Sound* sound = find(name);
    if (!sound || sound->voices.isEmpty())
        return;
    if (fadeOutMs <= 0) {
        stopVoices(name, *sound);
        return;
    }
    // Starts from the current volume, not the nominal one, so stopping in the middle of a fade-in
    // causes no jump.
    startFade(*sound, sound->volume, 0.0, fadeOutMs, true);
    scheduleUpdates();
}

void SoundManager::stopAll() {
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it)
        stopVoices(it.key(), *it);
    scheduleUpdates();
}

void SoundManager::pause(const QString& name) {
    // An effect that has already reached its end is removed here instead of being kept as a paused
    // voice.
    update();
    if (Sound* sound = find(name))
        pauseSound(name, *sound, now());
    scheduleUpdates();
}

void SoundManager::resume(const QString& name) {
    update();
    if (Sound* sound = find(name))
        resumeSound(name, *sound, now());
    scheduleUpdates();
}

void SoundManager::pauseAll() {
    update();
    // One time for the whole walk, so sounds paused together stay in step when they are resumed
    // together.
    const qint64 t = now();
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it)
        pauseSound(it.key(), *it, t);
    scheduleUpdates();
}

void SoundManager::resumeAll() {
    update();
    const qint64 t = now();
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it)
        resumeSound(it.key(), *it, t);
    scheduleUpdates();
}

// Moves the time since the last resume into playedMs. A voice resumed at 1000 and paused at 1600
// gains 600 ms; resumed at 5000, it stands at 800 when the clock shows 5200. Voices already paused
// are skipped, or the pause itself would count as play time. The fade keeps its time in the same
// way.
void SoundManager::pauseSound(const QString& name, Sound& sound, qint64 at) {
    for (Voice& v : sound.voices) {
        if (!v.paused) {
            v.playedMs += at - v.resumedAt;
            v.paused = true;
            m_backend->pause(name, v.slot);
        }
    }
    if (sound.fade.active && !sound.fade.paused) {
        sound.fade.elapsedMs += at - sound.fade.resumedAt;
        sound.fade.paused = true;
    }
}

void SoundManager::resumeSound(const QString& name, Sound& sound, qint64 at) {
    for (Voice& v : sound.voices) {
        if (v.paused) {
            v.paused = false;
            v.resumedAt = at;
            m_backend->resume(name, v.slot);
        }
    }
    if (sound.fade.active && sound.fade.paused) {
        sound.fade.paused = false;
        sound.fade.resumedAt = at;
    }
}

// Replaces any fade in progress and leaves the volume alone; update() moves it from there. The
// test for empty voices is needed because all_of is true for an empty list, which would leave the
// fade paused with no voice to resume.
void SoundManager::startFade(Sound& sound, double from, double to, int ms, bool stopAtEnd) {
    Fade& fade = sound.fade;
    fade.active = true;
    fade.stopAtEnd = stopAtEnd;
    fade.from = from;
    fade.to = to;
    fade.durationMs = ms;
    fade.elapsedMs = 0;
    fade.resumedAt = now();
    // A paused sound fades only once it plays again.
    fade.paused = !sound.voices.isEmpty() && std::all_of(sound.voices.cbegin(), sound.voices.cend(),
                                                         [](const Voice& v) { return v.paused; });
}

// Ends music and effects alike, together with any fade. The volume goes back to nominal, so a play
// after a fade-out is not left at 0.
void SoundManager::stopVoices(const QString& name, Sound& sound) {
    for (const Voice& v : std::as_const(sound.voices))
        m_backend->stop(name, v.slot);
    sound.voices.clear();
    sound.fade = {};
    if (sound.volume != sound.nominal) {
        sound.volume = sound.nominal;
        applyVolume(name, sound);
    }
}

void SoundManager::setVolume(const QString& name, double volume) {
    Sound* sound = find(name);
    if (!sound)
        return;
    // Dropping the fade also cancels a pending stop: a sound that was fading out plays on at the
    // new volume.
    sound->fade = {};
    sound->volume = sound->nominal = qBound(0.0, volume, 1.0);
    applyVolume(name, *sound);
    scheduleUpdates();
}

void SoundManager::applyVolume(const QString& name, const Sound& sound) {
    for (const Voice& v : sound.voices)
        m_backend->setVolume(name, v.slot, sound.volume);
}

void SoundManager::onVoiceEnded(const QString& name, int slot) {
    Sound* sound = find(name);
    if (!sound)
        return;
    // Only a voice that plays once can end, so a loop in that slot is kept. If update() has
    // already removed the voice, nothing matches and the call does no harm.
    sound->voices.removeIf([slot](const Voice& v) { return v.slot == slot && !v.loop; });
    scheduleUpdates();
}

qint64 SoundManager::voicePosition(const Voice& voice, qint64 at) const {
    return voice.playedMs + (voice.paused ? 0 : at - voice.resumedAt);
}

void SoundManager::update() {
    const qint64 t = now();
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
        const QString& name = it.key();
        Sound& sound = *it;
        // Walks backwards, since removing a voice shifts those behind it.
        for (int i = sound.voices.size() - 1; i >= 0; --i) {
            const Voice& v = sound.voices[i];
            if (v.loop || v.paused)
                continue;
            // With a device and an unknown length, the device tells us when the play ends.
            const bool ended = sound.durationMs > 0 ? voicePosition(v, t) >= sound.durationMs : m_silent;
            // With a known length the clock decides, even if the device has not reported the end.
            // With an unknown one, a silent manager ends the effect at its first update and any
            // other waits for onVoiceEnded().
            if (ended) {
                m_backend->stop(name, v.slot);
                sound.voices.remove(i);
            }
        }
        Fade& fade = sound.fade;
        if (!fade.active)
            continue;
        const qint64 elapsed = fade.elapsedMs + (fade.paused ? 0 : t - fade.resumedAt);
        // Capped at 1, so a late update lands on the target instead of passing it. A fade from 0
        // to 0.8 over 400 ms has k = 0.25 after 100 ms and gives a volume of 0.2.
        const double k = fade.durationMs > 0 ? qMin(1.0, double(elapsed) / double(fade.durationMs)) : 1.0;
        const double before = sound.volume;
        sound.volume = fade.from + (fade.to - fade.from) * k;
        if (k >= 1.0) {
            // Read before the reset on the next line clears it.
            const bool stopNow = fade.stopAtEnd;
            fade = {};
            if (stopNow) {
                stopVoices(name, sound);
                continue;
            }
        }
        // The backend hears only of real changes; a paused fade yields the same volume again and
        // sends nothing.
        if (sound.volume != before)
            applyVolume(name, sound);
    }
    scheduleUpdates();
}

// Looping music at a steady volume needs no ticks, nor does anything paused, so the timer rests
// then. It is started only when inactive, because start() on a running QTimer begins its interval
// anew and frequent calls could keep putting off the tick.
void SoundManager::scheduleUpdates() {
    bool ongoing = false;
    for (const Sound& sound : std::as_const(m_sounds)) {
        if (sound.fade.active && !sound.fade.paused)
            ongoing = true;
        for (const Voice& v : sound.voices)
            ongoing = ongoing || (!v.loop && !v.paused);
        if (ongoing)
            break;
    }
    if (ongoing && !m_timer.isActive())
        m_timer.start();
    else if (!ongoing && m_timer.isActive())
        m_timer.stop();
}

bool SoundManager::isPlaying(const QString& name) const {
    const Sound* sound = find(name);
    return sound && std::any_of(sound->voices.cbegin(), sound->voices.cend(),
                                [](const Voice& v) { return !v.paused; });
}

bool SoundManager::isPaused(const QString& name) const {
    const Sound* sound = find(name);
    // Without the test for empty voices, a sound that is not playing at all would count as paused,
    // as all_of is true for an empty list.
    return sound && !sound->voices.isEmpty() &&
           std::all_of(sound->voices.cbegin(), sound->voices.cend(), [](const Voice& v) { return v.paused; });
}

bool SoundManager::isLooping(const QString& name) const {
    const Sound* sound = find(name);
    return sound &&
           std::any_of(sound->voices.cbegin(), sound->voices.cend(), [](const Voice& v) { return v.loop; });
}

bool SoundManager::isFading(const QString& name) const {
    const Sound* sound = find(name);
    return sound && sound->fade.active;
}

int SoundManager::voiceCount(const QString& name) const {
    const Sound* sound = find(name);
    return sound ? int(sound->voices.size()) : 0;
}

qint64 SoundManager::positionMs(const QString& name) const {
    const Sound* sound = find(name);
    if (!sound || sound->voices.isEmpty())
        return 0;
    const Voice* newest = &sound->voices.first();
    for (const Voice& v : sound->voices) {
        if (v.serial > newest->serial)
            newest = &v;
    }
    // Uses the clock at the time of the call, so the position advances between updates. A loop of
    // 2000 ms that has played for 5300 ms reports 1300; while its length is unknown, the total
    // play time is returned.
    const qint64 position = voicePosition(*newest, now());
    return newest->loop && sound->durationMs > 0 ? position % sound->durationMs : position;
}

double SoundManager::volume(const QString& name) const {
    const Sound* sound = find(name);
    return sound ? sound->volume : 0.0;
}

} // namespace kf
