#pragma once

// Tile maps: a reader for orthogonal TMX maps as the Tiled editor writes them.
//
// It gives the map's size in tiles and its tile size, its custom properties, the tilesets
// (embedded, or external .tsx files found relative to the map), the tile layers in file order
// (data as CSV, plain XML tiles, base64, base64 + zlib or base64 + gzip; flip bits masked off
// and kept apart) and the object groups in file order (each object's id, name, type from "type"
// or "class", top-left rectangle, rotation and typed custom properties). Layers inside group
// layers count in file order too. The reader is pure data: no picture is loaded.
//
// A file that cannot be used (bad XML, a missing attribute, an unknown encoding or compression,
// data of the wrong length, a tile id without a tileset, a missing .tsx, an infinite or
// non-orthogonal map) gives a result whose error names the file, the line and the problem.

#include "engine/tmx/TmxReadResult.h"

#include <QByteArray>
#include <QString>

namespace kf {

class TmxReader {
public:
    static TmxReadResult readFile(const QString& path);
    // `fileName` names the map in errors and is the base for relative tileset files.
    static TmxReadResult readData(const QByteArray& data, const QString& fileName);
};

} // namespace kf
