/*
 * Checks the clock that turns passing time into frame signals carrying seconds. A manual clock
 * emits the steps it is handed, while a real one measures the time since its last tick and limits
 * long steps. Both fall silent while stopped.
 */
#include "engine/anim/FrameClock.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace kf;

class TestFrameClock : public QObject {
    Q_OBJECT
private slots:
    void manualClockEmitsWhatItIsGiven();
    void realClockMeasuresAndClamps();
    void realClockTicksFromTheEventLoop();
};

void TestFrameClock::manualClockEmitsWhatItIsGiven() {
    FrameClock clock(FrameClock::Mode::Manual);
    QSignalSpy frames(&clock, &FrameClock::frame);
    QVERIFY(clock.isRunning());
    clock.advance(0.1);
    clock.advance(2.0); // not clamped: a test means what it says
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[1][0].toDouble(), 2.0);
    // Negative and NaN steps emit nothing, so the count stays at two.
    clock.advance(-1);
    clock.advance(std::nan(""));
    QCOMPARE(frames.size(), 2);
    clock.stop();
    QVERIFY(!clock.isRunning());
    clock.advance(0.1);
    QCOMPARE(frames.size(), 2);
    clock.start();
    clock.advance(0.1);
    QCOMPARE(frames.size(), 3);
    QCOMPARE(clock.frameCount(), quint64(3));
    // 0.1 + 2.0 + 0.1: the step given while stopped is not counted.
    QCOMPARE(clock.elapsed(), 2.2);
}

void TestFrameClock::realClockMeasuresAndClamps() {
    FrameClock clock(FrameClock::Mode::Real);
    // The time source counts nanoseconds: 16'000'000 becomes 0.016 s.
    qint64 now = 1'000'000'000;
    clock.setTimeSource([&] { return now; });
    QSignalSpy frames(&clock, &FrameClock::frame);
    now += 16'000'000;
    clock.tick();
    QCOMPARE(frames.last()[0].toDouble(), 0.016);
    now += 5'000'000'000; // a stall
    clock.tick();
    QCOMPARE(frames.last()[0].toDouble(), FrameClock::maxStep());
    clock.stop(); // asleep for a minute
    now += 60'000'000'000;
    clock.tick();
    QCOMPARE(frames.size(), 2);
    // Starting takes a new reference time, so the next step is 0.02 s and not the minute asleep.
    clock.start();
    now += 20'000'000;
    clock.tick();
    QCOMPARE(frames.last()[0].toDouble(), 0.02);
}

void TestFrameClock::realClockTicksFromTheEventLoop() {
    FrameClock clock(FrameClock::Mode::Real);
    QSignalSpy frames(&clock, &FrameClock::frame);
    QVERIFY(frames.wait(2000));
    // Real timing varies, so only the range is checked.
    const double seconds = frames.first()[0].toDouble();
    QVERIFY(seconds >= 0.0 && seconds <= FrameClock::maxStep());
}

QTEST_GUILESS_MAIN(TestFrameClock)
#include "tst_frameclock.moc"
