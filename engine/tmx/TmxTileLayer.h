#pragma once

#include "engine/tmx/TmxProperties.h"

#include <QString>
#include <QVector>

namespace kf {

// A tile layer: one global tile id per cell, row by row (0 is an empty cell), with the flip bits
// of each cell kept apart.
struct TmxTileLayer {
    static constexpr quint32 kFlippedHorizontally = 0x80000000u;
    static constexpr quint32 kFlippedVertically = 0x40000000u;
    static constexpr quint32 kFlippedDiagonally = 0x20000000u;
    static constexpr quint32 kRotatedHexagonal120 = 0x10000000u;
    static constexpr quint32 kFlipMask = 0xF0000000u;

    int id = 0;
    QString name;
    int width = 0;
    int height = 0;
    bool visible = true;
    double opacity = 1;
    TmxProperties properties;
    QVector<quint32> gids;  // flip bits masked off
    QVector<quint32> flips; // the masked-off bits of each cell (kFlipped... values), 0 for none

    quint32 gidAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? gids.at(y * width + x) : 0;
    }
    quint32 flipsAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? flips.at(y * width + x) : 0;
    }
};

} // namespace kf
