#include "engine/display/Image.h"

#include "engine/display/RenderTexture.h"

#include <QPainter>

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
    disconnect(m_renderConnection);
    m_renderTexture = nullptr;
    m_texture = texture;
    contentChanged();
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
// Draws `region` of `atlas` (a picture of `untrimmed` points, the region at `offset` in it, both
// in atlas pixels of `scale` per point) into (0, 0, size).
void drawRegion(QPainter& painter, const QPixmap& atlas, const QRect& region, const QPoint& offset,
                const QSize& untrimmed, double scale, const QSizeF& size, bool smooth) {
    const double k = scale > 0 ? scale : 1.0;
    const QSizeF full = QSizeF(untrimmed) / k;
    if (atlas.isNull() || full.isEmpty() || size.isEmpty())
        return;
    const double sx = size.width() / full.width();
    const double sy = size.height() / full.height();
    const QPointF at = QPointF(offset) / k;
    const QSizeF drawn = QSizeF(region.size()) / k;
    const QRectF target(at.x() * sx, at.y() * sy, drawn.width() * sx, drawn.height() * sy);
    if (painter.testRenderHint(QPainter::SmoothPixmapTransform) != smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Straight from the atlas: the region is the source rectangle, and the raster engine keeps
    // its filtering inside it, so no neighbouring picture of the atlas bleeds in.
    painter.drawPixmap(target, atlas, QRectF(region));
}
} // namespace

void Image::drawTexture(QPainter& painter, const Texture& texture, const QSizeF& size, bool smooth) {
    const QSize untrimmed = texture.frame().isNull() ? texture.region().size() : texture.frame().size();
    drawRegion(painter, texture.atlas(), texture.region(), texture.frameOffset(), untrimmed, texture.scale(), size,
               smooth);
}

void Image::drawContent(QPainter& painter) const {
    if (m_renderTexture) {
        const QPixmap& pixels = m_renderTexture->pixmap();
        drawRegion(painter, pixels, pixels.rect(), QPoint(), pixels.size(), 1.0, m_size, m_smoothing);
        return;
    }
    drawTexture(painter, m_texture, m_size, m_smoothing);
}

} // namespace kf
