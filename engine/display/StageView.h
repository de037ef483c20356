#pragma once

#include <QGraphicsView>

namespace kf {

class Stage;

// The window onto a stage: shows the 1280 x 720 stage fitted into the widget with the aspect
// ratio kept, centred, black bars on the free side; refits on resize. Each frame fills every
// window pixel once: the bars black, the stage its colour unless an opaque background of its own
// covers it (Stage::hasOpaqueBackground), the window's own background never.
//
// The viewport: OpenGL when a GL context can be made on a real (not offscreen) platform and its
// renderer is a hardware one; the raster viewport when the GL renderer is a software one (a desktop
// without a GPU, a virtual display: drawing through it costs several cores), or when there is no
// context. The setting KF_VIEWPORT (environment) forces "opengl" (still raster when no context can
// be made) or "raster"; any other value leaves the choice automatic.
//
// The mouse is touch 0; real touch screens give multi-touch. Window pixels are mapped to stage
// points.
class StageView : public QGraphicsView {
    Q_OBJECT
public:
    enum class Viewport { Automatic, OpenGL, Raster };

    // `viewport` Automatic follows the setting KF_VIEWPORT.
    explicit StageView(Stage* stage, QWidget* parent = nullptr, Viewport viewport = Viewport::Automatic);

    Stage* stage() const { return m_stage; }
    bool usesOpenGL() const { return m_gl; }
    // Window (viewport) pixels to stage points.
    QPointF toStage(const QPointF& viewportPoint) const;

    // Whether an OpenGL context can be made here (never under the offscreen platform, where a GL
    // viewport does not start).
    static bool openGLAvailable();
    // The renderer string of a GL context made here, "" when none can be made.
    static QString openGLRenderer();
    // Whether a GL renderer string names a software rasteriser (llvmpipe, softpipe, swrast,
    // SwiftShader, a "Software Rasterizer", the Basic Render Driver, GDI Generic, ...).
    static bool isSoftwareRenderer(const QString& renderer);
    // The setting KF_VIEWPORT: Automatic unless it says "opengl" or "raster".
    static Viewport viewportSetting();
    // The choice itself: `renderer` is the GL renderer string, "" when no context can be made.
    static bool chooseOpenGL(Viewport wanted, const QString& renderer);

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
