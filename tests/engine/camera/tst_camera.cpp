/*
 * Drives a Camera over a small display tree and checks where it puts the world container and which
 * part of the world is then in view. A target's position feeds the camera's tracking point, either
 * gradually through update() or at once through snap(); the view is centred on that point, held
 * inside an optional boundary, and written back as the container's position and scale. Unless a
 * test passes its own size, the view measures 1280 x 720 at zoom 1. Since nothing moves until
 * update() or snap() is called, each test sets the target first and then steps the camera by hand.
 */
#include "engine/camera/Camera.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kf;

namespace {
// A world container on a screen sprite, with a target inside it.
struct World {
    // Lives on the stack and owns the two sprites below once they are added, so they are deleted
    // with it. Tests declare the World before the Camera, which is therefore destroyed first.
    Sprite screen;
    Sprite* world = new Sprite;
    Sprite* target = new Sprite;
    World() {
        screen.addChild(world);
        // The target is a child of the container, so its position is in world coordinates and
        // isn't changed by scrolling or zooming.
        world->addChild(target);
    }
    void aimAt(const QPointF& p) { target->setPosition(p.x(), p.y()); }
};

// The tolerance is absolute because many expected values are 0, where a relative comparison is of
// no use.
bool near(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}
bool near(const QRectF& a, const QRectF& b) {
    // Two opposite corners fix both position and size.
    return near(a.topLeft(), b.topLeft()) && near(a.bottomRight(), b.bottomRight());
}
} // namespace

class TestCamera : public QObject {
    Q_OBJECT
private slots:
    void viewStaysInsideItsBoundary_data() {
        QTest::addColumn<QRectF>("boundary");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QRectF>("view"); // in world coordinates
        // Expected views follow one rule: the size is 1280 x 720 divided by the zoom, the corner
        // is the target minus half of that, and each axis is then clamped to the boundary. At zoom
        // 2 with target (1000, 700) the view is 640 x 360, so its corner is (1000 - 320, 700 -
        // 180) = (680, 520).
        const QRectF map(0, 0, 3000, 2000);
        QTest::newRow("centred, nothing to clamp")
            << map << 1.0 << QPointF(1500, 1000) << QRectF(860, 640, 1280, 720);
        QTest::newRow("top-left corner") << map << 1.0 << QPointF(0, 0) << QRectF(0, 0, 1280, 720);
        QTest::newRow("bottom-right corner")
            << map << 1.0 << QPointF(3000, 2000) << QRectF(1720, 1280, 1280, 720);
        QTest::newRow("outside the map") << map << 1.0 << QPointF(-500, 9000) << QRectF(0, 1280, 1280, 720);
        QTest::newRow("zoom 2, top-right") << map << 2.0 << QPointF(3000, 0) << QRectF(2360, 0, 640, 360);
        QTest::newRow("zoom 2, inside") << map << 2.0 << QPointF(1000, 700) << QRectF(680, 520, 640, 360);
        QTest::newRow("zoom 0.5, bottom-left")
            << map << 0.5 << QPointF(0, 2000) << QRectF(0, 560, 2560, 1440);
        // The view is 5120 x 2880, larger than the map on both axes, so the target no longer
        // matters. The map's centre (1500, 1000) minus half the view gives (-1060, -440).
        QTest::newRow("zoom 0.25: map smaller than the view, centred")
            << map << 0.25 << QPointF(100, 100) << QRectF(-1060, -440, 5120, 2880);
        QTest::newRow("small boundary, centred")
            << QRectF(0, 0, 800, 400) << 1.0 << QPointF(700, 300) << QRectF(-240, -160, 1280, 720);
        // Each axis is decided by itself. In x, 1000 is less than 1280, so the view is centred:
        // 500 - 640 = -140. In y, 2900 - 360 = 2540 is clamped to 3000 - 720 = 2280.
        QTest::newRow("narrow boundary: x centred, y clamped")
            << QRectF(0, 0, 1000, 3000) << 1.0 << QPointF(900, 2900) << QRectF(-140, 2280, 1280, 720);
        QTest::newRow("boundary away from the origin")
            << QRectF(100, 200, 2000, 1500) << 1.0 << QPointF(0, 0) << QRectF(100, 200, 1280, 720);
    }
    void viewStaysInsideItsBoundary() {
        QFETCH(QRectF, boundary);
        QFETCH(double, zoom);
        QFETCH(QPointF, target);
        QFETCH(QRectF, view);
        World w;
        w.aimAt(target);
        Camera camera(w.world, w.target);
        camera.setBoundary(boundary);
        camera.setZoom(zoom);
        // Goes straight to the target, so the expected view doesn't depend on a number of update
        // steps.
        camera.snap();
        QVERIFY2(near(camera.viewRect(), view), qPrintable(QString("view %1,%2 %3x%4")
                                                               .arg(camera.viewRect().x())
                                                               .arg(camera.viewRect().y())
                                                               .arg(camera.viewRect().width())
                                                               .arg(camera.viewRect().height())));
        QCOMPARE(w.world->scaleX(), zoom);
        QCOMPARE(w.world->scaleY(), zoom);
        // The container is placed accordingly: the view's corner is at the screen's origin.
        QVERIFY(near(QPointF(w.world->x(), w.world->y()), -view.topLeft() * zoom));
        // Following the target on from there keeps the view inside.
        if (boundary.width() * zoom >= 1280 && boundary.height() * zoom >= 720) {
            for (int i = 0; i < 50; ++i) {
                // Jumps the target about in a repeatable way, with x from -500 to below 3500 and y
                // from -500 to below 2500, so it often lies outside the boundary.
                w.aimAt(QPointF(std::fmod(i * 977.0, 4000) - 500, std::fmod(i * 613.0, 3000) - 500));
                camera.update();
                // The view is shrunk by a tiny margin so that rounding at a touching edge doesn't
                // count as leaving.
                QVERIFY(boundary.contains(camera.viewRect().adjusted(1e-6, 1e-6, -1e-6, -1e-6)));
            }
        }
    }

