#include "engine/display/Image.h"

#include "engine/display/DisplayItem.h"
#include "engine/display/RenderHints.h"
#include "engine/display/RenderTexture.h"

#include <QCache>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace kf {

Image::Image(const Texture& texture, QObject* parent) : DisplayObject(parent), m_texture(texture) {
    m_size = texture.size();
}

Image::Image(const QPixmap& pixmap, QObject* parent) : Image(Texture(pixmap), parent) {}

Image::Image(RenderTexture* renderTexture, QObject* parent) : DisplayObject(parent) {
    setTexture(renderTexture);
    readjustSize();
}

Texture Image::texture() const {
    return m_renderTexture ? m_renderTexture->texture() : m_texture;
}

void Image::setTexture(const Texture& texture) {
    const bool wasRendered = m_renderTexture;
    disconnect(m_renderConnection);
    m_renderTexture = nullptr;
    m_texture = texture;
    // The bounds are the image's size, which a new picture leaves as it is (a movie clip's next
    // frame): only the look changed.
    if (wasRendered)
        contentChanged();
    else
        static_cast<DisplayItem*>(graphicsItem())->contentDidChange();
}

void Image::setTexture(RenderTexture* renderTexture) {
    disconnect(m_renderConnection);
    m_renderTexture = renderTexture;
    m_texture = Texture();
    if (renderTexture)
        m_renderConnection =
            connect(renderTexture, &RenderTexture::changed, this, [this] { contentChanged(); });
    contentChanged();
}

void Image::readjustSize() {
    setSize(texture().size());
}

void Image::setSize(const QSizeF& size) {
    m_size = size;
    contentChanged();
}

void Image::setSmoothing(bool smooth) {
    m_smoothing = smooth;
    contentChanged();
}

namespace {
// A region of an atlas, identified by the atlas's pixels and the rectangle.
struct RegionKey {
    qint64 atlas;
    QRect region;
    bool operator==(const RegionKey& o) const { return atlas == o.atlas && region == o.region; }
};
size_t qHash(const RegionKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.atlas, key.region.x(), key.region.y(), key.region.width(), key.region.height());
}

// Drawn from the atlas, a region looks exactly as a picture of its own would, except where the
// raster engine filters without keeping to the source rectangle: an unturned, unscaled picture
// smoothed between pixels, and a scaled or turned one not smoothed (both may take a row or column
// of the neighbouring picture at an edge). Those are drawn from a picture of the region's own,
// made once and kept (a bounded cache), never a copy per draw.
// (`smooth`: whether the draw is filtered, which one landing on whole pixels never is.)
bool keepsToTheRegion(const QTransform& toDevice, const QRectF& target, const QRect& region, bool smooth) {
    const bool asItIs = toDevice.type() <= QTransform::TxTranslate && target.size() == QSizeF(region.size());
    return asItIs ? !smooth : smooth;
}

const QPixmap& ownPicture(const QPixmap& atlas, const QRect& region) {
    static QCache<RegionKey, QPixmap> pictures(64 * 1024 * 1024); // bytes
    const RegionKey key{atlas.cacheKey(), region};
    if (QPixmap* picture = pictures.object(key))
        return *picture;
    auto* picture = new QPixmap(atlas.copy(region));
    const qsizetype bytes = qsizetype(region.width()) * region.height() * 4;
    static QPixmap last; // when the cache turns a picture away (one larger than all of it)
    if (!pictures.insert(key, picture, bytes)) {
        last = atlas.copy(region);
        return last;
    }
    return *pictures.object(key);
}

// Large pictures drawn as they are (unscaled, unturned, on whole pixels) are drawn in pieces that
// leave out their wholly transparent parts, a vignette's clear middle: over what is below such
// pixels change nothing, yet reading them costs as much as any. The pieces are found once per
// picture: bands of rows, in each the runs of columns with anything in them (gaps under kMinGap
// bridged), bands of the same runs joined. A picture the pieces would not spare a quarter of is
// drawn whole.
constexpr int kPiecesMinArea = 256 * 256;
constexpr int kBandRows = 32;
constexpr int kMinGap = 64;

