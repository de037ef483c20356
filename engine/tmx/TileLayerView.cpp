#include "engine/tmx/TileLayerView.h"

#include "engine/display/Image.h"
#include "engine/display/OpaqueCover.h"

#include <QGraphicsItem>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace kf {

namespace {

// One tile to paint: where its picture comes from and how it lands in the layer (pixels).
struct TileDraw {
    const QPixmap* atlas = nullptr; // with `source` in its pixels, or
    QRectF source;
    Texture texture;                // a whole texture drawn into (0, 0, size)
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

// One chunk's picture. Drawn at a scale other than 1 (the following camera's zoom, a window's
// fit), resampling the whole picture every frame would cost the most of a frame; so once the same
// scale comes twice in a row the chunk keeps a copy of its picture resampled at that scale (once,
// with the same filtering) and from then on copies it to the screen, on whole device pixels: the
// layer's origin is rounded to the pixel grid, every chunk of the layer alike, so chunks meet as
// before. At a whole-pixel position the copy is the very picture the resampling would draw.
// A copy without a transparent pixel is an opaque cover: the stage's background is not drawn
// under it.
class TileChunk : public Image, public OpaqueCover {
public:
    explicit TileChunk(const QPixmap& picture) : Image(picture) {}

    const QGraphicsItem* coverItem() const override { return graphicsItem(); }

    QRect coveredPixels(const QTransform& t) const override {
        const QSizeF scale(t.m11(), t.m22());
        if (!m_scaledOpaque || t.type() > QTransform::TxScale || !hasCopyFor(scale))
            return {};
        return QRect(layerOrigin(t, scale) + m_scaledAt, m_scaled.size());
    }

protected:
    void drawContent(QPainter& painter) const override {
        const QTransform& t = painter.transform();
        const QSizeF scale(t.m11(), t.m22());
        if (t.type() > QTransform::TxScale || !(scale.width() > 0 && scale.height() > 0) ||
            scale == QSizeF(1, 1) || !isSteady(scale)) {
            Image::drawContent(painter);
            return;
        }
        if (!hasCopyFor(scale))
            makeScaled(scale);
        painter.save();
        painter.setTransform(QTransform());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // a copy: nothing to smooth
        painter.drawPixmap(layerOrigin(t, scale) + m_scaledAt, m_scaled);
        painter.restore();
    }

private:
    // The layer's device origin, on the pixel grid.
    QPoint layerOrigin(const QTransform& t, const QSizeF& scale) const {
        return QPoint(qRound(t.dx() - x() * scale.width()), qRound(t.dy() - y() * scale.height()));
    }

    // A scale counts once it was also the scale of the previous draw (a zoom under way changes it
    // every frame: then the picture is resampled as it is drawn).
    bool isSteady(const QSizeF& scale) const {
        const bool steady = scale == m_lastScale || scale == m_scaledFor;
        m_lastScale = scale;
        return steady;
    }

    bool hasCopyFor(const QSizeF& scale) const {
        return scale == m_scaledFor && QPointF(x(), y()) == m_scaledFrom && size() == m_scaledSize;
    }

    void makeScaled(const QSizeF& scale) const {
        // The chunk's place in device pixels from the layer's origin, split into whole pixels and
        // the fraction its picture starts at.
        const QPointF at(x() * scale.width(), y() * scale.height());
        m_scaledAt = QPoint(qFloor(at.x()), qFloor(at.y()));
        const QPointF phase = at - QPointF(m_scaledAt);
        const QSizeF extent(phase.x() + size().width() * scale.width(), phase.y() + size().height() * scale.height());
        QImage image(qCeil(extent.width()), qCeil(extent.height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setTransform(QTransform(scale.width(), 0, 0, scale.height(), phase.x(), phase.y()));
            drawTexture(p, ownTexture(), size(), smoothing());
        }
        // Opaque pixels are copied rather than blended.
        bool opaque = true;
        for (int y = 0; y < image.height() && opaque; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255) {
                    opaque = false;
                    break;
                }
        }
        m_scaled = QPixmap::fromImage(opaque ? image.convertToFormat(QImage::Format_RGB32) : image);
        m_scaledOpaque = opaque;
        m_scaledFor = scale;
        m_scaledFrom = QPointF(x(), y());
        m_scaledSize = size();
    }