    void eachUpdateCoversOneTenthOfTheRemainingWay() {
        World w;
        Camera camera(w.world, w.target); // no boundary: nothing clamps
        // Moved only after the camera was made, so tracking starts at the origin and has the whole
        // way to go.
        w.aimAt(QPointF(1000, -500));
        double expected = 0;
        for (int i = 1; i <= 5; ++i) {
            camera.update();
            // Gives 100, 190, 271, 343.9 and 409.51. The target's y is -500, so the y value is
            // always minus half of x.
            expected += (1000 - expected) * 0.1;
            QCOMPARE(camera.trackingPoint().x(), expected);
            QCOMPARE(camera.trackingPoint().y(), -expected / 2);
            QCOMPARE(w.world->x(), 640 - expected); // the tracking point stands at the view's centre
            QCOMPARE(w.world->y(), 360 + expected / 2);
        }
        // The same result in closed form: after n updates 0.9^n of the distance is left.
        QCOMPARE(camera.trackingPoint().x(), 1000 * (1 - std::pow(0.9, 5)));
    }

    void trackingPointIsNotClampedByTheBoundary() {
        // Near an edge the view stands still while the tracking point catches up; moving back, the
        // view follows again only once the tracking point leaves the edge zone.
        World w;
        Camera camera(w.world, w.target);
        camera.setBoundary(QRectF(0, 0, 3000, 2000));
        w.aimAt(QPointF(100, 1000));
        camera.snap();
        QCOMPARE(camera.viewRect().x(), 0.0);
        QCOMPARE(camera.trackingPoint(), QPointF(100, 1000));
        w.aimAt(QPointF(1100, 1000));
        // A tenth of the way from 100 to 1100. Centred there, the view would begin at 200 - 640 =
        // -440, so it is still clamped to 0.
        camera.update(); // tracking 200: still at the edge
        QCOMPARE(camera.viewRect().x(), 0.0);
        for (int i = 0; i < 11; ++i)
            camera.update();
        // With the 11 updates above this makes 12, which puts the tracking point at about 817.6
        // and the view's left edge at about 177.6.
        const double tracking = 1100 - 1000 * std::pow(0.9, 12); // past 640: the view moves
        QVERIFY(tracking > 640);
        QCOMPARE(camera.trackingPoint().x(), tracking);
        QCOMPARE(camera.viewRect().x(), tracking - 640);
    }

    void startsOnItsTargetAndSnaps() {
        World w;
        w.aimAt(QPointF(2000, 1500));
        Camera camera(w.world, w.target);
        QCOMPARE(camera.trackingPoint(), QPointF(2000, 1500)); // no sweep from the origin
        w.aimAt(QPointF(300, 200));
        camera.snap();
        QCOMPARE(camera.trackingPoint(), QPointF(300, 200));
        // At zoom 1 the container is offset by half the view minus the target: 640 - 300 and 360 -
        // 200.
        QCOMPARE(QPointF(w.world->x(), w.world->y()), QPointF(340, 160));
    }

    void newTargetIsGlidedTo() {
        World w;
        auto* other = new Sprite;
        other->setPosition(1000, 0);
        w.world->addChild(other);
        Camera camera(w.world, w.target);
        // Changing the target leaves the tracking point where it is. The next update moves it by a
        // tenth of the 1000 px to the new target.
        camera.setFocusTarget(other);
        QCOMPARE(camera.focusTarget(), other);
        camera.update();
        QCOMPARE(camera.trackingPoint(), QPointF(100, 0));
    }

    void stoppedCameraHoldsStill() {
        World w;
        // The third argument creates the camera stopped.
        Camera camera(w.world, w.target, false);
        w.aimAt(QPointF(500, 0));
        camera.update();
        QCOMPARE(camera.trackingPoint(), QPointF(0, 0));
        // A stopped camera doesn't place the container at all. Centring the view on the origin
        // would have put it at x 640.
        QCOMPARE(w.world->x(), 0.0);
        camera.start();
        camera.update();
        QCOMPARE(camera.trackingPoint(), QPointF(50, 0));
        camera.stop();
        camera.update();
        QCOMPARE(camera.trackingPoint(), QPointF(50, 0));
    }

