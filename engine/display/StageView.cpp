/*
 * Shows a stage in a widget and feeds the window's input back to it. The constructor sets up the
 * view, picks a GL or raster viewport and calls refit(), whose scale and centring serve both
 * painting and input: toStage() inverts the same transform. A frame is painted as drawBackground,
 * the scene's items, then drawForeground. Mouse and touch events are mapped to stage points and
 * handed to the stage, which finds the targets itself.
 */
#include "engine/display/RenderHints.h"
#include "engine/display/StageView.h"

#include "engine/display/Stage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTouchEvent>

namespace kf {

// The stage must not be null, since its scene is read in the initializer list. It is kept as a
// plain pointer and not owned, so it has to outlive the view's painting and input.
StageView::StageView(Stage* stage, QWidget* parent, Viewport viewport)
    : QGraphicsView(stage->scene(), parent), m_stage(stage) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    // refit() sets scale and centre itself; an anchor would let the view shift the scene on its
    // own when the transform or the size changes.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    setRenderHints(kRenderHints);
    // Fixed, because a view without its own scene rect follows the scene's growing item bounds,
    // and an object outside the stage would then move the centring. The two draw methods also take
    // this rectangle as the stage's edges.
    setSceneRect(0, 0, Stage::Width, Stage::Height);
    const Viewport wanted = viewport == Viewport::Automatic ? viewportSetting() : viewport;
    // Forced raster skips the GL probe altogether; the empty name then makes chooseOpenGL() answer
    // false.
    const QString renderer = wanted == Viewport::Raster ? QString() : openGLRenderer();
    if (chooseOpenGL(wanted, renderer)) {
        // Has to come before the attributes below: setViewport() deletes the old viewport widget,
        // and anything set on that one would be lost. The view owns the new widget.
        setViewport(new QOpenGLWidget);
        m_gl = true;
    }
    if (!renderer.isEmpty())
        qInfo().noquote() << "[StageView]" << (m_gl ? "OpenGL" : "raster") << "viewport; GL renderer:" << renderer;
    // drawBackground and drawForeground paint every pixel: no fill of the window before them.
    this->viewport()->setAutoFillBackground(false);
    this->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this attribute Qt sends no touch events to the viewport, and viewportEvent() would
    // see none.
    this->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    // Without tracking, moves arrive only while a button is held, so there would be no Hover.
    this->viewport()->setMouseTracking(true);
    refit();
}

bool StageView::openGLAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false; // a GL viewport does not start there
    QOpenGLContext context;
    return context.create();
}

