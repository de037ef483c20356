#include "engine/display/RenderHints.h"
#include "engine/display/StageView.h"

#include "engine/display/Stage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTouchEvent>

namespace kf {

StageView::StageView(Stage* stage, QWidget* parent) : QGraphicsView(stage->scene(), parent), m_stage(stage) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    setRenderHints(kRenderHints);
    setSceneRect(0, 0, Stage::Width, Stage::Height);
    if (openGLAvailable()) {
        setViewport(new QOpenGLWidget);
        m_gl = true;
    }
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setMouseTracking(true);
    refit();
}

bool StageView::openGLAvailable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false; // a GL viewport does not start there
    QOpenGLContext context;
    return context.create();
}

QPointF StageView::toStage(const QPointF& viewportPoint) const {
    return viewportTransform().inverted().map(viewportPoint);
}

void StageView::refit() {
    const QRect fitted = Stage::fitViewport(viewport()->size());
    const double scale = fitted.isEmpty() ? 1.0 : double(fitted.width()) / Stage::Width;
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(Stage::Width / 2.0, Stage::Height / 2.0);
}

void StageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    refit();
}

void StageView::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, Qt::black);
    painter->fillRect(rect.intersected(sceneRect()), m_stage->color());
}

void StageView::drawForeground(QPainter* painter, const QRectF& rect) {
    // Bars over anything drawn outside the stage.
    const QRectF stage = sceneRect();
    const QRectF parts[] = {
        QRectF(QPointF(rect.left(), rect.top()), QPointF(stage.left(), rect.bottom())),
        QRectF(QPointF(stage.right(), rect.top()), QPointF(rect.right(), rect.bottom())),
        QRectF(QPointF(stage.left(), rect.top()), QPointF(stage.right(), stage.top())),
        QRectF(QPointF(stage.left(), stage.bottom()), QPointF(stage.right(), rect.bottom())),
    };
    for (const QRectF& part : parts)
        if (part.width() > 0 && part.height() > 0)
            painter->fillRect(part, Qt::black);
}

namespace {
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

bool StageView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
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
        m_stage->cancelTouches();
        event->accept();
        return true;
    default:
        return QGraphicsView::viewportEvent(event);
    }
}

} // namespace kf
