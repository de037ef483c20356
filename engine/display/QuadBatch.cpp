#include "engine/display/QuadBatch.h"

#include "engine/display/DisplayItem.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/RenderTexture.h"

#include <QPainter>

namespace kf {

namespace {
// Exactly equal (QRectF's own comparison is a fuzzy one, and costs).
bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}
} // namespace

void QuadBatch::addImage(const Image* image, const QTransform* matrix, double alpha) {
    if (!image)
        return;
    const QTransform& m = matrix ? *matrix : image->transformationMatrix();
    const double a = alpha * image->alpha();
    if (image->m_renderTexture)
        add(image->texture(), {}, image->size(), m, a, image->smoothing());
    else
        add(image->m_texture, {}, image->size(), m, a, image->smoothing());
}

void QuadBatch::addQuad(const Quad* quad, const QTransform* matrix, double alpha) {
    if (!quad)
        return;
    add({}, quad->color(), quad->size(), matrix ? *matrix : quad->transformationMatrix(), alpha * quad->alpha(), true);
}

void QuadBatch::addTexture(const Texture& texture, const QSizeF& size, const QTransform& matrix,
                           double alpha) {
    add(texture, {}, size, matrix, alpha, true);
}

void QuadBatch::addRect(const QColor& color, const QSizeF& size, const QTransform& matrix, double alpha) {
    add({}, color, size, matrix, alpha, true);
}

// A batch refilled every frame hears of dozens of quads a frame: the scene is told of a change of
// extent only once per frame (before it takes effect) and asked for one repaint.
void QuadBatch::add(const Texture& texture, const QColor& color, const QSizeF& size, const QTransform& matrix,
                    double alpha, bool smooth) {
    auto* item = static_cast<DisplayItem*>(graphicsItem());
    const QRectF area = matrix.mapRect(QRectF(QPointF(), size));
    const bool wasEmpty = m_count == 0;
    const QRectF bounds = wasEmpty ? area : m_bounds.united(area);
    if (m_boundsSeen && !sameRect(bounds, m_bounds)) {
        item->contentWillChange();
        m_boundsSeen = false;
    }
    m_bounds = bounds;
    if (m_count == int(m_entries.size()))
        m_entries.emplace_back();
    Entry& e = m_entries[size_t(m_count++)];
    // The same picture as the last fill's in this place (the usual case) is shared already.
    if (!e.texture.isSamePicture(texture))
        e.texture = texture;
    e.color = color;
    e.size = size;
    e.matrix = matrix;
    e.alpha = alpha;
    e.smooth = smooth;
    if (wasEmpty || !m_repaintAsked) {
        item->contentDidChange(); // the first quad: something to draw again
        m_repaintAsked = true;
    }
}

void QuadBatch::reset() {
    auto* item = static_cast<DisplayItem*>(graphicsItem());
    if (m_boundsSeen) {
        item->contentWillChange();
        m_boundsSeen = false;
    }
    m_entries.resize(size_t(m_count));
    m_count = 0;
    m_bounds = QRectF();
    item->contentDidChange();
    m_repaintAsked = true;
}

void QuadBatch::drawContent(QPainter& painter) const {
    m_repaintAsked = false;
    if (m_count == 0)
        return;
    painter.save();
    const QTransform base = painter.transform();
    const double opacity = painter.opacity();
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = m_entries[size_t(i)];
        painter.setTransform(e.matrix * base);
        const double alpha = opacity * e.alpha;
        if (painter.opacity() != alpha)
            painter.setOpacity(alpha);
        if (e.texture.isNull())
            painter.fillRect(QRectF(QPointF(), e.size), e.color);
        else
            Image::drawTexture(painter, e.texture, e.size, e.smooth);
    }
    painter.restore();
}

} // namespace kf
