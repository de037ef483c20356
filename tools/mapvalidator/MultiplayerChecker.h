#pragma once

#include "engine/tmx/TmxMap.h"

#include <QString>
#include <QStringList>

// The checks of a multiplayer battlefield (coins, trophy and one-on-one maps) beyond the general
// authoring rules:
// - one start of each player, respawn points of each player;
// - only objects that do something in a match (no bots, rule box, flags, gates, chips, mystery
//   boxes or teleports);
// - a coins map has coins; a trophy map has its first trophy and at least two trophy drop points
//   (a client drops at most two trophies of its own), each drop's 80 x 80 trophy inside the map;
// - the pickup index travels in one byte: the pickups and the trophies a long trophy match drops
//   (PICKUP_HEADROOM of them) fit;
// - a tank (80 px across) can drive from each start to the other start, every respawn point, every
//   pickup, exit and drop point, and touches none of them at its start.
class MultiplayerChecker {
public:
    static QStringList check(const kf::TmxMap& map, const QString& baseName);

    static constexpr double TANK_RADIUS = 40;
    // Trophies a trophy match may drop beyond the map's own pickups, within the one-byte index.
    static constexpr int PICKUP_HEADROOM = 200;
    static constexpr int MAX_INDEX = 256;
};