    // The copy, for a scale, the chunk's place in the layer and its size.
    mutable QPointF m_scaledFrom;
    mutable QSizeF m_scaledSize;
    mutable bool m_scaledOpaque = false;
    mutable QSizeF m_lastScale;
    mutable QSizeF m_scaledFor;
    mutable QPoint m_scaledAt;
    mutable QPixmap m_scaled;
};

} // namespace

TileLayerView::TileLayerView(const TmxMap& map, const TmxTileLayer& layer, const QVector<Texture>& pictures,
                             int chunkTiles, QObject* parent)
    : DisplayObject(parent), m_chunkTiles(std::max(1, chunkTiles)),
      m_pixelSize(layer.width * map.tileWidth, layer.height * map.tileHeight) {
    build(map, layer, [&](quint32 gid, const TmxTileset& set) {
        const int setIndex = int(&set - map.tilesets.constData());
        if (setIndex >= pictures.size() || pictures.at(setIndex).isNull())
            return TileSource{};
        const Texture& picture = pictures.at(setIndex);
        const QSizeF tile(set.tileWidth > 0 ? set.tileWidth : map.tileWidth,
                          set.tileHeight > 0 ? set.tileHeight : map.tileHeight);
        // Tile rectangle in the tileset image, then in the picture's points, then in atlas pixels.
        QRectF rect(set.tileRect(gid));
        rect.setSize(tile);
        const QSizeF pictureSize = picture.size();
        const double kx = set.imageWidth > 0 ? pictureSize.width() / set.imageWidth : 1.0;
        const double ky = set.imageHeight > 0 ? pictureSize.height() / set.imageHeight : 1.0;
        const double scale = picture.scale() > 0 ? picture.scale() : 1.0;
        const QRectF inPicture(rect.x() * kx, rect.y() * ky, rect.width() * kx, rect.height() * ky);
        TileSource source;
        source.atlas = &picture.atlas();
        source.rect = QRectF(QPointF(picture.region().topLeft()) + inPicture.topLeft() * scale -
                                 QPointF(picture.frameOffset()),
                             inPicture.size() * scale);
        return source;
    });
}

TileLayerView::TileLayerView(const TmxMap& map, const TmxTileLayer& layer, const TilePicture& tilePicture,
                             int chunkTiles, QObject* parent)
    : DisplayObject(parent), m_chunkTiles(std::max(1, chunkTiles)),
      m_pixelSize(layer.width * map.tileWidth, layer.height * map.tileHeight) {
    QHash<quint32, Texture> known;
    build(map, layer, [&](quint32 gid, const TmxTileset& set) {
        auto it = known.find(gid);
        if (it == known.end())
            it = known.insert(gid, tilePicture ? tilePicture(set, int(gid - set.firstGid)) : Texture());
        TileSource source;
        source.texture = it.value();
        return source;
    });
}

void TileLayerView::build(const TmxMap& map, const TmxTileLayer& layer, const Resolve& resolve) {
    setName(layer.name);
    setVisible(layer.visible);
    setAlpha(layer.opacity);
    if (map.tileWidth <= 0 || map.tileHeight <= 0 || layer.gids.size() != layer.width * layer.height)
        return;
    for (int cy = 0; cy * m_chunkTiles < layer.height; ++cy)
        for (int cx = 0; cx * m_chunkTiles < layer.width; ++cx)
            buildChunk(map, layer, resolve, cx, cy);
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

void TileLayerView::buildChunk(const TmxMap& map, const TmxTileLayer& layer, const Resolve& resolve, int cx,
                               int cy) {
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
            const TileSource source = resolve(gid, *set);
            if (source.isNull())
                continue;
            const QSizeF tile(set->tileWidth > 0 ? set->tileWidth : map.tileWidth,
                              set->tileHeight > 0 ? set->tileHeight : map.tileHeight);

            const quint32 flips = layer.flipsAt(x, y);
            const bool diagonal = flips & TmxTileLayer::kFlippedDiagonally;
            const QSizeF placed = diagonal ? tile.transposed() : tile;
            const QPointF corner(x * map.tileWidth, (y + 1) * map.tileHeight - placed.height());
            TileDraw draw;
            draw.atlas = source.atlas;
            draw.source = source.rect;
            draw.texture = source.texture;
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

    // The overlap only where the layer goes on.
    const QRect pixels = area.toAlignedRect().adjusted(0, 0, x1 < layer.width ? 1 : 0, y1 < layer.height ? 1 : 0);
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
            if (draw.atlas)
                painter.drawPixmap(QRectF(QPointF(), draw.size), *draw.atlas, draw.source);
            else
                Image::drawTexture(painter, draw.texture, draw.size, false);
        }
    }
    auto* chunk = new TileChunk(QPixmap::fromImage(image));
    chunk->setPosition(pixels.x(), pixels.y());
    chunk->setName(QStringLiteral("chunk_%1_%2").arg(cx).arg(cy));
    addChild(chunk);
}

} // namespace kf
