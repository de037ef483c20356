/*
 * Checks how a Timeline places child animations and calls on one time axis and moves along it.
 * Children are appended in sequence, in parallel or staggered, and their extent gives the
 * duration; time then comes from a Juggler or straight from advanceTime. Playing forward runs the
 * calls it passes, while seek only sets values. Reversing and restarting have to bring the targets
 * back to the values they had at the start.
 */
#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Tween.h"

#include "TestTarget.h"

#include <QTest>

#include <array>
#include <cmath>

using namespace kf;

class TestTimeline : public QObject {
    Q_OBJECT
private slots:
    void fanForwardThenBackward();
    void staggeredStarts_data();
    void staggeredStarts();
    void sequenceParallelAndCalls();
    void seekSetsValuesWithoutCalls();
    void restartWhileReversing();
    void foreverChildIsRefused();
};

namespace {
// Three buttons popping in one after another, as an options fan does: each from alpha 0 and
// scale 0 to 1 in 0.4 s with an overshooting ease-out, 0.1 s apart.
struct Fan {
    // Declared before the timeline, so that the timeline, whose tweens point at the buttons, is
    // destroyed first.
    std::array<TestTarget, 3> buttons;
    Timeline timeline;
    Fan() {
        QList<Animation*> pops;
        for (auto& b : buttons) {
            b.alpha = 0;
            b.scaleX = b.scaleY = 0;
            pops << (new Tween(&b, 0.4))
                        ->animate("alpha", 1)
                        ->animate("scaleX", 1)
                        ->animate("scaleY", 1)
                        ->ease(Ease::BackOut);
        }
        // The last pop starts at 2 × 0.1 s and runs 0.4 s, which makes the duration 0.6 s.
        timeline.appendStaggered(pops, 0.1);
    }
};

// Checks done before each frame and gives up after 600 frames, 10 s, so a condition that is never
// met fails in the caller's next check instead of hanging.
void runUntil(Juggler& juggler, const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i)
        juggler.advanceTime(1.0 / 60);
}
} // namespace

void TestTimeline::fanForwardThenBackward() {
    Fan fan;
    Juggler juggler;
    juggler.add(&fan.timeline, &fan.timeline);
    QCOMPARE(fan.timeline.duration(), 0.6);
    QVERIFY(!fan.timeline.isPlaying());
    juggler.advanceTime(1.0); // paused: nothing moves
    QCOMPARE(fan.buttons[0].alpha, 0.0);

    int completes = 0, reverseCompletes = 0;
    fan.timeline.onComplete([&] { ++completes; })->onReverseComplete([&] { ++reverseCompletes; });
    fan.timeline.playFromStart();
    bool overshot = false;
    runUntil(juggler, [&] {
        // Latched, since the scale settles back to 1 before the run ends.
        overshot = overshot || fan.buttons[0].scaleX > 1.0;
        return completes > 0;
    });
    QCOMPARE(completes, 1);
    QVERIFY(overshot);
    QVERIFY(fan.timeline.atEnd());
    for (const auto& b : fan.buttons) {
        QCOMPARE(b.alpha, 1.0);
        QCOMPARE(b.scaleX, 1.0);
    }

    fan.timeline.reverseFromEnd();
    runUntil(juggler, [&] { return reverseCompletes > 0; });
    QCOMPARE(reverseCompletes, 1);
    // Arriving at the start is reported through the reverse callback alone; the forward count does
    // not move.
    QCOMPARE(completes, 1);
    QVERIFY(fan.timeline.atStart());
    for (const auto& b : fan.buttons) {
        // Exactly where it began, not merely close.
        QVERIFY(b.alpha == 0.0);
        QVERIFY(b.scaleX == 0.0);
        QVERIFY(b.scaleY == 0.0);
    }
    QVERIFY(juggler.contains(&fan.timeline)); // stays to be played again
}

void TestTimeline::staggeredStarts_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<QList<double>>("x");
    // Linear tweens of 0.4 s from 0 to 100, started 0.1 s apart; an untouched target stays at -1.
    QTest::newRow("0.05") << 0.05 << QList<double>{12.5, -1, -1};
    // The first has run 0.15 / 0.4 = 37.5 % and the second 0.05 / 0.4 = 12.5 %; the third is due
    // at 0.2 s.
    QTest::newRow("0.15") << 0.15 << QList<double>{37.5, 12.5, -1};
    QTest::newRow("0.3") << 0.3 << QList<double>{75, 50, 25};
    QTest::newRow("0.45") << 0.45 << QList<double>{100, 87.5, 62.5};
    QTest::newRow("0.6") << 0.6 << QList<double>{100, 100, 100};
}

void TestTimeline::staggeredStarts() {
    QFETCH(double, time);
    QFETCH(QList<double>, x);
    std::array<TestTarget, 3> targets;
    QList<int> started;
    QList<Animation*> tweens;
    for (int i = 0; i < 3; ++i) {
        targets[i].x = -1;
        // onStart puts x at 0 before the tween reads its starting value. Read earlier, it would be
        // -1, and 0.05 s would give -1 + 101 × 0.125 = 11.6 instead of 12.5.
        tweens << (new Tween(&targets[i], 0.4))->animate("x", 100)->ease(Ease::Linear)->onStart([&, i] {
            started << i;
            targets[i].x = 0;
        });
    }
    Timeline timeline;
    timeline.appendStaggered(tweens, 0.1);
    timeline.play();
    // Rounded, because 0.15 / 0.05 can come out just below 3 and a plain cast would lose a step.
    for (int i = 0; i < int(std::lround(time / 0.05)); ++i)
        timeline.advanceTime(0.05);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(std::abs(targets[i].x - x[i]) < 1e-9,
                 qPrintable(QString("%1: %2").arg(i).arg(targets[i].x)));
        // The -1 doubles as a mark: a target still below zero must belong to a tween that has not
        // started.
        QCOMPARE(started.contains(i), x[i] >= 0);
    }
}

