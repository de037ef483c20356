#pragma once

#include <QString>

#include <functional>

namespace kf {

// What the sound manager asks of an audio output. The manager keeps all state (which sounds play,
// paused or not, volumes, fades); a backend only mirrors it on a device. A sound has voices by slot
// number; each voice plays the sound's file from its beginning, once or as an endless loop.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    virtual void load(const QString& name, const QString& path) = 0;
    virtual void unload(const QString& name) = 0;
    virtual void start(const QString& name, int slot, bool loop, double volume) = 0;
    virtual void stop(const QString& name, int slot) = 0;
    virtual void pause(const QString& name, int slot) = 0;
    virtual void resume(const QString& name, int slot) = 0;
    virtual void setVolume(const QString& name, int slot, double volume) = 0;

    // Set by the manager: a voice that played once reached its end on the device.
    std::function<void(const QString& name, int slot)> voiceEnded;
    // Set by the manager: the device learned a sound's length (milliseconds).
    std::function<void(const QString& name, qint64 durationMs)> durationKnown;
};

} // namespace kf
