/*
 * Swaps a group of children for one pixmap and back. flatten() moves the children into m_pieces
 * and has drawPicture() render them; drawContent() then copies out the part that can be seen.
 * m_rect ties the steps together: it is the layer's content rectangle, and the picture's pixel (0,
 * 0) lies at its top left corner.
 */
#include "engine/display/StaticLayer.h"

#include "engine/display/RenderHints.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kf {

StaticLayer::StaticLayer(QObject* parent) : DisplayObject(parent) {}

QVector<DisplayObject*> StaticLayer::pieces() const {
    QVector<DisplayObject*> out;
    // A piece deleted elsewhere leaves a null QPointer, which is skipped here and wherever the
    // pieces are walked.
    for (const auto& piece : m_pieces)
        if (piece)
            out.append(piece);
    return out;
}

void StaticLayer::flatten() {
    // Flattening again first makes the pieces children once more, so that they are measured and
    // collected anew along with children added since.
    if (m_flattened)
        unflatten();
    // The pieces' bounds in this space, taken while they are still children.
    QRectF area;
    for (DisplayObject* child : children())
        if (child->visible())
            area = area.united(child->bounds(this));
    // Walks a copy, because removeChild() changes the list of children. Hidden children become
    // pieces too, though they did not count towards the area.
    const QVector<DisplayObject*> kids = children();
    m_pieces.clear();
    for (DisplayObject* child : kids) {
        removeChild(child);
        child->setParent(this); // kept, out of the display tree
        m_pieces.append(child);
    }
    // Rounded outwards to whole units so that no edge is cut: 10.3 to 20.2 becomes 10 to 21, a
    // picture 11 pixels wide.
    m_rect = QRectF(QPointF(std::floor(area.left()), std::floor(area.top())),
                    QPointF(std::ceil(area.right()), std::ceil(area.bottom())));
    m_flattened = true;
    drawPicture();
}

void StaticLayer::unflatten() {
    if (!m_flattened)
        return;
    m_flattened = false;
    const auto pieces = m_pieces;
    m_pieces.clear();
    for (const auto& piece : pieces)
        if (piece)
            addChild(piece);
    m_picture = QPixmap();
    m_rect = QRectF();
    contentChanged();
}

// Draws again from the unfiltered pieces, so a new filter replaces the old one instead of adding
// to it.
void StaticLayer::setPictureFilter(const std::optional<ColorMatrixFilter>& filter) {
    m_pictureFilter = filter;
    if (m_flattened)
        drawPicture();
}

void StaticLayer::drawPicture() {
    const QSize size = m_rect.size().toSize();
    if (size.isEmpty()) {
        m_picture = QPixmap();
        contentChanged();
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the filter changes the image's pixels and before
        // the image is moved from.
        QPainter painter(&image);
        painter.setRenderHints(kRenderHints);
        const QTransform toImage = QTransform::fromTranslate(-m_rect.left(), -m_rect.top());
        for (const auto& piece : m_pieces)
            if (piece)
                piece->renderTo(painter, toImage, 1.0);
    }
    if (m_pictureFilter)
        m_pictureFilter->apply(image);
    m_picture = QPixmap::fromImage(std::move(image));
    ++m_draws;
    contentChanged();
}

void StaticLayer::drawContent(QPainter& painter) const {
    if (m_picture.isNull())
        return;
    // Only the part of the picture that falls on the device is drawn.
    QRectF visible = m_rect;
    if (const QPaintDevice* device = painter.device()) {
        bool ok = false;
        const QTransform toLocal = painter.worldTransform().inverted(&ok);
        // A transform that cannot be inverted leaves the whole picture as the visible part.
        if (ok)
            visible &= toLocal.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (painter.hasClipping())
        visible &= painter.clipBoundingRect();
    visible = QRectF(QPointF(std::floor(visible.left()), std::floor(visible.top())),
                     QPointF(std::ceil(visible.right()), std::ceil(visible.bottom())))
                  .intersected(m_rect);
    if (visible.isEmpty())
        return;
    setFiltered(painter, !landsOneToOne(painter.transform(), visible, visible.size()));
    // The source is the same area counted from the picture's corner: with m_rect starting at x =
    // -100, a visible part from x = 0 reads from pixel column 100.
    painter.drawPixmap(visible, m_picture, visible.translated(-m_rect.topLeft()));
}

} // namespace kf
