/*
 * Keeps a tree of drawable nodes in two forms: fields with child lists, and the QGraphicsItems
 * that the scene paints. Setters store a value and pass on what the scene needs, while bounds, hit
 * tests and coordinate conversion are worked out from the fields. Adding or removing a child
 * changes the list, the back pointer, the QObject parent and the item's parent together, then
 * renumbers the z-values. Off-screen drawing runs from renderTo() through render() and
 * renderPlain() to the children's renderTo(), with a detour through an image where a mask or
 * filter is set. dispose() takes an object out of the tree and has it deleted later.
 */
#include "engine/display/RenderHints.h"
#include "engine/display/DisplayObject.h"

#include "engine/display/DisplayEffect.h"
#include "engine/display/DisplayItem.h"
#include "engine/display/Stage.h"
#include "engine/event/Lifetime.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace kf {

namespace {
void detachItem(QGraphicsItem* item) {
    // Without a parent the item would stay in the scene as a top-level item, so it has to be
    // removed from there as well. After that the scene no longer owns it.
    item->setParentItem(nullptr);
    if (QGraphicsScene* scene = item->scene())
        scene->removeItem(item);
}
} // namespace

DisplayObject::DisplayObject(QObject* parent) : QObject(parent), m_item(new DisplayItem(this)) {}

DisplayObject::~DisplayObject() {
    // An object deleted directly, without dispose(), still has to leave its parent's list, or the
    // parent would keep a dangling pointer.
    if (m_parent) {
        m_parent->m_children.removeOne(this);
        m_parent->restack();
        m_parent = nullptr;
    }
    // Children are deleted by QObject after this; their items must not go with ours.
    for (DisplayObject* child : std::as_const(m_children)) {
        // With the back pointer cleared, a child's own destructor does not reach into this
        // half-destroyed object. Its item is detached because deleting a QGraphicsItem deletes its
        // child items, and the child deletes that item itself.
        child->m_parent = nullptr;
        detachItem(child->m_item);
    }
    m_children.clear();
    m_item->setGraphicsEffect(nullptr);
    delete m_item;
}

// --- transform and appearance
// A setter given the value the object already has changes nothing: the transform is not made
// again (most of what tweens and bots set from frame to frame stands still).

void DisplayObject::setX(double x) {
    if (x == m_x)
        return;
    m_x = x;
    updateTransform();
}

void DisplayObject::setY(double y) {
    if (y == m_y)
        return;
    m_y = y;
    updateTransform();
}

void DisplayObject::setPosition(double x, double y) {
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    updateTransform();
}

void DisplayObject::setPivotX(double v) {
    if (v == m_pivotX)
        return;
    m_pivotX = v;
    updateTransform();
}

void DisplayObject::setPivotY(double v) {
    if (v == m_pivotY)
        return;
    m_pivotY = v;
    updateTransform();
}

void DisplayObject::setPivot(double x, double y) {
    if (x == m_pivotX && y == m_pivotY)
        return;
    m_pivotX = x;
    m_pivotY = y;
    updateTransform();
}

void DisplayObject::setRotation(double radians) {
    // An infinite or NaN angle would turn into NaN below and spoil the whole matrix, so the old
    // rotation stays.
    if (!std::isfinite(radians))
        return;
    // The nearest whole number of turns is taken off: 1.5 pi becomes -0.5 pi. An exact -pi is then
    // moved to pi, so that one direction has one value and the comparison below can spot an
    // unchanged angle.
    radians = std::remainder(radians, 2 * M_PI); // [-pi, pi]
    if (radians <= -M_PI)
        radians += 2 * M_PI;
    if (radians == m_rotation)
        return;
    m_rotation = radians;
    updateTransform();
}

void DisplayObject::setScaleX(double v) {
    if (v == m_scaleX)
        return;
    m_scaleX = v;
    updateTransform();
}

