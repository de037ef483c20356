/*
 * Shows the scene letterboxed in an image and turns pointer input into touch events for display
 * objects. For a frame, render() fills the bars, lets beginFrame() decide whether the stage colour
 * is needed, then has the scene paint into the viewport. For input, processTouches() updates the
 * pressed pointers kept in m_touches, then sends one shared event to each target found. Pressed
 * pointers live from one call to the next, so their phases must arrive in order, beginning with
 * Began.
 */
#include "engine/display/RenderHints.h"
#include "engine/display/Stage.h"

#include "engine/display/DisplayItem.h"
#include "engine/display/Quad.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace kf {

Stage::Stage(QObject* parent) : DisplayObject(parent), m_scene(std::make_unique<QGraphicsScene>()) {
    m_scene->setSceneRect(0, 0, Width, Height);
    // Display objects move every frame: an index would only cost.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene->addItem(graphicsItem());
}

Stage::~Stage() {
    // The scene would delete our items with it; the display objects delete their own.
    m_scene->removeItem(graphicsItem());
}

void Stage::setColor(const QColor& color) {
    m_color = color;
    m_scene->update();
}

QRect Stage::fitViewport(const QSize& windowSize) {
    if (windowSize.width() <= 0 || windowSize.height() <= 0)
        return {};
    // The smaller ratio fits both ways: a window as high as the stage and twice as wide gets scale
    // 1 and a bar of half a stage width on each side.
    const double scale = std::min(double(windowSize.width()) / Width, double(windowSize.height()) / Height);
    const int w = std::min(windowSize.width(), int(std::lround(Width * scale)));
    const int h = std::min(windowSize.height(), int(std::lround(Height * scale)));
    return QRect((windowSize.width() - w) / 2, (windowSize.height() - h) / 2, w, h);
}

QImage Stage::renderToImage(const QSize& size) const {
    // The new image's pixels are uninitialised; render() has to cover them all.
    QImage image(size.isEmpty() ? QSize(Width, Height) : size, QImage::Format_ARGB32_Premultiplied);
    render(image);
    return image;
}

void Stage::render(QImage& image) const {
    const QRect viewport = fitViewport(image.size());
    QPainter painter(&image);
    painter.setRenderHints(kRenderHints);
    // Every pixel is filled once: the bars black, the stage its colour unless an opaque
    // background covers it anyway.
    const QRegion bars = QRegion(image.rect()).subtracted(viewport);
    for (const QRect& bar : bars)
        painter.fillRect(bar, Qt::black);
    // Has to run before the scene is rendered, as it settles which item is marked as the stage's
    // background.
    if (!beginFrame())
        painter.fillRect(viewport, m_color);
    painter.setClipRect(viewport);
    m_scene->render(&painter, QRectF(viewport), QRectF(0, 0, Width, Height), Qt::IgnoreAspectRatio);
}

bool Stage::beginFrame() const {
    const DisplayObject* background = opaqueBackground();
    // The mark moves only when the background changes, and the old item loses it before the new
    // one gets it.
    if (background != m_background) {
        if (m_background)
            static_cast<DisplayItem*>(m_background->graphicsItem())->setStageBackground(false);
        if (background)
            static_cast<DisplayItem*>(background->graphicsItem())->setStageBackground(true);
        m_background = background;
    }
    return background != nullptr;
}

const DisplayObject* Stage::opaqueBackground() const {
    // The first thing the scene paints: down the first children of containers with nothing of
    // their own to draw, accumulating their transforms.
    const DisplayObject* object = this;
    QTransform toStage;
    for (;;) {
        if (!object->visible() || object->alpha() < 1 || object->filter() || object->mask() ||
            object->clipRect())
            return nullptr;
        // The child's matrix goes on the left, so it applies before those of its parents. The
        // stage's own is left out, which makes the result stage coordinates.
        if (object != this)
            toStage = object->transformationMatrix() * toStage;
        if (const auto* quad = qobject_cast<const Quad*>(object)) {
            // Up to scaling, the mapped rectangle is exactly the quad. For a turned quad mapRect()
            // gives only the bounding box, which could contain the stage while a corner stays
            // bare.
            const bool covers = quad->color().alpha() == 255 && toStage.type() <= QTransform::TxScale &&
                                toStage.mapRect(QRectF(QPointF(), quad->size())).contains(QRectF(0, 0, Width, Height));
            return covers ? quad : nullptr;
        }
        if (!object->graphicsItem()->boundingRect().isEmpty() || object->children().isEmpty())
            return nullptr; // own content of another kind, or nothing at all
        object = object->children().first();
    }
}

