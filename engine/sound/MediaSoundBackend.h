#pragma once

#include "engine/sound/SoundBackend.h"

#include <QHash>
#include <QPair>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace kf {

// The backend over Qt Multimedia: one media player per voice, made when the voice first plays.
// Only made when the system has an audio output.
class MediaSoundBackend : public SoundBackend {
public:
    MediaSoundBackend();
    ~MediaSoundBackend() override;

    void load(const QString& name, const QString& path) override;
    void unload(const QString& name) override;
    void start(const QString& name, int slot, bool loop, double volume) override;
    void stop(const QString& name, int slot) override;
    void pause(const QString& name, int slot) override;
    void resume(const QString& name, int slot) override;
    void setVolume(const QString& name, int slot, double volume) override;

private:
    struct Voice {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
    };
    Voice* voice(const QString& name, int slot, bool create);

    QHash<QString, QString> m_paths;
    QHash<QPair<QString, int>, Voice> m_voices;
};

} // namespace kf
