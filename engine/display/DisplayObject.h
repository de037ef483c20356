#pragma once

#include "engine/display/ColorMatrixFilter.h"
#include "engine/event/EventDispatcher.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <optional>

class QGraphicsItem;
class QImage;
class QPainter;

namespace kf {

class DisplayItem;
class Stage;

// The base of everything on the display list: a node of a tree of objects with a position, a
// pivot, a rotation (radians, clockwise on screen, y down), a scale, an alpha and a visibility.
// Coordinates are logical stage points. Every object may hold children, so Sprite is just a
// named container.
//
// Design: a DisplayObject OWNS one QGraphicsItem (a DisplayItem) rather than being one. The
// item's parent, transform, opacity, visibility, z-order, clipping and effect are kept in step
// with the display properties, so the QGraphicsScene draws the tree on screen; the engine's own
// names (x, rotation in radians, scaleX...) never clash with QGraphicsItem's (rotation in
// degrees, a single scale). Drawing code lives in drawContent(), which both the scene item and the
// off-screen renderer (renderTo, used by RenderTexture and masks) call.
//
// Ownership: a parent owns its children (QObject parent). removeChild() hands the child back to
// the caller unless it is asked to dispose it. dispose() detaches an object, disposes its
// children, drops its listeners, announces Lifetime::ended() for itself and every disposed
// descendant (cancelling tweens and delayed calls aimed at them) and deletes it later, so a
// listener may dispose the very object that is sending the event.
//
// Events: display objects are event dispatchers whose bubble parent is the display parent.
// Touches arrive as bubbling TouchEvents (type "touch") on the top-most touchable object under the
// touch point; `touchable = false` on a container hides its whole subtree from touches.
//
// The properties x, y, pivotX, pivotY, rotation, scaleX, scaleY and alpha are Q_PROPERTYs, so a
// tween can animate them by name.
class DisplayObject : public QObject, public EventDispatcher {
    Q_OBJECT
    Q_PROPERTY(double x READ x WRITE setX)
    Q_PROPERTY(double y READ y WRITE setY)
    Q_PROPERTY(double pivotX READ pivotX WRITE setPivotX)
    Q_PROPERTY(double pivotY READ pivotY WRITE setPivotY)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)
    Q_PROPERTY(double scaleX READ scaleX WRITE setScaleX)
    Q_PROPERTY(double scaleY READ scaleY WRITE setScaleY)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
    Q_PROPERTY(bool touchable READ touchable WRITE setTouchable)

public:
    explicit DisplayObject(QObject* parent = nullptr);
    ~DisplayObject() override;

