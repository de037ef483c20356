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
    updateHasContents();
    update();
}

void DisplayItem::contentDidChange() {
    updateHasContents();
    update();
}

QVariant DisplayItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    // By the time an object is put somewhere it is fully made, so its content can be asked.
    if (change == ItemParentHasChanged || change == ItemSceneHasChanged)
        updateHasContents();
    return QGraphicsItem::itemChange(change, value);
}

void DisplayItem::updateHasContents() {
    const bool none = m_owner->contentRect().isEmpty() && !m_owner->clipRect();
    if (bool(flags() & ItemHasNoContents) != none)
        setFlag(ItemHasNoContents, none);
}

} // namespace kf
