/*
 * Stands between the scene and a display object: the scene asks for bounds, shape and painting,
 * and the answers come from the owner's rectangles and its drawContent(). An item marked as stage
 * background first leaves out the device pixels that opaque covers will paint. When the content
 * changes, or the item gets a new parent or scene, the no-contents flag is worked out again.
 */
#include "engine/display/DisplayItem.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/OpaqueCover.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>

namespace kf {

QRectF DisplayItem::boundingRect() const {
    const QRectF content = m_owner->contentRect();
    // The clip replaces the content rectangle: shape() is built from this, and the scene clips the
    // children to that shape.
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
    if (m_stageBackground) {
        const QTransform toDevice = painter->transform();
        const QRegion covered = coveredPixels(toDevice);
        if (!covered.isEmpty()) {
            painter->save();
            painter->resetTransform();
            const QRect own = toDevice.mapRect(boundingRect()).toAlignedRect();
            // The region is in device pixels, so it is set with the transform off; intersecting
            // keeps a clip already on the painter.
            painter->setClipRegion(QRegion(own).subtracted(covered), Qt::IntersectClip);
            painter->setTransform(toDevice);
            m_owner->drawContent(*painter);
            painter->restore();
            return;
        }
    }
    m_owner->drawContent(*painter);
}

namespace {
// Whether an item is drawn as its own pixels: nothing above it clips it or runs it through an
// effect (a filter or a mask).
bool drawnAsItIs(const QGraphicsItem* item) {
    for (const QGraphicsItem* i = item; i; i = i->parentItem()) {
        if (i->graphicsEffect() || (i != item && (i->flags() & QGraphicsItem::ItemClipsChildrenToShape)) ||
            (i == item && (i->flags() & QGraphicsItem::ItemClipsToShape)))
            return false;
    }
    return true;
}
} // namespace

QRegion DisplayItem::coveredPixels(const QTransform& toDevice) const {
    QRegion covered;
    // toDevice is item to scene, then scene to device; undoing the first part leaves the second,
    // which serves the covers too.
    const QTransform sceneToDevice = sceneTransform().inverted() * toDevice;
    for (const OpaqueCover* cover : OpaqueCover::all()) {
        const QGraphicsItem* item = cover->coverItem();
        if (!item || item == this || item->scene() != scene() || !item->isVisible() || item->effectiveOpacity() < 1 ||
            !drawnAsItIs(item))
            continue;
        // A cover 100 pixels wide counts as 98; one of 2 pixels or less shrinks to an invalid
        // rectangle and is dropped.
        const QRect pixels = cover->coveredPixels(item->sceneTransform() * sceneToDevice).adjusted(1, 1, -1, -1);
        if (pixels.isValid())
            covered += pixels;
    }
    return covered;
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
    // This also comes when the item leaves a scene; the owner then finds no scene and does
    // nothing.
    if (change == ItemSceneHasChanged)
        m_owner->applyPendingTransform();
    return QGraphicsItem::itemChange(change, value);
}

void DisplayItem::updateHasContents() {
    const bool none = m_owner->contentRect().isEmpty() && !m_owner->clipRect();
    if (bool(flags() & ItemHasNoContents) != none)
        setFlag(ItemHasNoContents, none);
}

} // namespace kf
