#pragma once

#include <QGraphicsItem>
#include <QRegion>

namespace kf {

class DisplayObject;

// The scene item of one display object (internal to the display module): reports the object's
// content rectangle (or clip rectangle) as its bounds and paints through the object. An object with
// nothing of its own to draw (a container) is marked so, and the scene spends no paint on it; its
// children are drawn (and clipped) as ever.
class DisplayItem : public QGraphicsItem {
public:
    explicit DisplayItem(DisplayObject* owner) : m_owner(owner) {}

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The owner's content changed size or look.
    void contentChanged();
    // The same in two steps, for an owner that knows ahead: before its bounds change (the scene
    // takes note of the old ones), and after a change (of look, or of whether there is anything
    // to draw at all).
    void contentWillChange() { prepareGeometryChange(); }
    void contentDidChange();
    DisplayObject* owner() const { return m_owner; }

    // Set by the stage on its opaque background: drawn everywhere but under opaque covers.
    void setStageBackground(bool background) { m_stageBackground = background; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // Marks the item as drawing nothing while its owner has neither content nor a clip.
    void updateHasContents();
    // The device pixels that opaque covers of this item's scene will paint over in this frame,
    // a pixel in from their edges to be safe (`toDevice`: this item's transform to the device).
    QRegion coveredPixels(const QTransform& toDevice) const;

    DisplayObject* m_owner;
    bool m_stageBackground = false;
};

} // namespace kf
