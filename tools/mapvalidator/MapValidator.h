#pragma once

#include "engine/tmx/TmxMap.h"

#include <QStringList>

// Checks a battlefield tile map against the authoring rules; every broken rule is one line.
class MapValidator {
public:
    // The match kind is taken from the file's base name (coins_map_, trophy_map_, practice_map,
    // singleplayer_map_, one_on_one_map_).
    static QStringList validateFile(const QString& path);
    static QStringList validate(const kf::TmxMap& map, const QString& baseName);
    // Pickup indexes travel in one byte.
    static constexpr int kMaxPickups = 256;
};
