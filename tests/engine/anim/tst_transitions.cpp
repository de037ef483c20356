/*
 * Checks the easing curves by computing expected values on their own, from closed formulas or from
 * QEasingCurve, and comparing them with Transitions::value. A slot ending in _data fills a table,
 * and Qt Test then runs the slot of the same name once per row. The last test goes through a
 * Juggler instead, to show which curve a tween follows when none was chosen.
 */
#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"

#include "TestTarget.h"

#include <QTest>

#include <cmath>

using namespace kf;

// Lets Ease travel in a QVariant, which is how test columns and QFETCH carry it. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(kf::Ease)

class TestTransitions : public QObject {
    Q_OBJECT
private slots:
    void easeValues_data();
    void easeValues();
    void endsAreExact_data();
    void endsAreExact();
    void tweenWithoutEaseIsQuadraticOut();
};

void TestTransitions::easeValues_data() {
    QTest::addColumn<Ease>("ease");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("expected");

    // Closed forms: powers, and the back eases with the classic overshoot s.
    const double s = 1.70158;
    // At 0.5 this gives 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0877, so the curve first moves
    // backwards.
    auto backIn = [s](double t) { return t * t * ((s + 1) * t - s); };
    // The mirror image of backIn: at 0.5 it gives 1 + 0.0877 = 1.0877, past the end value.
    auto backOut = [backIn](double t) { return 1 - backIn(1 - t); };
    QTest::newRow("linear 0.3") << Ease::Linear << 0.3 << 0.3;
    QTest::newRow("quad in 0.5") << Ease::QuadIn << 0.5 << 0.25;
    QTest::newRow("quad out 0.5") << Ease::QuadOut << 0.5 << 0.75;
    QTest::newRow("quad out 0.25") << Ease::QuadOut << 0.25 << 0.4375;
    // The first half is 2t², the second its mirror: 2 * 0.0625 = 0.125, and 1 - 0.125 = 0.875 at
    // 0.75.
    QTest::newRow("quad in-out 0.25") << Ease::QuadInOut << 0.25 << 0.125;
    QTest::newRow("quad in-out 0.75") << Ease::QuadInOut << 0.75 << 0.875;
    QTest::newRow("strong in 0.5") << Ease::StrongIn << 0.5 << std::pow(0.5, 5);
    QTest::newRow("strong out 0.5") << Ease::StrongOut << 0.5 << 1 - std::pow(0.5, 5);
    QTest::newRow("strong out 0.2") << Ease::StrongOut << 0.2 << 1 - std::pow(0.8, 5);
    QTest::newRow("strong in-out 0.25") << Ease::StrongInOut << 0.25 << 16 * std::pow(0.25, 5);
    QTest::newRow("back in 0.5 dips below 0") << Ease::BackIn << 0.5 << backIn(0.5);
    QTest::newRow("back out 0.5 overshoots 1") << Ease::BackOut << 0.5 << backOut(0.5);
    QTest::newRow("back out 0.8") << Ease::BackOut << 0.8 << backOut(0.8);

    // Elastic and bounce eases are Qt's own curves.
    const struct {
        Ease ease;
        QEasingCurve::Type type;
        const char* name;
    } curves[] = {{Ease::ElasticIn, QEasingCurve::InElastic, "elastic in"},
                  {Ease::ElasticOut, QEasingCurve::OutElastic, "elastic out"},
                  {Ease::BounceIn, QEasingCurve::InBounce, "bounce in"},
                  {Ease::BounceOut, QEasingCurve::OutBounce, "bounce out"},
                  {Ease::BackInOut, QEasingCurve::InOutBack, "back in-out"}};
    // Five curves at four ratios make 20 rows.
    for (const auto& c : curves)
        for (double t : {0.1, 0.35, 0.5, 0.9})
            QTest::addRow("%s %.2f", c.name, t) << c.ease << t << QEasingCurve(c.type).valueForProgress(t);
}

void TestTransitions::easeValues() {
    QFETCH(Ease, ease);
    QFETCH(double, ratio);
    QFETCH(double, expected);
    QVERIFY2(std::abs(Transitions::value(ease, ratio) - expected) < 1e-9,
             qPrintable(QString::number(Transitions::value(ease, ratio), 'g', 12)));
}

void TestTransitions::endsAreExact_data() {
    QTest::addColumn<Ease>("ease");
    for (Ease e : {Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::StrongIn,
                   Ease::StrongOut, Ease::StrongInOut, Ease::BackIn, Ease::BackOut, Ease::BackInOut,
                   Ease::ElasticIn, Ease::ElasticOut, Ease::BounceIn, Ease::BounceOut})
        QTest::addRow("ease %d", int(e)) << e;
}

void TestTransitions::endsAreExact() {
    QFETCH(Ease, ease);
    // The fuzzy comparison of doubles is relative, so an expected 0.0 accepts nothing but zero.
    QCOMPARE(Transitions::value(ease, 0.0), 0.0);
    QCOMPARE(Transitions::value(ease, 1.0), 1.0);
    // Ratios outside 0 to 1 are clamped, not extrapolated.
    QCOMPARE(Transitions::value(ease, -0.5), 0.0);
    QCOMPARE(Transitions::value(ease, 1.5), 1.0);
}

void TestTransitions::tweenWithoutEaseIsQuadraticOut() {
    QCOMPARE(Transitions::defaultEase(), Ease::QuadOut);
    Juggler juggler;
    TestTarget target;
    juggler.tween(&target, 1.0)->animate("x", 100);
    juggler.advanceTime(0.5);
    // 1 - (1 - 0.5)² = 0.75 of the way to 100. At 0.75 s it is 1 - 0.25² = 0.9375.
    QCOMPARE(target.x, 75.0);
    juggler.advanceTime(0.25);
    QCOMPARE(target.x, 93.75);
}

QTEST_GUILESS_MAIN(TestTransitions)
#include "tst_transitions.moc"
