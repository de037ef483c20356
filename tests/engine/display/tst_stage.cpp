/*
 * Checks how the 1280 x 720 stage is fitted into a window of another shape, drawn there between
 * black bars, and reached again by mouse input. The static helpers of Stage and StageView are fed
 * from tables: a slot whose name ends in _data supplies rows, and Qt Test runs the slot of the
 * same name once per row. The remaining slots build a Stage, put quads on it and read pixels back,
 * either from renderToImage, which is used here without a window, or from a StageView. Tests that
 * show a view wait for its exposure before they grab pixels or send mouse events.
 */
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/display/TouchEvent.h"

#include <QTest>

using namespace kf;

class TestStage : public QObject {
    Q_OBJECT
private slots:
    // The expected rectangle takes the smaller of the two scales and centres the result. For 1024
    // x 768 the scales are 1024 / 1280 = 0.8 and 768 / 720 = 1.07, so the height is 720 * 0.8 =
    // 576 and the bar above is (768 - 576) / 2 = 96. Odd leftovers round down: portrait leaves
    // 1280 - 405 = 875, and half of that becomes 437.
    void fitViewport_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("viewport");
        QTest::newRow("16:9 exact") << QSize(1280, 720) << QRect(0, 0, 1280, 720);
        QTest::newRow("16:9 larger") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
        QTest::newRow("4:3 bars above and below") << QSize(1024, 768) << QRect(0, 96, 1024, 576);
        QTest::newRow("21:9 bars left and right") << QSize(2520, 1080) << QRect(300, 0, 1920, 1080);
        QTest::newRow("portrait") << QSize(720, 1280) << QRect(0, 437, 720, 405);
        QTest::newRow("odd size") << QSize(1001, 1001) << QRect(0, 219, 1001, 563);
        // A window without area has no usable scale, so a null rectangle is expected.
        QTest::newRow("empty") << QSize(0, 500) << QRect();
    }
    void fitViewport() {
        QFETCH(QSize, window);
        QFETCH(QRect, viewport);
        QCOMPARE(Stage::fitViewport(window), viewport);
    }

    void renderToImageSizesAndBars() {
        Stage stage;
        stage.setColor(Qt::white);
        auto* q = new Quad(100, 100, Qt::red);
        stage.addChild(q);
        const QImage frame = stage.renderToImage();
        QCOMPARE(frame.size(), QSize(1280, 720));
        QCOMPARE(frame.pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(frame.pixelColor(640, 360), QColor(Qt::white));

        // The scale is 640 / 1280 = 0.5, so the picture is 360 high and starts at y = (640 - 360)
        // / 2 = 140. Pixel (20, 180) is therefore stage point (40, 80), inside the 100 x 100 quad,
        // and (320, 320) is the stage's centre.
        const QImage square = stage.renderToImage(QSize(640, 640));
        QCOMPARE(square.size(), QSize(640, 640));
        QCOMPARE(square.pixelColor(320, 10), QColor(Qt::black));    // bar above
        QCOMPARE(square.pixelColor(320, 630), QColor(Qt::black));   // bar below
        QCOMPARE(square.pixelColor(20, 160 + 20), QColor(Qt::red)); // the quad, at half size
        QCOMPARE(square.pixelColor(320, 320), QColor(Qt::white));
    }

    void viewUsesRasterWhenOffscreen() {
        Stage stage;
        // The view holds a pointer to the stage. Declared after it, the view is destroyed first
        // and never outlives what it shows.
        StageView view(&stage);
        QVERIFY(!view.usesOpenGL());
        // These expectations hold where no OpenGL context can be made, as on Qt's offscreen
        // platform; on a desktop with working OpenGL they would fail.
        QVERIFY(!StageView::openGLAvailable());
        QCOMPARE(StageView::openGLRenderer(), QString());
        // Asked for OpenGL where no context can be made: still the raster viewport.
        StageView forced(&stage, nullptr, StageView::Viewport::OpenGL);
        QVERIFY(!forced.usesOpenGL());
    }

    void softwareRenderers_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Mesa DRI swrast" << true;
        QTest::newRow("software rasterizer") << "Software Rasterizer" << true;
        QTest::newRow("SwiftShader") << "Google SwiftShader" << true;
        QTest::newRow("Basic Render Driver") << "Microsoft Basic Render Driver" << true;
        QTest::newRow("GDI Generic") << "GDI Generic" << true;
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        // This hardware driver names LLVM in its string just as llvmpipe does, so a match on
        // "LLVM" alone would wrongly send it to the raster viewport.
        QTest::newRow("Radeon, built with LLVM") << "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)" << false;
        QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1080/PCIe/SSE2" << false;
        QTest::newRow("Adreno") << "Adreno (TM) 640" << false;
        QTest::newRow("Mali") << "Mali-G78" << false;
        QTest::newRow("virgl (the host's GPU)") << "virgl" << false;
    }
    void softwareRenderers() {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(StageView::isSoftwareRenderer(renderer), software);
    }

    void viewportChoice_data() {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("openGL");
        // The enum travels through the table as int, a type QTest columns handle without a
        // metatype declaration, and is cast back in the test.
        const int automatic = int(StageView::Viewport::Automatic), gl = int(StageView::Viewport::OpenGL),
                  raster = int(StageView::Viewport::Raster);
        QTest::newRow("hardware") << automatic << "Adreno (TM) 640" << true;
        QTest::newRow("software") << automatic << "llvmpipe (LLVM 15.0.6, 256 bits)" << false;
        QTest::newRow("no context") << automatic << "" << false;
        // An explicit request overrides the software check: the renderer string that makes
        // Automatic choose raster is accepted here.
        QTest::newRow("forced OpenGL on software") << gl << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("forced OpenGL, no context") << gl << "" << false;
        QTest::newRow("forced raster on hardware") << raster << "Adreno (TM) 640" << false;
    }
    void viewportChoice() {
        QFETCH(int, wanted);
        QFETCH(QString, renderer);
        QFETCH(bool, openGL);
        QCOMPARE(StageView::chooseOpenGL(StageView::Viewport(wanted), renderer), openGL);
    }

    void viewportSetting_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("viewport");
        // A null array stands for a variable that is not set. The other rows show that case and
        // surrounding spaces do not matter and that an unknown word falls back to Automatic.
        QTest::newRow("unset") << QByteArray() << int(StageView::Viewport::Automatic);
        QTest::newRow("opengl") << QByteArray("opengl") << int(StageView::Viewport::OpenGL);
        QTest::newRow("Raster, spaced") << QByteArray(" Raster ") << int(StageView::Viewport::Raster);
        QTest::newRow("other") << QByteArray("vulkan") << int(StageView::Viewport::Automatic);
    }
    void viewportSetting() {
        QFETCH(QByteArray, value);
        QFETCH(int, viewport);
        // The variable belongs to the whole process, so its value is kept to be put back. A null
        // result means it was unset, which differs from set but empty.
        const QByteArray before = qgetenv("KF_VIEWPORT");
        if (value.isNull())
            qunsetenv("KF_VIEWPORT");
        else
            qputenv("KF_VIEWPORT", value);
        const StageView::Viewport got = StageView::viewportSetting();
        // Restored before the comparison, because QCOMPARE returns from the slot when it fails and
        // would leave the changed setting to later tests.
        if (before.isNull())
            qunsetenv("KF_VIEWPORT");
        else
            qputenv("KF_VIEWPORT", before);
        QCOMPARE(int(got), viewport);
    }

    // The window is filled once: black bars, the stage's colour where nothing of its own covers
    // it, and under an opaque background of the stage's own nothing at all.
    void viewFillsEachPixelOnce() {
        Stage stage;
        stage.setColor(Qt::red);
        StageView view(&stage);
        // With this on, Qt would paint the widget's background before the view paints, filling the
        // pixels twice.
        QVERIFY(!view.viewport()->autoFillBackground());
        // At 800 x 800 the scale is 0.625 and the stage takes 800 x 450 from y = 175 to 625, so y
        // = 20 and y = 780 lie in the bars and y = 400 on the stage.
        view.resize(800, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(400, 20), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(400, 400), QColor(Qt::red));
        stage.addChild(new Quad(Stage::Width, Stage::Height, Qt::white));
        // grab() renders the widget again, so the new quad shows without waiting for a repaint.
        shot = view.viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(400, 20), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(400, 400), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(400, 780), QColor(Qt::black));
    }

    void viewMapsWindowPixelsToStagePoints_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<QPointF>("stagePoint");
        QTest::newRow("same size") << QSize(1280, 720) << QPointF(100, 50) << QPointF(100, 50);
        QTest::newRow("half size") << QSize(640, 360) << QPointF(320, 180) << QPointF(640, 360);
        QTest::newRow("4:3, top-left of the stage") << QSize(1024, 768) << QPointF(0, 96) << QPointF(0, 0);
        // The bar's offset comes off first, then the scale: (1260 - 300) / 1.5 = 640 and 540 / 1.5
        // = 360.
        QTest::newRow("21:9, centre") << QSize(2520, 1080) << QPointF(1260, 540) << QPointF(640, 360);
    }
    void viewMapsWindowPixelsToStagePoints() {
        QFETCH(QSize, window);
        QFETCH(QPointF, pixel);
        QFETCH(QPointF, stagePoint);
        Stage stage;
        StageView view(&stage);
        view.resize(window);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A frame or a scroll bar would make the viewport smaller than the window, and the
        // expected points, worked out from the window size, would no longer apply.
        QCOMPARE(view.viewport()->size(), window);
        const QPointF got = view.toStage(pixel);
        QVERIFY2(qAbs(got.x() - stagePoint.x()) < 1.0 && qAbs(got.y() - stagePoint.y()) < 1.0,
                 qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
    }

    void viewDrawsBarsAndTurnsClicksIntoTouches() {
        Stage stage;
        auto* q = new Quad(200, 200, Qt::blue);
        // Puts the quad's centre at the stage's centre, (640, 360). At scale 0.625 that is window
        // pixel (640 * 0.625, 175 + 360 * 0.625) = (400, 400), where the press goes.
        q->setPosition(540, 260);
        stage.addChild(q);
        QStringList phases;
        q->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
            const auto t = static_cast<TouchEvent&>(e).getTouch(q);
            phases.append(t ? QString::number(int(t->phase)) : "none");
        });
        StageView view(&stage);
        view.resize(800, 800); // bars above and below: stage 800 x 450 from y 175
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(400, 20), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(400, 780), QColor(Qt::black));
        // The stage was given no colour here, so this also fixes white as its default.
        QCOMPARE(shot.pixelColor(20, 400), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(400, 400), QColor(Qt::blue));

        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
        QTest::mouseMove(view.viewport(), QPoint(405, 405));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(405, 405));
        // Just the ends of the list are checked, so the number of moves in between is left open.
        // The quad must not hear a hover before the press, since that would come first.
        QCOMPARE(phases.first(), QString::number(int(TouchPhase::Began)));
        QCOMPARE(phases.last(), QString::number(int(TouchPhase::Ended)));
        QCOMPARE(stage.numActiveTouches(), 0);
    }
};

// QTEST_MAIN supplies main() and the application object that widgets need before they are created.
// The moc include follows because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStage)
#include "tst_stage.moc"