// Asks a throwaway context for its name. glGetString needs a current context and that needs a
// surface, hence the offscreen one. Each step that fails gives an empty string, which
// chooseOpenGL() takes as "no GL".
QString StageView::openGLRenderer() {
    if (!openGLAvailable())
        return {};
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    // May be null; the text is copied into a QString while the context is still current.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

// Matches any listed name as a substring, ignoring case, so "Software Rasterizer" is caught by
// "software".
bool StageView::isSoftwareRenderer(const QString& renderer) {
    static const char* const software[] = {"llvmpipe",    "softpipe",           "swrast",      "software",
                                           "swiftshader", "basic render driver", "gdi generic"};
    for (const char* name : software)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

StageView::Viewport StageView::viewportSetting() {
    const QString value = qEnvironmentVariable("KF_VIEWPORT").trimmed().toLower();
    if (value == QLatin1String("opengl"))
        return Viewport::OpenGL;
    if (value == QLatin1String("raster"))
        return Viewport::Raster;
    return Viewport::Automatic;
}

// With "llvmpipe" as renderer, Automatic gives false but OpenGL gives true: forcing overrides the
// software test, though not an empty renderer.
bool StageView::chooseOpenGL(Viewport wanted, const QString& renderer) {
    if (wanted == Viewport::Raster || renderer.isEmpty())
        return false;
    return wanted == Viewport::OpenGL || !isSoftwareRenderer(renderer);
}

// Points over the bars map outside the stage: in a 640 x 720 window the scale is 0.5 with a bar of
// 180 above, so (0, 0) becomes (0, -360).
QPointF StageView::toStage(const QPointF& viewportPoint) const {
    return viewportTransform().inverted().map(viewportPoint);
}

void StageView::refit() {
    const QRect fitted = Stage::fitViewport(viewport()->size());
    // A 1920 x 1200 window fits 1920 x 1080, so the scale is 1.5. An empty window gets 1.0, since
    // a scale of zero could not be inverted by toStage().
    const double scale = fitted.isEmpty() ? 1.0 : double(fitted.width()) / Stage::Width;
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(Stage::Width / 2.0, Stage::Height / 2.0);
}

void StageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    refit();
}

// Runs before the items are drawn, as beginFrame() requires: besides answering, it tells the
// background which pixels to leave out.
void StageView::drawBackground(QPainter* painter, const QRectF& rect) {
    // The bars are drawForeground's; here only the stage, and only where nothing opaque of its
    // own will cover it.
    if (!m_stage->beginFrame())
        painter->fillRect(rect.intersected(sceneRect()), m_stage->color());
}

void StageView::drawForeground(QPainter* painter, const QRectF& rect) {
    // Bars over anything drawn outside the stage (and over the window where nothing was).
    const QRectF stage = sceneRect();
    // The side bars take the full height, the top and bottom ones just the stage's width, so no
    // corner is painted twice. In stage points, a 1920 x 1200 window spans y from -40 to 760,
    // which gives two bars 40 high.
    const QRectF parts[] = {
        QRectF(QPointF(rect.left(), rect.top()), QPointF(stage.left(), rect.bottom())),
        QRectF(QPointF(stage.right(), rect.top()), QPointF(rect.right(), rect.bottom())),
        QRectF(QPointF(stage.left(), rect.top()), QPointF(stage.right(), stage.top())),
        QRectF(QPointF(stage.left(), stage.bottom()), QPointF(stage.right(), rect.bottom())),
    };
    // A part has zero or negative size where the exposed area does not reach past that edge.
    for (const QRectF& part : parts)
        if (part.width() > 0 && part.height() > 0)
            painter->fillRect(part, Qt::black);
}

namespace {
// Qt can synthesize mouse events from touches. Those fingers already arrive through
// viewportEvent(), and without this test one finger would count twice, as touch 0 and under its
// own id.
bool fromTouchScreen(const QMouseEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}
} // namespace

void StageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !fromTouchScreen(event))
        m_stage->injectTouch(0, TouchPhase::Began, toStage(event->position()));
    event->accept();
}

void StageView::mouseMoveEvent(QMouseEvent* event) {
    if (!fromTouchScreen(event)) {
        // A move event has no button() of its own, so the held buttons decide between a drag and a
        // hover.
        const TouchPhase phase = (event->buttons() & Qt::LeftButton) ? TouchPhase::Moved : TouchPhase::Hover;
        m_stage->injectTouch(0, phase, toStage(event->position()));
    }
    event->accept();
}

void StageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !fromTouchScreen(event))
        m_stage->injectTouch(0, TouchPhase::Ended, toStage(event->position()));
    event->accept();
}

void StageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void StageView::wheelEvent(QWheelEvent* event) {
    event->accept(); // the stage never scrolls
}

// Touch events go to the viewport widget, so they are caught here; the rest, painting and mouse
// included, must reach the base class.
bool StageView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // All points of one event go to the stage in a single call, so fingers that change
        // together are processed together.
        QVector<Stage::TouchInput> inputs;
        for (const QEventPoint& point : touch->points()) {
            TouchPhase phase = TouchPhase::Stationary;
            switch (point.state()) {
            case QEventPoint::Pressed:
                phase = TouchPhase::Began;
                break;
            case QEventPoint::Updated:
                phase = TouchPhase::Moved;
                break;
            case QEventPoint::Released:
                phase = TouchPhase::Ended;
                break;
            default:
                break;
            }
            // Ids above 0: the mouse is touch 0.
            inputs.append({point.id() + 1, phase, toStage(point.position())});
        }
        m_stage->processTouches(inputs);
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        // Drops the mouse's touch 0 as well if it is down, and no target receives an Ended.
        m_stage->cancelTouches();
        event->accept();
        return true;
    default:
        return QGraphicsView::viewportEvent(event);
    }
}

} // namespace kf
