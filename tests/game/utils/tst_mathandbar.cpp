/*
 * Checks the vector and angle arithmetic, then the progress bar that turns a value into a clipped
 * width of its fill picture. The vector cases cover zero lengths, range ends and which calls
 * change the vector in place. The bar cases set a maximum and then a value, and read back the clip
 * rectangle, the fill position and the child order. One case draws a bar on a stage and samples
 * pixels, which ties the numbers to what appears on screen.
 */
#include "engine/display/Stage.h"
#include "game/utils/ProgressBar.h"
#include "game/utils/math/MathUtils.h"
#include "game/utils/math/Vector2d.h"

#include <QtTest>

#include <QPainter>

#include <numbers>

namespace {
// The casts cut fractional sizes down to whole pixels. QPixmap needs a GUI application object,
// which is why this program ends with QTEST_MAIN and not the guiless variant.
kf::Texture solid(double w, double h, QColor color) {
    QPixmap p(static_cast<int>(w), static_cast<int>(h));
    p.fill(color);
    return kf::Texture(p);
}
// A bar whose fill picture has the given size (the base is the same size).
std::unique_ptr<ProgressBar> makeBar(double w, double h) {
    return std::make_unique<ProgressBar>(solid(w, h, QColor(0x55, 0x55, 0x55)),
                                         solid(w, h, QColor(0x6B, 0x8E, 0x23)));
}
} // namespace

