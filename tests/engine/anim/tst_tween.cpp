/*
 * Drives tweens with hand-fed time steps and checks the values they write into a TestTarget, the
 * callbacks they fire and the moment they end. Some tests let a Juggler create, advance and delete
 * the tween; others build a Tween on the stack and advance it directly. No real clock takes part,
 * so the expected numbers follow from the sum of the steps.
 */
#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"

#include "TestTarget.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace kf;

class TestTween : public QObject {
    Q_OBJECT
private slots:
    void movesPropertiesToTheirEnds();
    void delayRepeatReverse_data();
    void delayRepeatReverse();
    void callbacksInOrder();
    void oneLongFrameCountsEveryPass();
    void startValuesReadAfterDelay();
    void customSetter();
    void unknownPropertyIsATraceLine_data();
    void unknownPropertyIsATraceLine();
    void intPropertyAndProgress();
    void repeatsForEver();
    void invalidTimesAreZero();
};

void TestTween::movesPropertiesToTheirEnds() {
    Juggler juggler;
    TestTarget target;
    target.x = 10;
    int completed = 0;
    // The juggler deletes the tween by itself, so a plain pointer would dangle; the QPointer turns
    // null and lets the test see the deletion.
    QPointer<Tween> tween = juggler.tween(&target, 1.0)
                                ->animate("x", 110)
                                ->animate("alpha", 0)
                                ->ease(Ease::Linear)
                                ->onComplete([&] { ++completed; });
    // A quarter of the way: x = 10 + 0.25 * 100 = 35, and alpha falls from 1 to 0.75.
    juggler.advanceTime(0.25);
    QCOMPARE(target.x, 35.0);
    QCOMPARE(target.alpha, 0.75);
    QCOMPARE(tween->ratio(), 0.25);
    QVERIFY(!tween->isComplete());
    for (int i = 0; i < 3; ++i)
        juggler.advanceTime(0.25);
    QCOMPARE(target.x, 110.0);
    QCOMPARE(target.alpha, 0.0);
    QCOMPARE(completed, 1);
    // Complete: it left the juggler, which deleted it.
    QCOMPARE(juggler.count(), 0);
    QVERIFY(tween.isNull());
    // A further step must not fire the completion callback again.
    juggler.advanceTime(1);
    QCOMPARE(completed, 1);
}

void TestTween::delayRepeatReverse_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("pass");
    QTest::addColumn<bool>("complete");
    // Delay 0.5 s, three linear passes of 1 s from 0 to 100, every second one backwards, 0.25 s
    // between passes: it ends at 0.5 + 3 + 2 x 0.25 = 4 s.
    QTest::newRow("in the delay") << 0.25 << 0.0 << 0 << false;
    QTest::newRow("half of the first pass") << 1.0 << 50.0 << 0 << false;
    QTest::newRow("end of the first pass") << 1.5 << 100.0 << 0 << false;
    // The first pass ends at 1.5 s and the next starts at 1.75 s. During the gap the value and the
    // pass index stay those of the finished pass.
    QTest::newRow("between passes") << 1.65 << 100.0 << 0 << false;
    // The reversed pass runs from 1.75 s to 2.75 s, so 2.25 s is its middle.
    QTest::newRow("half of the reversed pass") << 2.25 << 50.0 << 1 << false;
    QTest::newRow("in the second repeat delay") << 2.9 << 0.0 << 1 << false;
    QTest::newRow("quarter of the third pass") << 3.25 << 25.0 << 2 << false;
    // The third pass runs forwards again, so the tween ends on 100, and the index stays at 2
    // instead of moving on to 3.
    QTest::newRow("the end") << 4.0 << 100.0 << 2 << true;
    QTest::newRow("past the end") << 5.0 << 100.0 << 2 << true;
}

void TestTween::delayRepeatReverse() {
    QFETCH(double, time);
    QFETCH(double, x);
    QFETCH(int, pass);
    QFETCH(bool, complete);
    TestTarget target;
    Tween tween(&target, 1.0);
    tween.animate("x", 100)->ease(Ease::Linear)->delay(0.5)->repeatCount(3)->reverse(true)->repeatDelay(0.25);
    QCOMPARE(tween.totalDuration(), 4.0);
    // Frames of 1/20 s add up to the row's time.
    const int frames = int(std::lround(time * 20));
    for (int i = 0; i < frames; ++i)
        tween.advanceTime(0.05);
    QVERIFY2(std::abs(target.x - x) < 1e-9, qPrintable(QString::number(target.x)));
    QCOMPARE(tween.currentPass(), pass);
    QCOMPARE(tween.isComplete(), complete);
}

void TestTween::callbacksInOrder() {
    Juggler juggler;
    TestTarget target;
    QStringList log;
    juggler.tween(&target, 0.2)
        ->animate("x", 1)
        ->repeatCount(2)
        ->delay(0.1)
        ->onStart([&] { log << "start"; })
        ->onUpdate([&] { log << "update"; })
        ->onRepeat([&] { log << "repeat"; })
        ->onComplete([&] { log << "complete"; });
    for (int i = 0; i < 6; ++i)
        juggler.advanceTime(0.1);
    // Delay and passes take 0.1 + 2 * 0.2 = 0.5 s. The update at the end of a pass comes before
    // its repeat or complete, and repeat fires between passes only, so once for two passes.
    QCOMPARE(log,
             (QStringList{"start", "update", "update", "update", "repeat", "update", "update", "complete"}));
}

