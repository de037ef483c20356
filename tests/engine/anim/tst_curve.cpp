/*
 * Checks the smooth path a mover drives along, from its geometry up to the animation that uses it.
 * CurvePath is probed on its own first: it has to meet the given points, point its heading along
 * the motion, keep an even speed and cope with empty or repeated points. The last case hands one
 * path to a Juggler's curve tween and compares the target's position and rotation with what the
 * path itself reports. Fractions run from 0 to 1 by length, not by point number, and headings are
 * in radians.
 */
#include "engine/anim/CurvePath.h"
#include "engine/anim/CurveTween.h"
#include "engine/anim/Juggler.h"

#include "TestTarget.h"

#include <QLineF>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace kf;

// Qt Test finds the cases through the private slots; a slot ending in _data fills the table for
// the one of the same name, which then runs once per row.
class TestCurve : public QObject {
    Q_OBJECT
private slots:
    void passesThroughItsPoints_data();
    void passesThroughItsPoints();
    void headingFollowsTheMotion_data();
    void headingFollowsTheMotion();
    void evenSpeedAlongTheLength();
    void degeneratePaths();
    void tweenDrivesATarget();
};

namespace {
using Points = QList<QPointF>;

// The smallest angle between two headings, from 0 to pi, so that values either side of the wrap
// count as close. For 3 and -3 the difference is 6, folded to 6 - 6.283 = -0.283, and the result
// is 0.283.
double angleBetween(double a, double b) {
    // fmod keeps the sign of the difference, so both folds below are needed.
    double d = std::fmod(a - b, 2 * std::numbers::pi);
    if (d > std::numbers::pi)
        d -= 2 * std::numbers::pi;
    if (d < -std::numbers::pi)
        d += 2 * std::numbers::pi;
    return std::abs(d);
}
} // namespace

void TestCurve::passesThroughItsPoints_data() {
    QTest::addColumn<Points>("points");
    QTest::newRow("two points") << Points{{0, 0}, {100, 50}};
    QTest::newRow("a turn") << Points{{0, 0}, {100, 0}, {100, 100}};
    // Uneven spacing with a short last hop, as a drive into a parking spot has.
    QTest::newRow("uneven winding road")
        << Points{{684.85, 1262.95}, {957.7, 1205.35}, {1073.45, 1071.65}, {917.85, 913.95},
                  {532.55, 846.35},  {139.1, 826.35},  {452.85, 343.3},    {452.85, 313.2}};
    QTest::newRow("back and forth") << Points{{0, 0}, {200, 0}, {0, 10}, {200, 20}};
}

void TestCurve::passesThroughItsPoints() {
    QFETCH(Points, points);
    const CurvePath path(points);
    QCOMPARE(path.points().size(), points.size());
    QCOMPARE(path.pointAt(0), points.first());
    QCOMPARE(path.pointAt(1), points.last());
    for (int i = 0; i < points.size(); ++i) {
        // Points are not evenly spread over 0 to 1, so the fraction has to be asked for rather
        // than computed as i / (n - 1).
        const QPointF p = path.pointAt(path.fractionAtPoint(i));
        QVERIFY2(QLineF(p, points[i]).length() < 1e-6, qPrintable(QString("point %1").arg(i)));
    }
    // The fractions of the points rise along the path.
    for (int i = 1; i < points.size(); ++i)
        QVERIFY(path.fractionAtPoint(i) > path.fractionAtPoint(i - 1));
    // Never much longer than the polyline through the points (no loops).
    double polyline = 0;
    for (int i = 1; i < points.size(); ++i)
        polyline += QLineF(points[i - 1], points[i]).length();
    // Chords are the shortest way through the points, so a smaller length would mean a measuring
    // error; the 1e-6 only absorbs rounding.
    QVERIFY(path.length() >= polyline - 1e-6);
    QVERIFY(path.length() < polyline * 1.25);
}

void TestCurve::headingFollowsTheMotion_data() {
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("startHeading");
    QTest::addColumn<double>("endHeading");
    const double pi = std::numbers::pi;
    QTest::newRow("along +x") << Points{{0, 0}, {50, 0}, {100, 0}} << 0.0 << 0.0;
    // Screen y grows downwards, so down is +pi / 2 and a turn to the right increases the heading.
    QTest::newRow("down the screen") << Points{{0, 0}, {0, 100}} << pi / 2 << pi / 2;
    QTest::newRow("up the screen") << Points{{0, 100}, {0, 0}} << -pi / 2 << -pi / 2;
    QTest::newRow("along -x") << Points{{100, 0}, {0, 0}} << pi << pi;
    QTest::newRow("right turn, clockwise on screen") << Points{{0, 0}, {100, 0}, {100, 100}} << 0.0 << pi / 2;
}