void TestTimeline::sequenceParallelAndCalls() {
    TestTarget a, b;
    QStringList log;
    Timeline timeline;
    timeline.append((new Tween(&a, 0.5))->animate("x", 100)->ease(Ease::Linear))
        ->call([&] { log << QString("middle a=%1").arg(a.x); })
        ->appendParallel({(new Tween(&a, 0.2))->animate("x", 50)->ease(Ease::Linear),
                          (new Tween(&b, 0.3))->animate("y", 30)->ease(Ease::Linear)})
        ->call([&] { log << "end"; });
    timeline.append(new DelayedCall(0.1, [&] { log << "delayed"; }));
    // 0.5 s, then 0.3 s for the longer of the parallel pair, then 0.1 s for the delayed call;
    // plain calls take no time.
    QCOMPARE(timeline.duration(), 0.9);
    timeline.play();
    // At 0.6 s the pair has run 0.1 s: a is half way from 100 to 50, at 75, and b a third of the
    // way to 30, at 10.
    for (int i = 0; i < 6; ++i)
        timeline.advanceTime(0.1);
    // The second tween of a started from where the first one left it.
    QVERIFY(std::abs(a.x - 75) < 1e-9);
    QVERIFY(std::abs(b.y - 10) < 1e-9);
    QCOMPARE(log, QStringList{"middle a=100"});
    for (int i = 0; i < 4; ++i)
        timeline.advanceTime(0.1);
    QCOMPARE(a.x, 50.0);
    QCOMPARE(b.y, 30.0);
    QCOMPARE(log, (QStringList{"middle a=100", "end", "delayed"}));
    // Played again from the start, every call runs again.
    timeline.playFromStart();
    for (int i = 0; i < 10; ++i)
        timeline.advanceTime(0.1);
    QCOMPARE(log.count("end"), 2);
    QCOMPARE(log.count("delayed"), 2);
}

void TestTimeline::seekSetsValuesWithoutCalls() {
    TestTarget a;
    int calls = 0;
    Timeline timeline;
    timeline.append((new Tween(&a, 1.0))->animate("x", 100)->ease(Ease::Linear))->call([&] { ++calls; });
    timeline.append((new Tween(&a, 1.0))->animate("x", 0)->ease(Ease::Linear));
    // Works without play. At 1.5 s the first tween is finished at 100 and the second is half way
    // back to 0; the call at 1.0 s is passed without running.
    timeline.seek(1.5);
    QCOMPARE(a.x, 50.0);
    QCOMPARE(calls, 0);
    // Going back undoes the second tween too, or x would keep what it wrote.
    timeline.seek(0.25);
    QCOMPARE(a.x, 25.0);
    timeline.seek(5);
    // Positions past either end are held to the range from 0 to the duration.
    QCOMPARE(timeline.position(), 2.0);
    QCOMPARE(a.x, 0.0);
    timeline.seek(-1);
    QCOMPARE(a.x, 0.0);
    QCOMPARE(calls, 0);
}

void TestTimeline::restartWhileReversing() {
    Fan fan;
    fan.timeline.playFromStart();
    for (int i = 0; i < 60; ++i)
        fan.timeline.advanceTime(1.0 / 60);
    fan.timeline.reverseFromEnd();
    // 0.2 s back from 0.6 s: in mid-movement, with the targets between their two ends.
    for (int i = 0; i < 12; ++i)
        fan.timeline.advanceTime(1.0 / 60);
    QVERIFY(fan.timeline.isReversed());
    // Opened again from its start while closing: everything snaps to the start, then opens.
    fan.timeline.playFromStart();
    // Read before any advance: the restart itself has to reset all three buttons, including the
    // one whose start is still 0.2 s away.
    QCOMPARE(fan.buttons[2].alpha, 0.0);
    QCOMPARE(fan.buttons[0].scaleX, 0.0);
    for (int i = 0; i < 60; ++i)
        fan.timeline.advanceTime(1.0 / 60);
    QCOMPARE(fan.buttons[2].alpha, 1.0);
    QVERIFY(!fan.timeline.isPlaying());
}

void TestTimeline::foreverChildIsRefused() {
    TestTarget a;
    Timeline timeline;
    // Has to be set before the append that warns, with the exact text; if the warning does not
    // come, the case fails.
    QTest::ignoreMessage(QtWarningMsg, "[Timeline] a child that repeats for ever cannot be placed; dropped");
    // A repeat count of 0 has no end, so nothing could be placed after it and the duration would
    // not be finite.
    timeline.append((new Tween(&a, 1.0))->animate("x", 1)->repeatCount(0));
    QCOMPARE(timeline.childCount(), 0);
    QCOMPARE(timeline.duration(), 0.0);
}

QTEST_GUILESS_MAIN(TestTimeline)
#include "tst_timeline.moc"
