#include "engine/display/QuadBatch.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"

#include <QPainter>

namespace kf {

void QuadBatch::addImage(const Image* image, const QTransform* matrix, double alpha) {
    if (!image)
        return;
    add({image->texture(),
         {},
         image->size(),
         matrix ? *matrix : image->transformationMatrix(),
         alpha * image->alpha(),
         image->smoothing()});
}

void QuadBatch::addQuad(const Quad* quad, const QTransform* matrix, double alpha) {
    if (!quad)
        return;
    add({{},
         quad->color(),
         quad->size(),
         matrix ? *matrix : quad->transformationMatrix(),
         alpha * quad->alpha(),
         true});
}

void QuadBatch::addTexture(const Texture& texture, const QSizeF& size, const QTransform& matrix,
                           double alpha) {
    add({texture, {}, size, matrix, alpha, true});
}

void QuadBatch::addRect(const QColor& color, const QSizeF& size, const QTransform& matrix, double alpha) {
    add({{}, color, size, matrix, alpha, true});
}

void QuadBatch::add(Entry entry) {
    const QRectF area = entry.matrix.mapRect(QRectF(QPointF(), entry.size));
    m_bounds = m_entries.isEmpty() ? area : m_bounds.united(area);
    m_entries.append(std::move(entry));
    contentChanged();
}

void QuadBatch::reset() {
    m_entries.clear();
    m_bounds = QRectF();
    contentChanged();
}

void QuadBatch::drawContent(QPainter& painter) const {
    if (m_entries.isEmpty())
        return;
    painter.save();
    const QTransform base = painter.transform();
    const double opacity = painter.opacity();
    for (const Entry& e : m_entries) {
        painter.setTransform(e.matrix * base);
        painter.setOpacity(opacity * e.alpha);
        if (e.texture.isNull())
            painter.fillRect(QRectF(QPointF(), e.size), e.color);
        else
            Image::drawTexture(painter, e.texture, e.size, e.smooth);
    }
    painter.restore();
}

} // namespace kf
