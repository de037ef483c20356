#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/tmx/TmxMap.h"

#include <QVector>

#include <functional>

namespace kf {

// One tile layer of a map drawn with its tilesets' pictures. The layer is cut into square chunks
// of `chunkTiles` x `chunkTiles` cells; each chunk is painted once into its own picture, so a
// layer of any size is a handful of draw items that the scene can cull. Chunks with no tile in
// them are not made at all; empty cells (gid 0) draw nothing. Each chunk's picture reaches one
// pixel into its right and bottom neighbours (drawn from their tiles, where the layer goes on), so
// chunks drawn at a fractional zoom meet without a seam.
//
// Drawn at a steady scale other than 1 (a camera's zoom), each chunk resamples its picture once,
// on the second frame at that scale, and from then on copies that to the device on whole pixels:
// the layer's origin stands on the pixel grid, so on a whole-pixel position the frame is the very
// one resampling draws, and between pixels the layer stands on the nearest whole one. A scale that
// changes every frame (a zoom under way) is resampled as drawn. A copy with no transparent pixel
// is an opaque cover (OpaqueCover): the stage's opaque background is not drawn under it.
//
// Tiles are cut from the picture by the tileset's margin, spacing and column count, starting at
// its firstGid, and honour the horizontal, vertical and diagonal flip bits as the Tiled editor
// applies them (diagonal first, then horizontal, then vertical). A tile taller or wider than the
// map's cell stands on the cell's bottom-left corner, as the editor draws it. A picture whose size
// differs from the tileset's declared image size is scaled to it. The view takes the layer's name,
// visibility and opacity; its origin is the map's top-left corner.
//
// The pictures come either as one per tileset (cut by the tileset's layout) or tile by tile from a
// lookup (e.g. the sub-textures of an atlas, named after the tile), drawn into the tile's cell.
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

    // The picture of one tile (`localId` counted from the tileset's firstGid); a null texture
    // leaves the cell empty. Asked once per distinct tile.
    using TilePicture = std::function<Texture(const TmxTileset& tileset, int localId)>;
    TileLayerView(const TmxMap& map, const TmxTileLayer& layer, const TilePicture& tilePicture,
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
    // Where one tile's pixels come from: a rectangle of a picture (per-tileset pictures) or a
    // whole texture (per-tile pictures), drawn into the tile's own size.
    struct TileSource {
        const QPixmap* atlas = nullptr;
        QRectF rect;
        Texture texture;
        bool isNull() const { return !atlas && texture.isNull(); }
    };
    using Resolve = std::function<TileSource(quint32 gid, const TmxTileset& set)>;
    void build(const TmxMap& map, const TmxTileLayer& layer, const Resolve& resolve);
    void buildChunk(const TmxMap& map, const TmxTileLayer& layer, const Resolve& resolve, int cx, int cy);

    int m_chunkTiles;
    QSize m_pixelSize;
};

} // namespace kf