class TestMathAndBar : public QObject {
    Q_OBJECT

private slots:
    void toAngle_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("angle");
        const double pi = std::numbers::pi;
        QTest::newRow("+x") << 1.0 << 0.0 << 0.0;
        QTest::newRow("+y") << 0.0 << 1.0 << pi / 2;
        QTest::newRow("-x") << -1.0 << 0.0 << pi;
        // Angles run from 0 up to but not including 2 pi, so straight down in y is 3 pi / 2 and
        // not the -pi / 2 that atan2 would give.
        QTest::newRow("-y") << 0.0 << -1.0 << 3 * pi / 2;
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
        QTest::newRow("up-left") << -1.0 << -1.0 << 5 * pi / 4;
        // Adding 2 pi to an angle of about -1e-300 rounds to exactly 2 pi in a double, which is
        // outside the half-open range. The expected result is therefore 0.
        QTest::newRow("tiny below +x") << 1.0 << -1e-300 << 0.0;
    }
    void toAngle() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, angle);
        const double a = Vector2d(x, y).ToAngle();
        QVERIFY(a >= 0 && a < 2 * std::numbers::pi);
        QVERIFY2(qAbs(a - angle) < 1e-12, qPrintable(QString::number(a)));
    }

    void clampMagnitude_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("ex");
        QTest::addColumn<double>("ey");
        QTest::newRow("exactly max") << 3.0 << 4.0 << 5.0 << 3.0 << 4.0;
        // Length 10 is cut to 5, so both parts are halved: (6, 8) becomes (3, 4).
        QTest::newRow("longer") << 6.0 << 8.0 << 5.0 << 3.0 << 4.0;
        QTest::newRow("shorter") << 0.3 << 0.4 << 5.0 << 0.3 << 0.4;
        QTest::newRow("zero") << 0.0 << 0.0 << 5.0 << 0.0 << 0.0;
        // Length and limit are both zero here; a plain max / length would be 0 / 0 and put NaN in
        // the vector.
        QTest::newRow("zero max") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void clampMagnitude() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, max);
        Vector2d v(x, y);
        // Comparing addresses proves that the call returns the same vector, changed in place, and
        // not a copy.
        QCOMPARE(&v.ClampMagnitude(max), &v);
        QTEST(v.m_x, "ex");
        QTEST(v.m_y, "ey");
    }

    void unitThenScaleChains() {
        Vector2d v(3, 4);
        // (3, 4) has length 5, so the unit vector is (0.6, 0.8), and scaling it by 200 gives (120,
        // 160).
        Vector2d& same = v.UnitTo();
        QCOMPARE(&same, &v);
        QVERIFY(qAbs(v.m_x - 0.6) < 1e-12 && qAbs(v.m_y - 0.8) < 1e-12);
        v.MulScalarTo(200);
        QVERIFY(qAbs(v.m_x - 120) < 1e-9 && qAbs(v.m_y - 160) < 1e-9);
    }

    void unitOfZeroStaysZero() {
        Vector2d v;
        v.UnitTo();
        QCOMPARE(v, Vector2d(0, 0));
    }

    void scalingAndAdding() {
        Vector2d v(1.5, -2);
        // MulScalar leaves its vector alone and returns a new one, while MulScalarTo and AddTo
        // below write into the vector they are called on.
        const Vector2d scaled = v.MulScalar(2);
        QCOMPARE(v, Vector2d(1.5, -2));
        QCOMPARE(scaled, Vector2d(3, -4));
        QCOMPARE(&v.AddTo(scaled), &v);
        QCOMPARE(v, Vector2d(4.5, -6));
        v.MulScalarTo(-1);
        QCOMPARE(v, Vector2d(-4.5, 6));
        // With one argument, y is reset to 0 and the old 6 does not survive.
        v.Initialise(7);
        QCOMPARE(v, Vector2d(7, 0));
    }

    void toStringIsPlainDecimal() {
        QCOMPARE(Vector2d(3, -0.25).toString(), QString("x=3,y=-0.25"));
        // QString::number in its default format would switch to an exponent for both of these
        // values.
        QCOMPARE(Vector2d(1e21, 1e-7).toString(), QString("x=1000000000000000000000,y=0.0000001"));
    }

    void degreesAndRadians() {
        QCOMPARE(MathUtils::deg2rad(180), std::numbers::pi);
        QCOMPARE(MathUtils::rad2deg(std::numbers::pi / 2), 90.0);
        QCOMPARE(MathUtils::rad2deg(MathUtils::deg2rad(-30)), -30.0);
    }

    void barFill_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("stored");
        QTest::addColumn<double>("width");
        QTest::newRow("half") << 50.0 << 50 << 100.0;
        QTest::newRow("above max") << 150.0 << 100 << 200.0;
        QTest::newRow("below min") << -20.0 << 0 << 0.0;
        // The fraction goes before the width is worked out: 50 / 100 of 200 is 100, where 50.9
        // would have given 101.8.
        QTest::newRow("fraction cut first") << 50.9 << 50 << 100.0;
        QTest::newRow("negative fraction cut towards zero") << -0.9 << 0 << 0.0;
    }
    void barFill() {
        QFETCH(double, value);
        auto barPtr = makeBar(200, 10);
        ProgressBar& bar = *barPtr;
        // The maximum has to come first: while it is unset, a value of 10 is stored as 0, as
        // zeroMaximumHidesTheFill shows.
        bar.setMaximum(100);
        bar.setValue(value);
        QTEST(bar.value(), "stored");
        QTEST(bar.clipRect().width(), "width");
        QCOMPARE(bar.clipRect().height(), 10.0);
    }

    void newBarShowsItsWholeFill() {
        auto barPtr = makeBar(64, 6);
        ProgressBar& bar = *barPtr;
        // Until a value is set, the clip covers the full picture, so a new bar looks full and not
        // empty.
        QCOMPARE(bar.clipRect(), QRectF(0, 0, 64, 6));
        QCOMPARE(bar.baseMaskRect(), QRectF(0, 0, 64, 6));
    }

    void changingMaximumWaitsForTheNextValue() {
        auto barPtr = makeBar(100, 5);
        ProgressBar& bar = *barPtr;
        bar.setMaximum(100);
        bar.setValue(50);
        bar.setMaximum(200);
        // Still 50 / 100 of the 100 pixel width. The new maximum counts from the next setValue,
        // even one with the same number: 50 / 200 gives 25.
        QCOMPARE(bar.clipRect().width(), 50.0);
        bar.setValue(50);
        QCOMPARE(bar.clipRect().width(), 25.0);
    }

    void healthBarSetUp() {
        auto barPtr = makeBar(60, 8);
        ProgressBar& bar = *barPtr;
        bar.setMinimum(0);
        bar.setMaximum(80);
        bar.setValue(80);
        bar.setFillYOffset(2);
        // The mask supplies the clip's height. It reaches the clip at once, with no further
        // setValue: 8 + 5 gives the 13 checked next.
        bar.setBaseMaskRect(QRectF(0, 0, 60, 8 + 5));
        QCOMPARE(bar.clipRect(), QRectF(0, 0, 60, 13));
        QCOMPARE(bar.fillPosition(), QPointF(0, 2));
        // 20 / 80 of the 60 pixel width is 15.
        bar.setValue(20);
        QCOMPARE(bar.clipRect().width(), 15.0);
        bar.setFillYOffset(2); // added, not assigned
        QCOMPARE(bar.fillPosition(), QPointF(0, 4));
        // The getter reports the last offset given, 2, while the position has moved by both calls,
        // to 4.
        QCOMPARE(bar.fillYOffset(), 2.0);
    }

    void clipIsAppliedToTheFillContainer() {
        auto barPtr = makeBar(100, 10);
        ProgressBar& bar = *barPtr;
        bar.setMaximum(100);
        bar.setValue(30);
        // The clip sits on the parent of the fill image, not on the image itself.
        QCOMPARE(bar.fillImg()->parent()->clipRect(), std::optional<QRectF>(QRectF(0, 0, 30, 10)));
        QCOMPARE(bar.numChildren(), 2);
        // Index 0 puts the base beneath the other child, so the fill is drawn over it.
        QCOMPARE(bar.getChildAt(0), bar.baseImg());
    }

    // Drawn as a player sees it: a 60 % health bar over its base.
    void rendersPartialFill() {
        kf::Stage stage;
        stage.setColor(QColor(0xF4, 0xEC, 0xD8));
        auto* bar = new ProgressBar(solid(200, 20, QColor(0x40, 0x40, 0x40)),
                                    solid(200, 20, QColor(0x6B, 0x8E, 0x23)));
        bar->setMaximum(100);
        bar->setValue(60);
        bar->setPosition(100, 100);
        stage.addChild(bar);
        const QImage frame = stage.renderToImage();
        // The saved picture is for looking at; the checks below read the frame in memory.
        frame.save(QStringLiteral(KF_BINARY_DIR "/progressbar.png"));
        // The bar spans x 100 to 300 and y 100 to 120. At 60 % the fill ends at x = 220, so 150
        // lies in the fill and 250 in the bare base, while (50, 50) is outside the bar and shows
        // the stage colour.
        QCOMPARE(frame.pixelColor(150, 110), QColor(0x6B, 0x8E, 0x23)); // inside the fill
        QCOMPARE(frame.pixelColor(250, 110), QColor(0x40, 0x40, 0x40)); // base past the fill
        QCOMPARE(frame.pixelColor(50, 50), QColor(0xF4, 0xEC, 0xD8));
    }

    void zeroMaximumHidesTheFill() {
        auto barPtr = makeBar(60, 8);
        ProgressBar& bar = *barPtr;
        // No maximum is set, so the value is held to 0, and the width must come out as 0 although
        // the range is empty.
        bar.setValue(10);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(bar.clipRect().width(), 0.0);
    }
};

QTEST_MAIN(TestMathAndBar)
#include "tst_mathandbar.moc"