void DisplayObject::setScaleY(double v) {
    if (v == m_scaleY)
        return;
    m_scaleY = v;
    updateTransform();
}

void DisplayObject::setScale(double both) {
    if (both == m_scaleX && both == m_scaleY)
        return;
    m_scaleX = m_scaleY = both;
    updateTransform();
}

void DisplayObject::setAlpha(double alpha) {
    // std::clamp lets a NaN through, so values that are not finite are caught first and count as
    // fully opaque.
    m_alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    m_item->setOpacity(m_alpha);
}

void DisplayObject::setVisible(bool visible) {
    m_visible = visible;
    m_item->setVisible(visible);
}

void DisplayObject::setTouchable(bool touchable) {
    m_touchable = touchable;
}

double DisplayObject::width() const {
    // Without a parent the target is null, which means the root. That walk includes this object's
    // own transform, so its scale and rotation still count in the size.
    return bounds(m_parent).width();
}

double DisplayObject::height() const {
    return bounds(m_parent).height();
}

void DisplayObject::setWidth(double width) {
    const double actual = this->width();
    // The scale is corrected by the ratio: at scale 1 and width 50, asking for 100 gives scale 2.
    // An object of zero width has no ratio to work with and is left alone.
    if (actual > 0)
        setScaleX(m_scaleX * width / actual);
}

void DisplayObject::setHeight(double height) {
    const double actual = this->height();
    if (actual > 0)
        setScaleY(m_scaleY * height / actual);
}

QTransform DisplayObject::transformationMatrix() const {
    QTransform t;
    // QTransform puts each new step in front of the earlier ones, so a point meets them from the
    // bottom up: pivot, scale, rotation, position. With x 100, pivotX 10, scaleX 2 and no
    // rotation, local x 15 becomes (15 - 10) * 2 + 100 = 110, and the pivot itself lands on 100.
    t.translate(m_x, m_y);
    if (m_rotation != 0)
        t.rotateRadians(m_rotation);
    t.scale(m_scaleX, m_scaleY);
    t.translate(-m_pivotX, -m_pivotY);
    return t;
}

QTransform DisplayObject::transformationMatrix(const DisplayObject* targetSpace) const {
    if (targetSpace == this)
        return {};
    if (targetSpace == m_parent && m_parent)
        return transformationMatrix();
    // Up to the first common point: the target when it is an ancestor, else the root.
    QTransform up;
    for (const DisplayObject* o = this; o; o = o->m_parent) {
        if (o == targetSpace)
            return up;
        // In a QTransform product the left factor is applied first, so each ancestor is multiplied
        // on the right.
        up = up * o->transformationMatrix();
    }
    if (!targetSpace)
        return up;
    QTransform targetUp;
    for (const DisplayObject* o = targetSpace; o; o = o->m_parent)
        targetUp = targetUp * o->transformationMatrix();
    // Both chains run up to the root. Going up by one and down by the inverse of the other cancels
    // the ancestors they share.
    return up * targetUp.inverted();
}

QRectF DisplayObject::bounds(const DisplayObject* targetSpace) const {
    const QTransform m = transformationMatrix(targetSpace);
    QRectF r;
    bool any = false;
    const QRectF own = contentRect();
    if (!own.isEmpty()) {
        r = m.mapRect(own);
        any = true;
    }
    // Children count whether visible or not. Each one maps its own corners straight to the target
    // space, which gives a tighter box than mapping a finished box again.
    for (const DisplayObject* child : m_children) {
        const QRectF cb = child->bounds(targetSpace);
        r = any ? r.united(cb) : cb;
        any = true;
    }
    // An empty object gives a zero-sized rectangle at its origin. united() ignores such a null
    // rectangle, so an empty container does not stretch its parent's bounds.
    if (!any)
        r = QRectF(m.map(QPointF()), QSizeF());
    if (m_clipRect)
        r = r.intersected(m.mapRect(*m_clipRect));
    return r;
}

