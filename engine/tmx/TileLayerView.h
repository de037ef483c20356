#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/tmx/TmxMap.h"

#include <QVector>

namespace kf {

// One tile layer of a map drawn with its tilesets' pictures. The layer is cut into square chunks
// of `chunkTiles` x `chunkTiles` cells; each chunk is painted once into its own picture, so a
// layer of any size is a handful of draw items that the scene can cull. Chunks with no tile in
// them are not made at all; empty cells (gid 0) draw nothing. Each chunk's picture reaches one
// pixel into its right and bottom neighbours (drawn from their tiles), so chunks drawn at a
// fractional zoom meet without a seam.
//
// Tiles are cut from the picture by the tileset's margin, spacing and column count, starting at
// its firstGid, and honour the horizontal, vertical and diagonal flip bits as the Tiled editor
// applies them (diagonal first, then horizontal, then vertical). A tile taller or wider than the
// map's cell stands on the cell's bottom-left corner, as the editor draws it. A picture whose size
// differs from the tileset's declared image size is scaled to it. The view takes the layer's name,
// visibility and opacity; its origin is the map's top-left corner.
//
// The view keeps no reference to the map or the pictures once built.
class TileLayerView : public DisplayObject {
    Q_OBJECT
public:
    static constexpr int DefaultChunkTiles = 16;

    // `pictures`: one per tileset of `map`, in the map's tileset order. A missing or null picture
    // leaves that tileset's tiles empty.
    TileLayerView(const TmxMap& map, const TmxTileLayer& layer, const QVector<Texture>& pictures,
                  int chunkTiles = DefaultChunkTiles, QObject* parent = nullptr);

    // A view for every tile layer of the map, in file order; added to `container` in that order
    // (bottom first) when one is given.
    static QVector<TileLayerView*> createAll(const TmxMap& map, const QVector<Texture>& pictures,
                                             DisplayObject* container = nullptr,
                                             int chunkTiles = DefaultChunkTiles);

    int chunkTiles() const { return m_chunkTiles; }
    int numChunks() const { return numChildren(); }
    // The layer's extent in pixels (cells times the map's tile size).
    QSize pixelSize() const { return m_pixelSize; }

private:
    void buildChunk(const TmxMap& map, const TmxTileLayer& layer, const QVector<Texture>& pictures, int cx,
                    int cy);

    int m_chunkTiles;
    QSize m_pixelSize;
};

} // namespace kf
