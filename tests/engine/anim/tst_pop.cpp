/*
 * Checks the ready-made pop and fade animations, which drive scale, opacity and visibility
 * together. Pop::in, Pop::out and Pop::fade are played by a Juggler handed to them, while
 * Pop::makeIn returns an animation that a Timeline can place and play in both directions. The rule
 * behind the cases is that a target is hidden when its opacity is zero and shown otherwise,
 * whichever way the animation runs.
 */
#include "engine/anim/Juggler.h"
#include "engine/anim/Pop.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Tween.h"

#include <QPointer>
#include <QTest>

using namespace kf;

// A stand-in for a display object with the properties a pop drives, visibility included.
class PopTarget : public QObject {
    Q_OBJECT
    Q_PROPERTY(double alpha MEMBER alpha)
    Q_PROPERTY(double scaleX MEMBER scaleX)
    Q_PROPERTY(double scaleY MEMBER scaleY)
    Q_PROPERTY(bool visible MEMBER visible)
public:
    double alpha = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool visible = true;
};

class TestPop : public QObject {
    Q_OBJECT
private slots:
    void popInOvershootsAndShows();
    void popOutShrinksAndHides();
    void fadesHideAtZeroOnly_data();
    void fadesHideAtZeroOnly();
    void delayedPopInStartsHidden();
    void visibilityFollowsATimelineBothWays();
    void goneTargetCancelsThePop();
};

namespace {
// Advances in frames of 1/60 s and calls each after every one, so that values in mid-animation can
// be seen. The 1e-9 keeps a rounding error in t from adding a frame: 0.4 s gives 24.
void run(Juggler& juggler, double seconds, const std::function<void()>& each = {}) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
        juggler.advanceTime(1.0 / 60);
        if (each)
            each();
    }
}
} // namespace

void TestPop::popInOvershootsAndShows() {
    Juggler juggler;
    PopTarget button;
    button.visible = false;
    Pop::in(&button, 0.3, 0, 0.6, &juggler);
    // The starting look is set at once, before any time has passed, so the target does not flash
    // at full size first.
    QCOMPARE(button.scaleX, 0.6);
    QCOMPARE(button.alpha, 0.0);
    QVERIFY(!button.visible);
    // The peak has to be gathered frame by frame, because the scale is back at 1 by the end.
    double largest = 0;
    run(juggler, 0.4, [&] { largest = std::max(largest, button.scaleX); });
    QVERIFY2(largest > 1.0, qPrintable(QString::number(largest))); // overshoots, then settles
    QCOMPARE(button.scaleX, 1.0);
    QCOMPARE(button.scaleY, 1.0);
    QCOMPARE(button.alpha, 1.0);
    QVERIFY(button.visible);
    QCOMPARE(juggler.count(), 0); // done and gone
}

void TestPop::popOutShrinksAndHides() {
    Juggler juggler;
    PopTarget button;
    Pop::out(&button, 0.3, 0, &juggler);
    double largest = 0;
    bool hiddenEarly = false;
    run(juggler, 0.4, [&] {
        largest = std::max(largest, button.scaleX);
        // Remembers a single bad frame: hiding while some opacity is left would cut the animation
        // short visibly.
        hiddenEarly = hiddenEarly || (!button.visible && button.alpha > 0);
    });
    QVERIFY(largest > 1.0); // the back-in swings out before it shrinks
    QVERIFY(!hiddenEarly);
    QCOMPARE(button.scaleX, 0.0);
    QCOMPARE(button.alpha, 0.0);
    QVERIFY(!button.visible);
}

void TestPop::fadesHideAtZeroOnly_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("visible");
    QTest::newRow("out") << 1.0 << 0.0 << false;
    // Ending at 0.5 must not hide the target, though the fade is just as complete as the one to 0.
    QTest::newRow("half out") << 1.0 << 0.5 << true;
    QTest::newRow("in from nothing") << 0.0 << 1.0 << true;
}

void TestPop::fadesHideAtZeroOnly() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, visible);
    Juggler juggler;
    PopTarget glow;
    glow.alpha = from;
    glow.visible = from > 0;
    Pop::fade(&glow, to, 0.2, 0, &juggler);
    run(juggler, 0.25);
    QCOMPARE(glow.alpha, to);
    QCOMPARE(glow.visible, visible);
    QCOMPARE(glow.scaleX, 1.0); // a fade leaves the scale alone
}

void TestPop::delayedPopInStartsHidden() {
    // Two labels of a row pop in 0.1 s after the first: they must not show meanwhile.
    Juggler juggler;
    PopTarget first, second;
    Pop::in(&first, 0.2, 0, 0.6, &juggler);
    Pop::in(&second, 0.2, 0.1, 0.6, &juggler);
    run(juggler, 0.05);
    QVERIFY(first.visible && first.alpha > 0);
    // The target was visible by default, so it is the pop that hid it, with 0.05 s of its 0.1 s
    // delay still to run.
    QVERIFY(!second.visible);
    QCOMPARE(second.alpha, 0.0);
    QCOMPARE(second.scaleX, 0.6);
    // 0.35 s in total, past the second pop's end at 0.1 + 0.2 = 0.3 s.
    run(juggler, 0.3);
    QCOMPARE(second.alpha, 1.0);
    QVERIFY(second.visible);
}

void TestPop::visibilityFollowsATimelineBothWays() {
    PopTarget a, b;
    a.alpha = b.alpha = 0;
    a.scaleX = a.scaleY = b.scaleX = b.scaleY = 0;
    a.visible = b.visible = false;
    Timeline fan;
    // The second pop ends at 0.1 + 0.3 = 0.4 s, so 30 frames, 0.5 s, finish the fan in each
    // direction.
    fan.appendStaggered({Pop::makeIn(&a, 0.3), Pop::makeIn(&b, 0.3)}, 0.1);
    fan.playFromStart();
    for (int i = 0; i < 30; ++i)
        fan.advanceTime(1.0 / 60);
    QVERIFY(a.visible && b.visible);
    QCOMPARE(b.scaleX, 1.0);
    fan.reverseFromEnd();
    for (int i = 0; i < 30; ++i)
        fan.advanceTime(1.0 / 60);
    QCOMPARE(a.alpha, 0.0);
    // Run backwards the pops end at zero opacity, so hiding has to work in a pop that is meant to
    // show.
    QVERIFY(!a.visible && !b.visible);
}

void TestPop::goneTargetCancelsThePop() {
    Juggler juggler;
    QPointer<PopTarget> button = new PopTarget;
    Pop::in(button, 0.3, 0, 0.0, &juggler);
    QCOMPARE(juggler.count(), 1);
    // The juggler must let go of the pop without writing to the deleted target.
    delete button.data();
    run(juggler, 0.1);
    QCOMPARE(juggler.count(), 0);
}

QTEST_GUILESS_MAIN(TestPop)
#include "tst_pop.moc"
