#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/StageView.h"
#include "engine/display/TouchEvent.h"

#include <QTest>

using namespace kf;

class TestStage : public QObject {
    Q_OBJECT
private slots:
    void fitViewport_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("viewport");
        QTest::newRow("16:9 exact") << QSize(1280, 720) << QRect(0, 0, 1280, 720);
        QTest::newRow("16:9 larger") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
        QTest::newRow("4:3 bars above and below") << QSize(1024, 768) << QRect(0, 96, 1024, 576);
        QTest::newRow("21:9 bars left and right") << QSize(2520, 1080) << QRect(300, 0, 1920, 1080);
        QTest::newRow("portrait") << QSize(720, 1280) << QRect(0, 437, 720, 405);
        QTest::newRow("odd size") << QSize(1001, 1001) << QRect(0, 219, 1001, 563);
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

        const QImage square = stage.renderToImage(QSize(640, 640));
        QCOMPARE(square.size(), QSize(640, 640));
        QCOMPARE(square.pixelColor(320, 10), QColor(Qt::black));    // bar above
        QCOMPARE(square.pixelColor(320, 630), QColor(Qt::black));   // bar below
        QCOMPARE(square.pixelColor(20, 160 + 20), QColor(Qt::red)); // the quad, at half size
        QCOMPARE(square.pixelColor(320, 320), QColor(Qt::white));
    }

    void viewUsesRasterWhenOffscreen() {
        Stage stage;
        StageView view(&stage);
        QVERIFY(!view.usesOpenGL());
        QVERIFY(!StageView::openGLAvailable());
    }

    void viewMapsWindowPixelsToStagePoints_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<QPointF>("stagePoint");
        QTest::newRow("same size") << QSize(1280, 720) << QPointF(100, 50) << QPointF(100, 50);
        QTest::newRow("half size") << QSize(640, 360) << QPointF(320, 180) << QPointF(640, 360);
        QTest::newRow("4:3, top-left of the stage") << QSize(1024, 768) << QPointF(0, 96) << QPointF(0, 0);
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
        QCOMPARE(view.viewport()->size(), window);
        const QPointF got = view.toStage(pixel);
        QVERIFY2(qAbs(got.x() - stagePoint.x()) < 1.0 && qAbs(got.y() - stagePoint.y()) < 1.0,
                 qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
    }

    void viewDrawsBarsAndTurnsClicksIntoTouches() {
        Stage stage;
        auto* q = new Quad(200, 200, Qt::blue);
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
        QCOMPARE(shot.pixelColor(20, 400), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(400, 400), QColor(Qt::blue));

        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(400, 400));
        QTest::mouseMove(view.viewport(), QPoint(405, 405));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(405, 405));
        QCOMPARE(phases.first(), QString::number(int(TouchPhase::Began)));
        QCOMPARE(phases.last(), QString::number(int(TouchPhase::Ended)));
        QCOMPARE(stage.numActiveTouches(), 0);
    }
};

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
