/*
 * Moves and scales a world container so that an eased tracking point stays centred in the view,
 * within an optional boundary. update() eases the point and snap() jumps it; both then call
 * place(), which clamps the world's screen offset, writes it to the container and derives each
 * layer's position from the same offset. Setters only store values, so their effect shows at the
 * next placement.
 */
#include "engine/camera/Camera.h"

#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

namespace kf {

namespace {
template <typename T> T* alive(const QPointer<T>& object) {
    // QPointer turns null only when the object is deleted; one that is disposed but still in
    // memory has to be filtered out here.
    return object && !object->isDisposed() ? object.data() : nullptr;
}

// The screen offset of the world's origin on one axis, clamped so that [low, high] (world units,
// at `zoom`) covers [0, view]; centred when it cannot.
double clampAxis(double origin, double low, double high, double zoom, double view) {
    // With low 0, high 2000, zoom 1 and view 1280 the origin is held in [-720, 0], so -900 becomes
    // -720. With high 1000 the world is too small and sits at (1280 - 1000) / 2 = 140. The early
    // return also keeps the lower limit from exceeding the upper one, which std::clamp requires.
    const double extent = (high - low) * zoom;
    if (extent <= view)
        return (view - (low + high) * zoom) / 2;
    return std::clamp(origin, view - high * zoom, -low * zoom);
}
} // namespace

Camera::Camera(DisplayObject* container, DisplayObject* focusTarget, bool running, const QSizeF& viewport,
               QObject* parent)
    : QObject(parent), m_container(container), m_target(focusTarget), m_viewport(viewport),
      m_running(running) {
    if (const auto point = targetPoint())
        m_tracking = *point;
}

Camera::~Camera() = default;

DisplayObject* Camera::container() const {
    return alive(m_container);
}

DisplayObject* Camera::focusTarget() const {
    return alive(m_target);
}

void Camera::setFocusTarget(DisplayObject* target) {
    m_target = target;
}

void Camera::addLayer(const QString& name, DisplayObject* object, double parallax) {
    // Removing first keeps names unique, so adding under a used name replaces that layer, and
    // adding a null object just removes it.
    removeLayer(name);
    if (!object)
        return;
    m_layers.append({name, object, parallax, QPointF(object->x(), object->y())});
}

void Camera::removeLayer(const QString& name) {
    m_layers.removeIf([&](const Layer& l) { return l.name == name; });
}

DisplayObject* Camera::layer(const QString& name) const {
    for (const Layer& l : m_layers)
        if (l.name == name)
            return alive(l.object);
    return nullptr;
}

double Camera::parallax(const QString& name) const {
    for (const Layer& l : m_layers)
        if (l.name == name)
            return l.parallax;
    return 0;
}

void Camera::setBoundary(const QRectF& rect) {
    m_boundaryObject = nullptr;
    m_boundaryRect = rect.normalized();
}

void Camera::setBoundary(const DisplayObject* object) {
    // boundary() looks at the rectangle first, so it must be cleared for the object to count.
    m_boundaryRect.reset();
    m_boundaryObject = object;
}

void Camera::clearBoundary() {
    m_boundaryRect.reset();
    m_boundaryObject = nullptr;
}

std::optional<QRectF> Camera::boundary() const {
    if (m_boundaryRect)
        return m_boundaryRect;
    const DisplayObject* object = alive(m_boundaryObject);
    if (!object)
        return std::nullopt;
    return object->bounds(alive(m_container));
}

void Camera::setZoom(double zoom) {
    if (std::isfinite(zoom) && zoom > 0)
        m_zoom = zoom;
}

void Camera::setViewport(const QSizeF& size) {
    if (size.width() > 0 && size.height() > 0)
        m_viewport = size;
}

std::optional<QPointF> Camera::targetPoint() const {
    DisplayObject* target = alive(m_target);
    if (!target)
        return std::nullopt;
    // The target's position is its pivot point, taken into the container's space.
    const QPointF pivot(target->pivotX(), target->pivotY());
    return target->transformationMatrix(alive(m_container)).map(pivot);
}

void Camera::update() {
    if (!m_running)
        return;
    // A gap of 100 shrinks to 90, then 81: the step is per call, not per elapsed time. Without a
    // target the point stays put, yet place() still applies a changed zoom, boundary or viewport.
    if (const auto point = targetPoint())
        m_tracking += (*point - m_tracking) * Easing;
    place();
}

void Camera::snap() {
    if (const auto point = targetPoint())
        m_tracking = *point;
    place();
}

QPointF Camera::clampedOrigin(const QPointF& origin) const {
    const auto bound = boundary();
    if (!bound)
        return origin;
    return {clampAxis(origin.x(), bound->left(), bound->right(), m_zoom, m_viewport.width()),
            clampAxis(origin.y(), bound->top(), bound->bottom(), m_zoom, m_viewport.height())};
}

QRectF Camera::viewRect() const {
    const DisplayObject* c = alive(m_container);
    if (!c)
        return {};
    // Reads the container's actual scale, not m_zoom, which may have changed since the last
    // placement; a zero scale is replaced to avoid dividing by it.
    const double z = c->scaleX() != 0 ? c->scaleX() : 1.0;
    const QPointF origin = QPointF(c->x(), c->y()) - QPointF(c->pivotX(), c->pivotY()) * z;
    return {-origin / z, m_viewport / z};
}

void Camera::place() {
    DisplayObject* c = alive(m_container);
    if (!c)
        return;
    const double z = m_zoom;
    // Screen offset of the world's origin that puts the tracking point at the centre of the view.
    const QPointF centre(m_viewport.width() / 2, m_viewport.height() / 2);
    // Tracking point (1000, 500) at zoom 1 in a 1280 x 720 view gives (-360, -140) before
    // clamping.
    const QPointF origin = clampedOrigin(centre - m_tracking * z);
    c->setScale(z);
    // A position places the pivot, so the scaled pivot is added to bring the world's origin to the
    // computed offset.
    c->setPosition(origin.x() + c->pivotX() * z, origin.y() + c->pivotY() * z);

    const QPointF scroll = -origin / z; // the world point at the view's top-left corner
    for (const Layer& l : m_layers) {
        DisplayObject* object = alive(l.object);
        if (!object || object == c)
            continue;
        // The shift is in world units: a scroll of 360 at ratio 0.5 gives 180.
        const QPointF shift = scroll * l.parallax;
        if (c->contains(object)) {
            // At ratio 0 an inner layer is left alone, so other code may move it; otherwise its
            // position is rewritten from the stored base at each placement.
            if (l.parallax != 0)
                object->setPosition(l.base.x() + shift.x(), l.base.y() + shift.y());
        } else {
            object->setScale(z);
            // The shift is scaled to screen units here. At ratio 1 it cancels the origin exactly,
            // which pins the layer's own origin to the view's top-left corner.
            const QPointF at = origin + (shift + QPointF(object->pivotX(), object->pivotY())) * z;
            object->setPosition(at.x(), at.y());
        }
    }
}

} // namespace kf
