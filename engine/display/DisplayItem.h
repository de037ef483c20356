#pragma once

#include <QGraphicsItem>

namespace kf {

class DisplayObject;

// The scene item of one display object (internal to the display module): reports the object's
// content rectangle (or clip rectangle) as its bounds and paints through the object.
class DisplayItem : public QGraphicsItem {
public:
    explicit DisplayItem(DisplayObject* owner) : m_owner(owner) {}

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The owner's content changed size or look.
    void contentChanged();
    DisplayObject* owner() const { return m_owner; }

private:
    DisplayObject* m_owner;
};

} // namespace kf