QPointF DisplayObject::localToGlobal(const QPointF& local) const {
    return transformationMatrix(nullptr).map(local);
}

QPointF DisplayObject::globalToLocal(const QPointF& global) const {
    return transformationMatrix(nullptr).inverted().map(global);
}

// --- hit-testing

DisplayObject* DisplayObject::hitTest(const QPointF& stagePoint) {
    bool ok = false;
    const QTransform toLocal = transformationMatrix(nullptr).inverted(&ok);
    // The inverse is missing when a scale on the way up is 0; such an object has no area and
    // cannot be hit.
    return ok ? hitTestLocal(toLocal.map(stagePoint)) : nullptr;
}

bool DisplayObject::hitsContent(const QPointF& local) const {
    return contentRect().contains(local);
}

DisplayObject* DisplayObject::hitTestLocal(const QPointF& local) {
    // Checks that rule out the whole subtree come first, since a failure here also hides the
    // children.
    if (!m_visible || !m_touchable)
        return nullptr;
    if (m_clipRect && !m_clipRect->contains(local))
        return nullptr;
    if (m_mask) {
        bool ok = false;
        // The mask lives in this object's space, so its own matrix alone leads from there to the
        // mask's local space.
        const QTransform toMask = m_mask->transformationMatrix().inverted(&ok);
        if (!ok || !m_mask->coversPoint(toMask.map(local)))
            return nullptr;
    }
    // Later children are drawn over earlier ones, so the search runs from the last to the first.
    // The object's own content lies under them all and is tried at the end.
    for (int i = int(m_children.size()) - 1; i >= 0; --i) {
        DisplayObject* child = m_children[i];
        bool ok = false;
        const QTransform toChild = child->transformationMatrix().inverted(&ok);
        if (!ok)
            continue;
        if (DisplayObject* hit = child->hitTestLocal(toChild.map(local)))
            return hit;
    }
    return hitsContent(local) ? this : nullptr;
}

bool DisplayObject::coversPoint(const QPointF& local) const {
    // Used for masks, where only visibility matters: a mask that is not touchable still lets
    // points through.
    if (!m_visible)
        return false;
    if (hitsContent(local))
        return true;
    for (const DisplayObject* child : m_children) {
        bool ok = false;
        const QTransform toChild = child->transformationMatrix().inverted(&ok);
        if (ok && child->coversPoint(toChild.map(local)))
            return true;
    }
    return false;
}

// --- children

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return const_cast<DisplayObject*>(o);
}

Stage* DisplayObject::stage() const {
    // The cast gives nullptr when the topmost object is not a Stage, as in a tree not yet put up.
    return qobject_cast<Stage*>(root());
}

DisplayObject* DisplayObject::addChild(DisplayObject* child) {
    return addChildAt(child, numChildren());
}

DisplayObject* DisplayObject::addChildAt(DisplayObject* child, int index) {
    // A cycle in the parent chain would make root() and the other upward walks run forever.
    if (!child || child == this || child->contains(this)) {
        qWarning("[DisplayObject] an object cannot be added to itself or to its own subtree");
        return child;
    }
    // A child already here is only moved. addChild() on one of three children passes index 3,
    // which setChildIndex() clamps to 2, so the child comes to the top.
    if (child->m_parent == this) {
        setChildIndex(child, index);
        return child;
    }
    if (child->m_parent)
        child->m_parent->removeChild(child);
    index = std::clamp(index, 0, numChildren());
    m_children.insert(index, child);
    child->m_parent = this;
    child->setParent(this);
    // If this item is in a scene, the child's item joins it here, and a transform left pending is
    // applied through itemChange().
    child->m_item->setParentItem(m_item);
    restack();
    return child;
}

DisplayObject* DisplayObject::removeChild(DisplayObject* child, bool dispose) {
    const int index = getChildIndex(child);
    return index < 0 ? nullptr : removeChildAt(index, dispose);
}