QVector<QRect> findPieces(const QPixmap& atlas, const QRect& region) {
    const QImage image = atlas.copy(region).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVector<QRect> pieces;
    QVector<QRect> open; // the last band's pieces, still growing downwards
    QVector<bool> ink(image.width());
    for (int y0 = 0; y0 < image.height(); y0 += kBandRows) {
        const int y1 = std::min(image.height(), y0 + kBandRows);
        std::fill(ink.begin(), ink.end(), false);
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ink[x] = ink[x] || qAlpha(line[x]) != 0;
        }
        QVector<QRect> band;
        for (int x = 0; x < image.width();) {
            if (!ink[x]) {
                ++x;
                continue;
            }
            int end = x + 1; // one past the run, gaps under kMinGap bridged
            for (int next = end; next < image.width() && next - end < kMinGap; ++next)
                if (ink[next])
                    end = next + 1;
            band.append(QRect(x, y0, end - x, y1 - y0));
            x = end;
        }
        bool same = band.size() == open.size();
        for (int i = 0; same && i < band.size(); ++i)
            same = band[i].left() == open[i].left() && band[i].right() == open[i].right();
        if (same) {
            for (QRect& piece : open)
                piece.setBottom(y1 - 1);
        } else {
            pieces += open;
            open = band;
        }
    }
    pieces += open;
    qint64 kept = 0;
    for (const QRect& piece : pieces)
        kept += qint64(piece.width()) * piece.height();
    if (kept * 4 > qint64(region.width()) * region.height() * 3)
        pieces.clear(); // not worth the extra draws
    return pieces;
}

// The pieces of a picture, or none when it is best drawn whole.
const QVector<QRect>& piecesOf(const QPixmap& atlas, const QRect& region) {
    static QHash<RegionKey, QVector<QRect>> known;
    const RegionKey key{atlas.cacheKey(), region};
    auto it = known.find(key);
    if (it == known.end()) {
        if (known.size() >= 256)
            known.clear(); // pictures come and go: keep the list short
        it = known.insert(key, findPieces(atlas, region));
    }
    return it.value();
}

// Draws `region` of `atlas` (a picture of `untrimmed` points, the region at `offset` in it, both
// in atlas pixels of `scale` per point) into (0, 0, size). `inPieces`: whether a large picture may
// be drawn in pieces (not for pixels that change, as a render texture's do).
void drawRegion(QPainter& painter, const QPixmap& atlas, const QRect& region, const QPoint& offset,
                const QSize& untrimmed, double scale, const QSizeF& size, bool smooth, bool inPieces) {
    const double k = scale > 0 ? scale : 1.0;
    const QSizeF full = QSizeF(untrimmed) / k;
    if (atlas.isNull() || full.isEmpty() || size.isEmpty())
        return;
    const double sx = size.width() / full.width();
    const double sy = size.height() / full.height();
    const QPointF at = QPointF(offset) / k;
    const QSizeF drawn = QSizeF(region.size()) / k;
    const QRectF target(at.x() * sx, at.y() * sy, drawn.width() * sx, drawn.height() * sy);
    const QTransform& t = painter.transform();
    const bool oneToOne = landsOneToOne(t, target, QSizeF(region.size()));
    const bool filtered = smooth && !oneToOne;
    setFiltered(painter, filtered);
    if (region != atlas.rect() && !keepsToTheRegion(t, target, region, filtered)) {
        const QPixmap& own = ownPicture(atlas, region);
        painter.drawPixmap(target, own, QRectF(own.rect()));
        return;
    }
    if (inPieces && oneToOne &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
        qint64(region.width()) * region.height() >= kPiecesMinArea) {
        const QVector<QRect>& pieces = piecesOf(atlas, region);
        if (!pieces.isEmpty()) {
            for (const QRect& piece : pieces)
                painter.drawPixmap(QRectF(target.topLeft() + QPointF(piece.topLeft()), QSizeF(piece.size())), atlas,
                                   QRectF(piece.translated(region.topLeft())));
            return;
        }
    }
    // Straight from the atlas, the region as the source rectangle.
    painter.drawPixmap(target, atlas, QRectF(region));
}
} // namespace

void Image::drawTexture(QPainter& painter, const Texture& texture, const QSizeF& size, bool smooth) {
    const QSize untrimmed = texture.frame().isNull() ? texture.region().size() : texture.frame().size();
    drawRegion(painter, texture.atlas(), texture.region(), texture.frameOffset(), untrimmed, texture.scale(), size,
               smooth, true);
}

void Image::drawContent(QPainter& painter) const {
    if (m_renderTexture) {
        const QPixmap& pixels = m_renderTexture->pixmap();
        drawRegion(painter, pixels, pixels.rect(), QPoint(), pixels.size(), 1.0, m_size, m_smoothing, false);
        return;
    }
    drawTexture(painter, m_texture, m_size, m_smoothing);
}

} // namespace kf
