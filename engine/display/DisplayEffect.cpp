/*
 * Takes the pixels of an item's subtree as one picture, has the owner cut and filter them, and
 * puts the result back on the same device pixels.
 */
#include "engine/display/DisplayEffect.h"

#include "engine/display/DisplayObject.h"

#include <QPainter>

namespace kf {

void DisplayEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source =
        sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QTransform device = painter->worldTransform();
    // The picture starts at offset, so with an offset of (10, 10) device pixel (30, 40) is image
    // pixel (20, 30).
    m_owner->applyMaskAndFilter(image, device * QTransform::fromTranslate(-offset.x(), -offset.y()));
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false); // one pixel to one
    painter->drawImage(offset, image);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->setWorldTransform(device);
}

} // namespace kf