void TestTween::oneLongFrameCountsEveryPass() {
    TestTarget target;
    int repeats = 0, completes = 0;
    Tween tween(&target, 0.5);
    tween.animate("x", 10)->repeatCount(4)->onRepeat([&] { ++repeats; })->onComplete([&] { ++completes; });
    // Four passes need only 2 s of these 10. Three boundaries lie between them, hence three
    // repeats, and the surplus time changes nothing.
    tween.advanceTime(10);
    QCOMPARE(repeats, 3);
    QCOMPARE(completes, 1);
    QCOMPARE(target.x, 10.0);
}

void TestTween::startValuesReadAfterDelay() {
    Juggler juggler;
    TestTarget target;
    juggler.tween(&target, 1.0)->animate("y", 100)->ease(Ease::Linear)->delay(1.0);
    juggler.advanceTime(0.5);
    QCOMPARE(target.y, 0.0);
    target.y = 50; // moved by someone else during the delay
    // The clock reaches 1.5 s: the delay uses up half of this step and the rest moves the tween to
    // its middle, 50 + 0.5 * 50 = 75. A start value read at creation would have given 50.
    juggler.advanceTime(1.0);
    QCOMPARE(target.y, 75.0);
}

void TestTween::customSetter() {
    Juggler juggler;
    QList<double> values;
    QObject owner;
    Tween* tween = juggler.tween(nullptr, 1.0, &owner);
    // Without a target there is no property to read a start from, so both ends are given. They may
    // run downwards: 200 - 0.25 * 100 = 175 comes first.
    tween->animate([&](double v) { values << v; }, 200, 100)->ease(Ease::Linear);
    for (int i = 0; i < 4; ++i)
        juggler.advanceTime(0.25);
    QCOMPARE(values, (QList<double>{175, 150, 125, 100}));
}

void TestTween::unknownPropertyIsATraceLine_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("missing") << QByteArray("width");
    QTest::newRow("not a number") << QByteArray("name");
    QTest::newRow("read-only") << QByteArray("fixed");
}

void TestTween::unknownPropertyIsATraceLine() {
    QFETCH(QByteArray, property);
    Juggler juggler;
    TestTarget target;
    // Must be set before the call that warns. The test also fails if the expected message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Tween\\] .*" + property));
    // The refused property does not break the chain: x is still animated by the same tween.
    juggler.tween(&target, 1.0)->animate(property.constData(), 5)->animate("x", 10);
    juggler.advanceTime(1.0);
    QCOMPARE(target.x, 10.0);
    QCOMPARE(target.name, QString());
}

void TestTween::intPropertyAndProgress() {
    TestTarget target;
    Tween tween(&target, 1.0);
    tween.animate("count", 10)->ease(Ease::QuadIn);
    tween.advanceTime(0.5);
    // progress() is the eased value, 0.5² = 0.25, not the share of time passed.
    QCOMPARE(tween.progress(), 0.25);
    QCOMPARE(target.count, 3); // 2.5 rounded into an int property
    tween.advanceTime(0.5);
    QCOMPARE(target.count, 10);
    QCOMPARE(tween.endValue("count"), 10.0);
    // A property that is not animated has no end value and reports NaN, which equals nothing, not
    // even itself, hence isnan.
    QVERIFY(std::isnan(tween.endValue("x")));
}

void TestTween::repeatsForEver() {
    Juggler juggler;
    TestTarget target;
    target.alpha = 1;
    // A glow pulse: to 0.3 over 1 s and back, without end.
    Tween* tween =
        juggler.tween(&target, 1.0)->animate("alpha", 0.3)->ease(Ease::Linear)->repeatCount(0)->reverse(true);
    QVERIFY(std::isinf(tween->totalDuration()));
    for (int i = 0; i < 1000; ++i)
        juggler.advanceTime(0.1);
    QVERIFY(juggler.contains(tween));
    QVERIFY(!tween->isComplete());
    QVERIFY(std::abs(target.alpha - 1.0) < 1e-6); // 100 s: an even number of passes, back at the start
    // Half of a forward pass: 1 - 0.5 * 0.7 = 0.65.
    juggler.advanceTime(0.5);
    QVERIFY(std::abs(target.alpha - 0.65) < 1e-6);
}

void TestTween::invalidTimesAreZero() {
    TestTarget target;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Tween\\] invalid duration"));
    Tween tween(&target, std::nan(""));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Tween\\] invalid delay"));
    tween.animate("x", 3)->delay(-1);
    // A step that is not a number is dropped. If it were added to the elapsed time, the tween
    // could not finish afterwards.
    tween.advanceTime(std::nan(""));
    QCOMPARE(target.x, 0.0);
    // With duration and delay both taken as 0, even an empty step brings the tween to its end.
    tween.advanceTime(0);
    QCOMPARE(target.x, 3.0);
    QVERIFY(tween.isComplete());
}

QTEST_GUILESS_MAIN(TestTween)
#include "tst_tween.moc"