    void boundaryObjectIsReadInTheContainersSpace() {
        World w;
        auto* bounds = new Quad(2000, 1000);
        // The object only marks an area, so it is made invisible to the eye; its bounds still
        // count.
        bounds->setAlpha(0);
        bounds->setPosition(50, 0);
        w.world->addChildAt(bounds, 0);
        w.aimAt(QPointF(5000, 5000));
        Camera camera(w.world, w.target);
        camera.setBoundary(bounds);
        camera.setZoom(0.8);
        camera.snap();
        // Measured on the screen instead, the area would be only 1600 x 800 at this zoom.
        QCOMPARE(camera.boundary(), QRectF(50, 0, 2000, 1000)); // not scaled by the zoom
        // The target lies far beyond the area, so the view's far corner stops at 50 + 2000 and
        // 1000.
        QVERIFY(near(camera.viewRect().bottomRight(), QPointF(2050, 1000)));
    }

    void layersMoveWithTheWorld() {
        World w;
        auto* inner = new Sprite; // inside the container: moved by it already
        inner->setPosition(10, 20);
        w.world->addChild(inner);
        auto* sibling = new Sprite; // a second world layer beside the container
        w.screen.addChild(sibling);
        auto* halfSpeed = new Sprite;
        w.world->addChild(halfSpeed);
        auto* onScreen = new Sprite;
        onScreen->setPosition(100, 100);
        w.world->addChild(onScreen);

        w.aimAt(QPointF(1640, 1360)); // the view's corner at (1000, 1000) of the world
        Camera camera(w.world, w.target);
        camera.setZoom(2);
        // Four cases: a layer already carried by the container, one outside it that has to copy
        // its position and scale, and two inside it with a ratio that holds them back against the
        // world's movement.
        camera.addLayer("map", inner);
        camera.addLayer("buttons", sibling);
        camera.addLayer("far", halfSpeed, 0.5);
        camera.addLayer("fixed", onScreen, 1);
        QCOMPARE(camera.layer("far"), halfSpeed);
        QCOMPARE(camera.parallax("far"), 0.5);
        camera.snap();

        const QRectF view = camera.viewRect();
        QCOMPARE(QPointF(inner->x(), inner->y()), QPointF(10, 20));
        QCOMPARE(QPointF(sibling->x(), sibling->y()), QPointF(w.world->x(), w.world->y()));
        QCOMPARE(sibling->scaleX(), 2.0);
        // At zoom 2 the view is 640 x 360 and its corner is (1320, 1180), so this layer is moved
        // to (660, 590). It follows the view half of the way and so seems to scroll at half speed.
        QCOMPARE(QPointF(halfSpeed->x(), halfSpeed->y()), view.topLeft() * 0.5);
        // Ratio 1: fixed on the screen.
        const QPointF screenPos = onScreen->localToGlobal(QPointF());
        w.aimAt(QPointF(3000, 500));
        camera.snap();
        QVERIFY(near(onScreen->localToGlobal(QPointF()), screenPos));
    }

    void givenViewportSize() {
        World w;
        w.aimAt(QPointF(400, 300));
        Camera camera(w.world, w.target, true, QSizeF(800, 600));
        camera.setBoundary(QRectF(0, 0, 1000, 1000));
        camera.snap();
        // Half of 800 x 600 around (400, 300) just reaches the boundary's corner. With the default
        // width of 1280 the view would be wider than the boundary and centred on it instead.
        QCOMPARE(camera.viewRect(), QRectF(0, 0, 800, 600));
    }

    void badZoomIsIgnored() {
        World w;
        Camera camera(w.world, w.target);
        camera.setZoom(1.5);
        for (double bad :
             {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            // The zoom divides the view's size, so zero or NaN would spoil the view. A rejected
            // value leaves the earlier 1.5 in force.
            camera.setZoom(bad);
            QCOMPARE(camera.zoom(), 1.5);
        }
    }

    void disposedObjectsAreDropped() {
        World w;
        auto* layer = new Sprite;
        w.screen.addChild(layer);
        Camera camera(w.world, w.target);
        camera.addLayer("extra", layer);
        w.aimAt(QPointF(100, 0));
        camera.update();
        const QPointF tracking = camera.trackingPoint();
        // dispose() ends an object at once but leaves its deletion to the event loop, which
        // doesn't run here. The camera therefore has to let go on disposal and can't wait for the
        // destructor.
        w.target->dispose();
        layer->dispose();
        camera.update();
        // Without a target the tracking point stays where it was instead of falling back to the
        // origin.
        QCOMPARE(camera.trackingPoint(), tracking);
        QCOMPARE(camera.focusTarget(), nullptr);
        QCOMPARE(camera.layer("extra"), nullptr);
        w.world->dispose();
        // With the container gone both calls must still be harmless, as a game loop may go on
        // calling them.
        camera.update();
        camera.snap();
        QCOMPARE(camera.container(), nullptr);
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
