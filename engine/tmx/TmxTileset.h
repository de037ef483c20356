#pragma once

#include "engine/tmx/TmxProperties.h"

#include <QRect>
#include <QString>

namespace kf {

// A tileset as the map uses it: embedded in the map or read from an external .tsx file.
struct TmxTileset {
    quint32 firstGid = 1;
    QString name;
    QString source; // the .tsx path as written in the map; empty when embedded
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;
    QString image;     // image path as written
    QString imagePath; // the same, resolved against the file that names it
    int imageWidth = 0;
    int imageHeight = 0;
    TmxProperties properties;

    bool containsGid(quint32 gid) const { return gid >= firstGid && gid < firstGid + quint32(tileCount); }
    // The pixel rectangle of a tile of this set inside its image.
    QRect tileRect(quint32 gid) const {
        const int index = int(gid - firstGid);
        const int cols = columns > 0 ? columns : 1;
        return QRect(margin + (index % cols) * (tileWidth + spacing),
                     margin + (index / cols) * (tileHeight + spacing), tileWidth, tileHeight);
    }
};

} // namespace kf
