#pragma once

#include "engine/tmx/TmxObjectGroup.h"
#include "engine/tmx/TmxProperties.h"
#include "engine/tmx/TmxTileLayer.h"
#include "engine/tmx/TmxTileset.h"

#include <QString>
#include <QVector>

namespace kf {

// An orthogonal tile map as read from a TMX file: plain data, no pictures loaded.
struct TmxMap {
    QString fileName;
    int width = 0; // in tiles
    int height = 0;
    int tileWidth = 0; // in pixels
    int tileHeight = 0;
    TmxProperties properties;
    QVector<TmxTileset> tilesets;         // by ascending firstGid
    QVector<TmxTileLayer> tileLayers;     // in file order
    QVector<TmxObjectGroup> objectGroups; // in file order

    int pixelWidth() const { return width * tileWidth; }
    int pixelHeight() const { return height * tileHeight; }
    // The tileset a global tile id belongs to, or nullptr.
    const TmxTileset* tilesetFor(quint32 gid) const {
        for (const TmxTileset& t : tilesets) {
            if (t.containsGid(gid))
                return &t;
        }
        return nullptr;
    }
};

} // namespace kf
