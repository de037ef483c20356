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
//
// Maps come from outside the program (a modder's editor, a download), so the reader has limits,
// far beyond any map the game uses (its largest is 48 x 22 tiles of 40 px) and small enough that
// no file can make it allocate or compute much: a map or tileset beyond them is refused as soon as
// its attributes are read, before anything is allocated for it. A tile layer must be the map's
// size and hold exactly its cells. A tileset file (`source`) or an image path that leaves the
// map's own folder (an absolute path, or ".." above it) is refused and never opened. A tileset
// needs a positive tile size, a spacing and margin of 0 or more and a positive tile count and
// column count (given, or derived from its image's size as older files leave them out). Every
// size the reader or the map computes from these fits 32 bits.

#include "engine/tmx/TmxReadResult.h"

#include <QByteArray>
#include <QString>

namespace kf {

class TmxReader {
public:
    static constexpr qint64 kMaxFileBytes = 16 << 20; // a .tmx or .tsx file
    static constexpr int kMaxMapSide = 1024;          // tiles, width and height
    static constexpr qint64 kMaxCells = 1 << 22;      // tiles over all tile layers
    static constexpr int kMaxTileSide = 1024;         // pixels, map and tileset tiles
    static constexpr int kMaxSpacing = 1024;          // pixels, tileset spacing and margin
    static constexpr int kMaxImageSide = 16384;       // pixels, a tileset image as declared
    static constexpr int kMaxTilesetTiles = 65536;    // tiles (and columns) of one tileset
    static constexpr int kMaxTilesets = 64;
    static constexpr int kMaxGroupDepth = 32;       // group layers inside group layers
    static constexpr quint32 kMaxGid = 0x0FFFFFFFu; // below the flip bits

    static TmxReadResult readFile(const QString& path);
    // `fileName` names the map in errors and is the base for relative tileset files.
    static TmxReadResult readData(const QByteArray& data, const QString& fileName);
};

} // namespace kf