void TestCurve::headingFollowsTheMotion() {
    QFETCH(Points, points);
    QFETCH(double, startHeading);
    QFETCH(double, endHeading);
    const CurvePath path(points);
    // About 20 degrees of slack: a smooth curve may leave its first point a little off the
    // straight line to the second.
    QVERIFY(angleBetween(path.headingAt(0), startHeading) < 0.35);
    QVERIFY(angleBetween(path.headingAt(1), endHeading) < 0.35);
    // Everywhere, the heading is the direction in which the next bit of path lies.
    for (int k = 0; k < 100; ++k) {
        // Stops at 0.99, so that f + 0.001 stays on the path and the difference below is not zero.
        const double f = k / 100.0;
        const QPointF d = path.pointAt(f + 0.001) - path.pointAt(f);
        QVERIFY2(angleBetween(path.headingAt(f), std::atan2(d.y(), d.x())) < 0.05,
                 qPrintable(QString::number(f)));
    }
}

void TestCurve::evenSpeedAlongTheLength() {
    const CurvePath path(Points{{0, 0}, {300, 0}, {320, 40}, {320, 400}});
    const int steps = 200;
    // The polyline here is about 705 long, so a step is at least 3.5 units. The hops of 300, 45
    // and 360 would show up as uneven steps if the fraction followed point numbers.
    const double expected = path.length() / steps;
    for (int k = 0; k < steps; ++k) {
        const double step =
            QLineF(path.pointAt(double(k) / steps), path.pointAt(double(k + 1) / steps)).length();
        // The chord across a bend is slightly shorter than the arc, hence a tolerance of 5 %
        // rather than equality.
        QVERIFY2(std::abs(step - expected) < expected * 0.05, qPrintable(QString::number(k)));
    }
}

void TestCurve::degeneratePaths() {
    const CurvePath empty;
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.pointAt(0.5), QPointF());
    QCOMPARE(empty.headingAt(0.5), 0.0);
    // Equal neighbours merge into one point, which leaves a path without length or direction that
    // still has a place.
    const CurvePath one(Points{{5, 6}, {5, 6}});
    QCOMPARE(one.points().size(), 1);
    QCOMPARE(one.pointAt(0.7), QPointF(5, 6));
    QCOMPARE(one.length(), 0.0);
    // The drive starts from the current place, which is often the path's first point already.
    const CurvePath repeated(Points{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}});
    QCOMPARE(repeated.points().size(), 3);
    // A first hop of zero length would have no direction to take the heading from.
    QVERIFY(std::isfinite(repeated.headingAt(0)));
    // NaN fails every ordering comparison, so it needs its own handling; it counts as the start.
    QCOMPARE(repeated.pointAt(std::nan("")), QPointF(0, 0));
    // From where the mover stands through the path's points; a path that begins there already
    // does not repeat the start.
    const CurvePath drive = CurvePath::from({645, 2057}, Points{{570, 1916}, {240, 1750}});
    QCOMPARE(drive.points(), (Points{{645, 2057}, {570, 1916}, {240, 1750}}));
    const CurvePath back = CurvePath::from({492.7, 1313}, Points{{492.7, 1313}, {269.25, 1365.2}});
    QCOMPARE(back.points().size(), 2);
}

void TestCurve::tweenDrivesATarget() {
    Juggler juggler;
    TestTarget tank;
    tank.x = 645;
    tank.y = 2057;
    const CurvePath path(
        Points{{tank.x, tank.y}, {570, 1916}, {383.4, 1838.05}, {249.55, 1774.8}, {240, 1750}});
    int moves = 0;
    double lastHeading = 0;
    bool completed = false;
    juggler.curveTween(&tank, path, 1.5)
        ->orientToPath()
        ->onMove([&](QPointF p, double heading) {
            // By the time the callback runs the target has already been moved, so p and the
            // target's own position agree.
            ++moves;
            lastHeading = heading;
            QCOMPARE(p, QPointF(tank.x, tank.y));
        })
        ->onComplete([&] { completed = true; });
    for (int i = 0; i < 45; ++i)
        juggler.advanceTime(1.0 / 60);
    // Default ease (quadratic out): three quarters of the length after half the time.
    const QPointF expected = path.pointAt(0.75);
    // 45 frames are 0.75 s of 1.5 s, and the ease gives 1 - (1 - 0.5)² = 0.75.
    QVERIFY(QLineF(expected, QPointF(tank.x, tank.y)).length() < 1e-6);
    QCOMPARE(tank.rotation, lastHeading);
    QVERIFY(tank.rotation < -std::numbers::pi / 2); // driving up and to the left
    for (int i = 0; i < 60; ++i)
        juggler.advanceTime(1.0 / 60);
    QVERIFY(completed);
    QCOMPARE(QPointF(tank.x, tank.y), QPointF(240, 1750));
    // 1.5 s at 60 frames a second; the 15 frames left of the 105 come after completion and move
    // nothing.
    QCOMPARE(moves, 90);
    QCOMPARE(juggler.count(), 0);
}

QTEST_GUILESS_MAIN(TestCurve)
#include "tst_curve.moc"
