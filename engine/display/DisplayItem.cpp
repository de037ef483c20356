#include "engine/display/DisplayItem.h"

#include "engine/display/DisplayObject.h"

#include <QPainter>
#include <QPainterPath>

namespace kf {

QRectF DisplayItem::boundingRect() const {
    const QRectF content = m_owner->contentRect();
    if (m_owner->clipRect())
        return *m_owner->clipRect();
    return content;
}

QPainterPath DisplayItem::shape() const {
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void DisplayItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    m_owner->drawContent(*painter);
}

void DisplayItem::contentChanged() {
    prepareGeometryChange();
    update();
}

} // namespace kf
