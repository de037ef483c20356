/*
 * Plays sounds through one player and output pair per name and slot. Loading just remembers the
 * path; the first start of a slot creates its pair, which later starts reuse. The other controls
 * act on existing voices and do nothing for a slot that was never started. Unloading a name, or
 * destroying the backend, deletes the pairs.
 */
#include "engine/sound/MediaSoundBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace kf {

MediaSoundBackend::MediaSoundBackend() = default;

MediaSoundBackend::~MediaSoundBackend() {
    for (auto& v : m_voices) {
        // The player goes first because it still refers to the output.
        delete v.player;
        delete v.output;
    }
}

void MediaSoundBackend::load(const QString& name, const QString& path) {
    // Voices made from an earlier path would keep playing the old source, so they are dropped
    // first.
    unload(name);
    m_paths.insert(name, path);
}

void MediaSoundBackend::unload(const QString& name) {
    m_paths.remove(name);
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if (it.key().first == name) {
            delete it->player;
            delete it->output;
            it = m_voices.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives null when the voice doesn't exist and either `create` is false or the name isn't loaded.
// The pointer is for immediate use: adding or removing voices can invalidate it.
MediaSoundBackend::Voice* MediaSoundBackend::voice(const QString& name, int slot, bool create) {
    const auto key = qMakePair(name, slot);
    auto it = m_voices.find(key);
    if (it != m_voices.end())
        return &*it;
    if (!create || !m_paths.contains(name))
        return nullptr;
    Voice v;
    v.output = new QAudioOutput();
    v.player = new QMediaPlayer();
    v.player->setAudioOutput(v.output);
    const QString path = m_paths.value(name);
    // A resource path needs the qrc scheme to become a URL: ":/a.ogg" turns into "qrc:/a.ogg".
    v.player->setSource(path.startsWith(QLatin1String(":/")) ? QUrl(QLatin1String("qrc") + path)
                                                             : QUrl::fromLocalFile(path));
    QObject::connect(v.player, &QMediaPlayer::mediaStatusChanged, v.player,
                     [this, name, slot, player = v.player](QMediaPlayer::MediaStatus status) {
                         // A looping voice is not reported as ended, since its loop count is not
                         // 1.
                         if (status == QMediaPlayer::EndOfMedia && player->loops() == 1 && voiceEnded)
                             voiceEnded(name, slot);
                     });
    QObject::connect(v.player, &QMediaPlayer::durationChanged, v.player, [this, name](qint64 ms) {
        if (ms > 0 && durationKnown)
            durationKnown(name, ms);
    });
    return &*m_voices.insert(key, v);
}

void MediaSoundBackend::start(const QString& name, int slot, bool loop, double volume) {
    if (Voice* v = voice(name, slot, true)) {
        // Stopping and rewinding makes a voice that is already playing begin again from the start.
        v->player->stop();
        v->player->setLoops(loop ? QMediaPlayer::Infinite : 1);
        v->output->setVolume(float(volume));
        v->player->setPosition(0);
        v->player->play();
    }
}

void MediaSoundBackend::stop(const QString& name, int slot) {
    if (Voice* v = voice(name, slot, false))
        v->player->stop();
}

void MediaSoundBackend::pause(const QString& name, int slot) {
    if (Voice* v = voice(name, slot, false))
        v->player->pause();
}

void MediaSoundBackend::resume(const QString& name, int slot) {
    if (Voice* v = voice(name, slot, false))
        v->player->play();
}

void MediaSoundBackend::setVolume(const QString& name, int slot, double volume) {
    if (Voice* v = voice(name, slot, false))
        v->output->setVolume(float(volume));
}

} // namespace kf
