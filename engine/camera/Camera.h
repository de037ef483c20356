#pragma once

// The following camera: keeps a target in view by moving and scaling the world container.
//
// The world is a container (e.g. the map, the tanks and the bullets inside one Sprite) whose
// parent space is the screen: the view is the rectangle (0, 0) to the viewport size in that
// space, 1280 x 720 stage points unless told otherwise. The camera owns the container's position
// and scale; its pivot should stay at 0 and its rotation at 0.
//
// Each update() moves the tracking point one tenth of the remaining way towards the focus
// target, places the container so that the tracking point stands at the centre of the view at
// the zoom factor, and then shifts it back as far as needed for the boundary to cover the whole
// view: no edge of the boundary comes inside the screen. On an axis where the boundary at the
// current zoom is smaller than the view, the boundary is centred instead. The tracking point
// itself is never clamped, so a target near an edge is caught up with while the view stands still.
// Changing the target glides to it; snap() jumps there at once.
//
// Layers are other parts of the world moved with it, each with a parallax ratio: 0 (the default)
// moves a layer exactly with the world; a ratio r shifts it against the world by r times the
// view's scroll, so 1 keeps it fixed on the screen and 0.5 scrolls it at half speed. A layer
// inside the container is only shifted by its ratio (it moves with the container anyway); a layer
// outside it (a sibling in the container's parent space) takes the container's position and scale
// plus that shift.
//
// A camera that is not running does nothing on update(). Objects it follows or moves that are
// disposed are dropped.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <optional>

namespace kf {

class DisplayObject;

class Camera : public QObject {
    Q_OBJECT
public:
    // Share of the remaining way the tracking point covers in one update.
    static constexpr double Easing = 0.1;

    // The tracking point starts on the target (if any), so the first update does not sweep across
    // the world. A running camera starts when `running` is set.
    explicit Camera(DisplayObject* container, DisplayObject* focusTarget = nullptr, bool running = true,
                    const QSizeF& viewport = QSizeF(1280, 720), QObject* parent = nullptr);
    ~Camera() override;

    DisplayObject* container() const;
    DisplayObject* focusTarget() const;
    // The new target is glided to on the following updates.
    void setFocusTarget(DisplayObject* target);

    void addLayer(const QString& name, DisplayObject* layer, double parallax = 0.0);
    void removeLayer(const QString& name);
    DisplayObject* layer(const QString& name) const;
    double parallax(const QString& name) const;

    // The area the view must stay inside, in the container's space. Given as an object, its bounds
    // in the container's space are read on every update.
    void setBoundary(const QRectF& rect);
    void setBoundary(const DisplayObject* object);
    void clearBoundary();
    std::optional<QRectF> boundary() const;

    // Container scale; must be above 0 (other values are ignored).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    QSizeF viewport() const { return m_viewport; }
    void setViewport(const QSizeF& size);

    bool isRunning() const { return m_running; }
    void start() { m_running = true; }
    void stop() { m_running = false; }

    // One easing step, then the world is placed.
    void update();
    // Puts the tracking point on the target and places the world at once (running or not).
    void snap();

    // In the container's space.
    QPointF trackingPoint() const { return m_tracking; }
    // The part of the world the view shows, in the container's space, as last placed.
    QRectF viewRect() const;

private:
    struct Layer {
        QString name;
        QPointer<DisplayObject> object;
        double parallax = 0;
        QPointF base; // the position of an inner layer when it was added
    };

    std::optional<QPointF> targetPoint() const;
    void place();
    QPointF clampedOrigin(const QPointF& origin) const;

    QPointer<DisplayObject> m_container;
    QPointer<DisplayObject> m_target;
    QPointer<const DisplayObject> m_boundaryObject;
    std::optional<QRectF> m_boundaryRect;
    QVector<Layer> m_layers;
    QPointF m_tracking;
    QSizeF m_viewport;
    double m_zoom = 1;
    bool m_running = true;
};

} // namespace kf