DisplayObject* Stage::hitTestLocal(const QPointF& local) {
    if (DisplayObject* hit = DisplayObject::hitTestLocal(local))
        return hit;
    // The stage itself is the fallback target, so a press on an empty spot still reaches its
    // listeners; a point outside the stage gets null.
    return visible() && touchable() && QRectF(0, 0, Width, Height).contains(local) ? this : nullptr;
}

void Stage::injectTouch(int id, TouchPhase phase, const QPointF& stagePoint) {
    processTouches({TouchInput{id, phase, stagePoint}});
}

void Stage::cancelTouches() {
    // No Ended is sent. Later Moved or Ended inputs for these ids are ignored until a new Began.
    m_touches.clear();
}

void Stage::processTouches(const QVector<TouchInput>& inputs) {
    // Guarded pointers, because a listener called early in the dispatch may delete a target still
    // waiting its turn.
    QVector<QPointer<DisplayObject>> targets;
    QVector<int> changed;
    bool hovering = false;
    auto addTarget = [&](DisplayObject* target) {
        if (target && !target->isDisposed() && !targets.contains(target))
            targets.append(target);
    };
    auto find = [this](int id) -> Touch* {
        for (Touch& t : m_touches)
            if (t.id == id)
                return &t;
        return nullptr;
    };

    for (const TouchInput& in : inputs) {
        Touch* touch = find(in.id);
        switch (in.phase) {
        case TouchPhase::Hover:
            if (touch) // a pressed pointer moves, it does not hover
                continue;
            m_hover.id = in.id;
            m_hover.phase = TouchPhase::Hover;
            // The first hover of a call has no movement, its previous position being its own; a
            // second one in the same call continues from the first.
            m_hover.previousGlobalPosition = hovering ? m_hover.globalPosition : in.stagePoint;
            m_hover.globalPosition = in.stagePoint;
            m_hover.target = hitTest(in.stagePoint);
            hovering = true;
            addTarget(m_hover.target);
            continue;
        case TouchPhase::Began:
            if (!touch) {
                m_touches.append(Touch{});
                touch = &m_touches.last();
            }
            touch->id = in.id;
            touch->phase = TouchPhase::Began;
            touch->globalPosition = touch->previousGlobalPosition = in.stagePoint;
            // The target is chosen here and kept until the touch ends, so a drag that leaves the
            // object still reports to it.
            touch->target = hitTest(in.stagePoint);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Ended:
            if (!touch)
                continue; // never began here
            touch->previousGlobalPosition = touch->globalPosition;
            touch->globalPosition = in.stagePoint;
            touch->phase = in.phase;
            break;
        case TouchPhase::Stationary:
            continue;
        }
        // A touch whose target was disposed stays tracked without one, and still appears in the
        // event other targets receive.
        if (touch->target && touch->target->isDisposed())
            touch->target = nullptr;
        changed.append(in.id);
        addTarget(touch->target);
    }
    if (targets.isEmpty() && changed.isEmpty())
        return;

    QVector<Touch> all;
    // The event lists all pressed pointers, not just the changed ones: with fingers 1 and 2 down
    // and only 2 moving, 1 is Stationary and 2 is Moved.
    for (Touch& t : m_touches) {
        if (!changed.contains(t.id))
            t.phase = TouchPhase::Stationary;
        all.append(t);
    }
    if (hovering)
        all.append(m_hover);
    // Ended touches go only after being copied into the event's list, so listeners see the
    // release, and before the dispatch, so m_touches is already up to date when they run.
    m_touches.removeIf([](const Touch& t) { return t.phase == TouchPhase::Ended; });

    m_touchEvent.setTouches(all);
    for (const QPointer<DisplayObject>& target : targets)
        if (target && !target->isDisposed())
            target->dispatchEvent(m_touchEvent);
}

} // namespace kf