DisplayObject* DisplayObject::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren())
        return nullptr;
    DisplayObject* child = m_children.takeAt(index);
    // The back pointer is cleared before dispose() runs, so dispose() does not try to remove the
    // child a second time.
    child->m_parent = nullptr;
    detachItem(child->m_item);
    child->setParent(nullptr);
    restack();
    if (dispose) {
        child->dispose();
        // A disposed child is about to be deleted, so its pointer is not handed back.
        return nullptr;
    }
    return child;
}

void DisplayObject::removeChildren(bool dispose) {
    while (!m_children.isEmpty())
        removeChildAt(numChildren() - 1, dispose);
}

void DisplayObject::removeFromParent(bool dispose) {
    if (m_parent)
        m_parent->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

DisplayObject* DisplayObject::getChildAt(int index) const {
    return index >= 0 && index < numChildren() ? m_children[index] : nullptr;
}

DisplayObject* DisplayObject::getChildByName(const QString& name) const {
    for (DisplayObject* child : m_children)
        if (child->m_name == name)
            return child;
    return nullptr;
}

int DisplayObject::getChildIndex(const DisplayObject* child) const {
    return int(m_children.indexOf(const_cast<DisplayObject*>(child)));
}

void DisplayObject::setChildIndex(DisplayObject* child, int index) {
    const int old = getChildIndex(child);
    if (old < 0)
        return;
    // The last valid place is one less than in addChildAt(), because the child is already in the
    // list.
    index = std::clamp(index, 0, numChildren() - 1);
    m_children.move(old, index);
    restack();
}

bool DisplayObject::contains(const DisplayObject* descendant) const {
    // The walk starts at the object itself, so an object contains itself; addChildAt() relies on
    // this.
    for (const DisplayObject* o = descendant; o; o = o->m_parent)
        if (o == this)
            return true;
    return false;
}

void DisplayObject::restack() {
    // The scene orders siblings by z-value, so the list index is used as z. This has to run after
    // each change to the list, or the screen would differ from hit tests and off-screen drawing.
    for (int i = 0; i < numChildren(); ++i)
        m_children[i]->m_item->setZValue(i);
}

// --- clipping, masks, filters

void DisplayObject::setClipRect(const std::optional<QRectF>& rect) {
    // Called on both sides of the change: the scene must hear of it while boundingRect() still
    // gives the old bounds, and the no-contents flag and repaint must follow the new clip.
    m_item->contentChanged();
    m_clipRect = rect;
    m_item->setFlag(QGraphicsItem::ItemClipsChildrenToShape, rect.has_value());
    m_item->setFlag(QGraphicsItem::ItemClipsToShape, rect.has_value());
    m_item->contentChanged();
}

void DisplayObject::setMask(DisplayObject* mask) {
    // Held through a QPointer, so a mask deleted by its owner reads as null and the subtree is
    // then drawn uncut.
    m_mask = mask;
    updateEffect();
}

void DisplayObject::setFilter(const std::optional<ColorMatrixFilter>& filter) {
    m_filter = filter;
    updateEffect();
}

void DisplayObject::updateEffect() {
    if (m_filter || m_mask) {
        // One effect serves both mask and filter and reads them from this object when it draws, so
        // an existing one needs only a redraw. The item owns the effect, and setting nullptr
        // deletes it.
        if (auto* effect = m_item->graphicsEffect())
            effect->update();
        else
            m_item->setGraphicsEffect(new DisplayEffect(this));
    } else {
        m_item->setGraphicsEffect(nullptr);
    }
}

void DisplayObject::applyMaskAndFilter(QImage& image, const QTransform& localToImage) const {
    if (m_mask) {
        QImage cut(image.size(), QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        {
            // The inner block ends this painter before the mask image is read below.
            QPainter p(&cut);
            p.setRenderHints(kRenderHints);
            m_mask->renderTo(p, localToImage, 1.0);
        }
        QPainter p(&image);
        // DestinationIn keeps the picture's colours and scales them by the mask's alpha: a pixel
        // of alpha 200 under a mask alpha of 128 is left with about 100.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, cut);
    }
    if (m_filter)
        m_filter->apply(image);
}

// --- life

void DisplayObject::dispose() {
    // A second call does nothing, so an object reached twice announces its end once.
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_parent)
        m_parent->removeChild(this);
    // Each child takes itself out of m_children as it is disposed, so the loop runs over a copy.
    // Removal also ends the QObject ownership, and each child is deleted by its own deleteLater().
    const QVector<DisplayObject*> children = m_children;
    for (DisplayObject* child : children)
        child->dispose();
    removeEventListeners();
    m_mask = nullptr;
    Lifetime::ended(this);
    deleteLater();
}

// --- drawing

QGraphicsItem* DisplayObject::graphicsItem() const {
    return m_item;
}

EventDispatcher* DisplayObject::bubbleParent() const {
    return m_parent;
}

void DisplayObject::drawContent(QPainter&) const {}

void DisplayObject::contentChanged() {
    m_item->contentChanged();
}

void DisplayObject::updateTransform() {
    // Off every scene (a picture drawn through a batch, a piece not yet put up) the item's own
    // transform is of no use until it joins one: it is set then, once.
    if (!m_item->scene()) {
        // The fields already hold the new values, and transformationMatrix() reads those, so
        // bounds, hit tests and renderTo() are right while the item lags behind.
        m_transformPending = true;
        return;
    }
    m_transformPending = false;
    m_item->setTransform(transformationMatrix());
}

void DisplayObject::applyPendingTransform() {
    if (m_transformPending && m_item->scene())
        updateTransform();
}

void DisplayObject::renderTo(QPainter& painter, const QTransform& parentToDevice, double parentAlpha) const {
    if (!m_visible)
        return;
    render(painter, transformationMatrix() * parentToDevice, parentAlpha * m_alpha);
}

void DisplayObject::render(QPainter& painter, const QTransform& localToDevice, double alpha) const {
    if (alpha <= 0)
        return;
    if (!m_filter && !m_mask) {
        renderPlain(painter, localToDevice, alpha);
        return;
    }
    // Off-screen first, then cut and filter, then composite with the alpha.
    const QRect deviceRect(0, 0, painter.device()->width(), painter.device()->height());
    // Cutting the area to the device keeps the image no larger than the target, however far the
    // object is scaled up.
    const QRect area = localToDevice.mapRect(bounds(this)).toAlignedRect().intersected(deviceRect);
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Moves the area's corner to the image's origin: with the area at (100, 50), device pixel
    // (110, 55) is image pixel (10, 5).
    const QTransform toImage = localToDevice * QTransform::fromTranslate(-area.x(), -area.y());
    {
        QPainter p(&image);
        p.setRenderHints(painter.renderHints());
        // Drawn at full alpha because the object's alpha is applied once, to the finished picture.
        // Passing it here as well would turn 0.5 into 0.25.
        renderPlain(p, toImage, 1.0);
    }
    applyMaskAndFilter(image, toImage);
    painter.save();
    // The area is in device pixels, so the picture is placed with no transform.
    painter.setTransform(QTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // one pixel to one
    painter.setOpacity(alpha);
    painter.drawImage(area.topLeft(), image);
    painter.restore();
}

void DisplayObject::renderPlain(QPainter& painter, const QTransform& toDevice, double alpha) const {
    painter.save();
    painter.setTransform(toDevice);
    painter.setOpacity(alpha);
    if (m_clipRect)
        painter.setClipRect(*m_clipRect, Qt::IntersectClip);
    drawContent(painter);
    for (const DisplayObject* child : m_children)
        child->renderTo(painter, toDevice, alpha);
    painter.restore();
}

} // namespace kf
