#include "engine/tmx/TileLayerView.h"

#include "engine/display/Image.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace kf {

namespace {

// One tile to paint: where its picture comes from and how it lands in the layer (pixels).
struct TileDraw {
    const Texture* picture = nullptr;
    QRectF source;      // in the picture's atlas pixels
    QSizeF size;        // the tile's own size (before the diagonal flip)
    QTransform toLayer; // tile space (0, 0, size) to layer space
    QRectF area;        // the tile's rectangle in layer space
};

// The tile space to cell transform of the flip bits: diagonal (swap x and y) first, then
// horizontal, then vertical, each across the tile's extent at that point.
QTransform flipTransform(quint32 flips, const QSizeF& size) {
    const bool diagonal = flips & TmxTileLayer::kFlippedDiagonally;
    const double w = diagonal ? size.height() : size.width();
    const double h = diagonal ? size.width() : size.height();
    QTransform m;
    if (diagonal)
        m = QTransform(0, 1, 1, 0, 0, 0);
    if (flips & TmxTileLayer::kFlippedHorizontally)
        m = m * QTransform(-1, 0, 0, 1, w, 0);
    if (flips & TmxTileLayer::kFlippedVertically)
        m = m * QTransform(1, 0, 0, -1, 0, h);
    return m;
}

} // namespace

TileLayerView::TileLayerView(const TmxMap& map, const TmxTileLayer& layer, const QVector<Texture>& pictures,
                             int chunkTiles, QObject* parent)
    : DisplayObject(parent), m_chunkTiles(std::max(1, chunkTiles)),
      m_pixelSize(layer.width * map.tileWidth, layer.height * map.tileHeight) {
    setName(layer.name);
    setVisible(layer.visible);
    setAlpha(layer.opacity);
    if (map.tileWidth <= 0 || map.tileHeight <= 0 || layer.gids.size() != layer.width * layer.height)
        return;
    for (int cy = 0; cy * m_chunkTiles < layer.height; ++cy)
        for (int cx = 0; cx * m_chunkTiles < layer.width; ++cx)
            buildChunk(map, layer, pictures, cx, cy);
}

QVector<TileLayerView*> TileLayerView::createAll(const TmxMap& map, const QVector<Texture>& pictures,
                                                 DisplayObject* container, int chunkTiles) {
    QVector<TileLayerView*> views;
    for (const TmxTileLayer& layer : map.tileLayers) {
        auto* view = new TileLayerView(map, layer, pictures, chunkTiles);
        if (container)
            container->addChild(view);
        views.append(view);
    }
    return views;
}

void TileLayerView::buildChunk(const TmxMap& map, const TmxTileLayer& layer, const QVector<Texture>& pictures,
                               int cx, int cy) {
    const int x0 = cx * m_chunkTiles, y0 = cy * m_chunkTiles;
    const int x1 = std::min(layer.width, x0 + m_chunkTiles), y1 = std::min(layer.height, y0 + m_chunkTiles);

    // The chunk's own cells, then one more column and row of the neighbours' cells: they give
    // the picture a one-pixel overlap into the next chunk, so no background shows through the
    // seam between two chunks drawn at a fractional position (any zoom but 1).
    QVector<TileDraw> draws;
    QVector<TileDraw> overlap;
    QRectF area;
    for (int y = y0; y < std::min(layer.height, y1 + 1); ++y) {
        for (int x = x0; x < std::min(layer.width, x1 + 1); ++x) {
            const quint32 gid = layer.gidAt(x, y);
            if (gid == 0)
                continue;
            const TmxTileset* set = map.tilesetFor(gid);
            if (!set)
                continue;
            const int setIndex = int(set - map.tilesets.constData());
            if (setIndex >= pictures.size() || pictures.at(setIndex).isNull())
                continue;
            const Texture& picture = pictures.at(setIndex);
            const QSizeF tile(set->tileWidth > 0 ? set->tileWidth : map.tileWidth,
                              set->tileHeight > 0 ? set->tileHeight : map.tileHeight);

            // Tile rectangle in the tileset image, then in the picture's points, then in atlas pixels.
            QRectF rect(set->tileRect(gid));
            rect.setSize(tile);
            const QSizeF pictureSize = picture.size();
            const double kx = set->imageWidth > 0 ? pictureSize.width() / set->imageWidth : 1.0;
            const double ky = set->imageHeight > 0 ? pictureSize.height() / set->imageHeight : 1.0;
            const double scale = picture.scale() > 0 ? picture.scale() : 1.0;
            const QRectF inPicture(rect.x() * kx, rect.y() * ky, rect.width() * kx, rect.height() * ky);
            const QRectF source(QPointF(picture.region().topLeft()) + inPicture.topLeft() * scale -
                                    QPointF(picture.frameOffset()),
                                inPicture.size() * scale);

            const quint32 flips = layer.flipsAt(x, y);
            const bool diagonal = flips & TmxTileLayer::kFlippedDiagonally;
            const QSizeF placed = diagonal ? tile.transposed() : tile;
            const QPointF corner(x * map.tileWidth, (y + 1) * map.tileHeight - placed.height());
            TileDraw draw;
            draw.picture = &picture;
            draw.source = source;
            draw.size = tile;
            draw.toLayer = flipTransform(flips, tile) * QTransform::fromTranslate(corner.x(), corner.y());
            draw.area = QRectF(corner, placed);
            if (x < x1 && y < y1) {
                area = draws.isEmpty() ? draw.area : area.united(draw.area);
                draws.append(draw);
            } else {
                overlap.append(draw);
            }
        }
    }
    if (draws.isEmpty())
        return;

    const QRect pixels = area.toAlignedRect().adjusted(0, 0, 1, 1);
    for (const TileDraw& draw : overlap)
        if (draw.area.intersects(QRectF(pixels)))
            draws.append(draw);
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Whole-pixel tiles: no smoothing, so neighbouring tiles of the set never bleed in.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QTransform toImage = QTransform::fromTranslate(-pixels.x(), -pixels.y());
        for (const TileDraw& draw : draws) {
            painter.setTransform(draw.toLayer * toImage);
            painter.drawPixmap(QRectF(QPointF(), draw.size), draw.picture->atlas(), draw.source);
        }
    }
    auto* chunk = new Image(QPixmap::fromImage(image));
    chunk->setPosition(pixels.x(), pixels.y());
    chunk->setName(QStringLiteral("chunk_%1_%2").arg(cx).arg(cy));
    addChild(chunk);
}

} // namespace kf
