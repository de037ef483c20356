#pragma once

#include "tools/soundgen/SampleBuffer.h"

#include <QString>

#include <functional>

namespace soundgen {

// One sound the game asks for: the file base name it is known by, whether it is a music loop,
// and the recipe that makes it.
struct SoundDef {
    QString name;
    bool loop = false;
    std::function<SampleBuffer()> make;
};

} // namespace soundgen
