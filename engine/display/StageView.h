#pragma once

#include <QGraphicsView>

namespace kf {

class Stage;

// The window onto a stage: shows the 1280 x 720 stage fitted into the widget with the aspect
// ratio kept, centred, black bars on the free side; refits on resize. Draws through an OpenGL
// viewport when a GL context can be created on a real (not offscreen) platform, through the
// raster viewport otherwise. The mouse is touch 0; real touch screens give multi-touch. Window
// pixels are mapped to stage points.
class StageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit StageView(Stage* stage, QWidget* parent = nullptr);

    Stage* stage() const { return m_stage; }
    bool usesOpenGL() const { return m_gl; }
    // Window (viewport) pixels to stage points.
    QPointF toStage(const QPointF& viewportPoint) const;

    // Whether an OpenGL viewport can be used here.
    static bool openGLAvailable();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void refit();

    Stage* m_stage;
    bool m_gl = false;
};

} // namespace kf
