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

void Image::drawTexture(QPainter& painter, const Texture& texture, const QSizeF& size, bool smooth) {
    if (texture.isNull())
        return;
    const QSizeF full = texture.size();
    if (full.isEmpty() || size.isEmpty())
        return;
    const double sx = size.width() / full.width();
    const double sy = size.height() / full.height();
    const double scale = texture.scale() > 0 ? texture.scale() : 1.0;
    const QPointF offset = QPointF(texture.frameOffset()) / scale;
    const QSizeF region = QSizeF(texture.region().size()) / scale;
    const QRectF target(offset.x() * sx, offset.y() * sy, region.width() * sx, region.height() * sy);
    const QPixmap& pixmap = texture.pixmap();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void Image::drawContent(QPainter& painter) const {
    drawTexture(painter, texture(), m_size, m_smoothing);
}

} // namespace kf
