#pragma once

#include <QRect>
#include <QTransform>
#include <QVector>

class QGraphicsItem;

namespace kf {

// Something that, when next drawn, certainly paints every pixel of a device rectangle opaque (a
// tile layer's chunk copied at the camera's zoom). The stage's opaque background is not drawn
// under such pixels, so a frame is not filled twice where the ground covers it. Covers are known
// while they exist (every cover of the process; each names its own scene item, and only those on
// the stage being drawn count).
class OpaqueCover {
public:
    OpaqueCover();
    virtual ~OpaqueCover();
    OpaqueCover(const OpaqueCover&) = delete;
    OpaqueCover& operator=(const OpaqueCover&) = delete;

    // The scene item whose transform places the cover.
    virtual const QGraphicsItem* coverItem() const = 0;
    // The device pixels it will paint opaque when its item is drawn under `itemToDevice`; an
    // empty rectangle when it cannot tell.
    virtual QRect coveredPixels(const QTransform& itemToDevice) const = 0;

    static const QVector<OpaqueCover*>& all();
};

} // namespace kf
