#pragma once

#include "engine/tmx/TmxMap.h"

#include <QString>

namespace kf {

// A read map, or the reason it could not be read ("file: line n: problem").
struct TmxReadResult {
    TmxMap map;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

} // namespace kf