    // --- transform and appearance
    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);
    double pivotX() const { return m_pivotX; }
    double pivotY() const { return m_pivotY; }
    void setPivotX(double v);
    void setPivotY(double v);
    void setPivot(double x, double y);
    // Radians, clockwise on screen; kept in (-pi, pi].
    double rotation() const { return m_rotation; }
    void setRotation(double radians);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double both);
    // 0..1, multiplied down the tree.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool touchable() const { return m_touchable; }
    void setTouchable(bool touchable);
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Size of the bounds in the parent's space; setting one changes the scale to match.
    double width() const;
    double height() const;
    void setWidth(double width);
    void setHeight(double height);

    // Local to parent space: translate(x, y) . rotate . scale . translate(-pivot).
    QTransform transformationMatrix() const;
    // From this object's space to targetSpace's (nullptr: the root of the tree, i.e. the stage).
    QTransform transformationMatrix(const DisplayObject* targetSpace) const;
    // Axis-aligned bounds of this object and its subtree in targetSpace (nullptr: the root).
    QRectF bounds(const DisplayObject* targetSpace) const;
    QPointF localToGlobal(const QPointF& local) const;
    QPointF globalToLocal(const QPointF& global) const;

    // The top-most visible, touchable object under a point given in stage (root) coordinates,
    // or nullptr. Honours touchable containers, clip rectangles and masks.
    DisplayObject* hitTest(const QPointF& stagePoint);

    // --- children
    DisplayObject* parent() const { return m_parent; }
    DisplayObject* root() const;
    // The stage this object is on, or nullptr.
    Stage* stage() const;
    DisplayObject* addChild(DisplayObject* child);
    DisplayObject* addChildAt(DisplayObject* child, int index);
    // Detaches the child; the caller owns it from then on unless `dispose` is set.
    DisplayObject* removeChild(DisplayObject* child, bool dispose = false);
    DisplayObject* removeChildAt(int index, bool dispose = false);
    void removeChildren(bool dispose = false);
    void removeFromParent(bool dispose = false);
    DisplayObject* getChildAt(int index) const;
    DisplayObject* getChildByName(const QString& name) const;
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    int numChildren() const { return int(m_children.size()); }
    bool contains(const DisplayObject* descendant) const;
    const QVector<DisplayObject*>& children() const { return m_children; }

    // --- clipping, masks, filters
    // A rectangle in this object's space outside which nothing of its subtree is drawn or hit.
    void setClipRect(const std::optional<QRectF>& rect);
    const std::optional<QRectF>& clipRect() const { return m_clipRect; }
    // Only the pixels of the subtree where the mask is opaque are drawn, and only points on the
    // mask hit. The mask is drawn in this object's space and is not part of the tree; it is not
    // owned (the caller keeps and disposes it).
    void setMask(DisplayObject* mask);
    DisplayObject* mask() const { return m_mask; }
    // A colour filter over the whole subtree.
    void setFilter(const std::optional<ColorMatrixFilter>& filter);
    const std::optional<ColorMatrixFilter>& filter() const { return m_filter; }

    // --- life
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // --- drawing
    // Draws the subtree into a painter whose transform maps this object's parent space to the
    // device, with the parent's accumulated alpha (off-screen rendering: render textures, masks).
    void renderTo(QPainter& painter, const QTransform& parentToDevice, double parentAlpha = 1.0) const;
    // The same with this object's own transform and alpha replaced by the given ones.
    void render(QPainter& painter, const QTransform& localToDevice, double alpha) const;
    QGraphicsItem* graphicsItem() const;

protected:
    EventDispatcher* bubbleParent() const override;

    // Own drawn content, in local coordinates (empty for pure containers).
    virtual QRectF contentRect() const { return {}; }
    virtual void drawContent(QPainter& painter) const;
    // Whether a local point hits this object's own content (default: inside contentRect()).
    virtual bool hitsContent(const QPointF& local) const;
    // Hit-test in local coordinates; subclasses that are one touch target as a whole (Button)
    // override this.
    virtual DisplayObject* hitTestLocal(const QPointF& local);
    // The own content changed size or look: redraw.
    void contentChanged();

private:
    friend class DisplayItem;
    friend class DisplayEffect;
    // Cuts an image of the subtree (whose pixels map from local space by localToImage) by the
    // mask and runs the filter over it.
    void applyMaskAndFilter(QImage& image, const QTransform& localToImage) const;
    bool coversPoint(const QPointF& local) const;
    void updateTransform();
    // Sets a transform left pending while the object was off every scene.
    void applyPendingTransform();
    void restack();
    void updateEffect();
    void renderPlain(QPainter& painter, const QTransform& toDevice, double alpha) const;

    DisplayItem* m_item = nullptr;
    DisplayObject* m_parent = nullptr;
    QVector<DisplayObject*> m_children;
    double m_x = 0, m_y = 0, m_pivotX = 0, m_pivotY = 0, m_rotation = 0;
    double m_scaleX = 1, m_scaleY = 1, m_alpha = 1;
    bool m_visible = true;
    bool m_touchable = true;
    bool m_disposed = false;
    bool m_transformPending = false;
    QString m_name;
    std::optional<QRectF> m_clipRect;
    QPointer<DisplayObject> m_mask;
    std::optional<ColorMatrixFilter> m_filter;
};

} // namespace kf
