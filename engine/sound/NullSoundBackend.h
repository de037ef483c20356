#pragma once

#include "engine/sound/SoundBackend.h"

namespace kf {

// The backend without an audio device: plays nothing and says nothing. The manager's own state
// (playing, paused, looping, volumes, fades on its clock, effects ending after their length) goes
// on exactly as with a device.
class NullSoundBackend : public SoundBackend {
public:
    void load(const QString&, const QString&) override {}
    void unload(const QString&) override {}
    void start(const QString&, int, bool, double) override {}
    void stop(const QString&, int) override {}
    void pause(const QString&, int) override {}
    void resume(const QString&, int) override {}
    void setVolume(const QString&, int, double) override {}
};

} // namespace kf
