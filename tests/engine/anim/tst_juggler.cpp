/*
 * Checks who gets advanced by a Juggler, for how long, and what makes an entry leave it. Tweens,
 * delayed calls, timelines and plain animatables are added with an owner, then the owner or target
 * is ended, or an entry removed, between advances or from inside a running callback. After that no
 * callback of the removed entries may run and no value may change. Further cases cover repeat
 * counts, entries added in mid-advance and a FrameClock feeding the juggler through its signal.
 */
#include "engine/anim/DelayedCall.h"
#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/anim/Timeline.h"
#include "engine/anim/Tween.h"
#include "engine/event/Lifetime.h"

#include "TestTarget.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace kf;

class TestJuggler : public QObject {
    Q_OBJECT
private slots:
    void ownerGoneCancelsEverything_data();
    void ownerGoneCancelsEverything();
    void callbackEndsItsOwnOwner_data();
    void callbackEndsItsOwnOwner();
    void timelineDeletedByItsOwnCall();
    void targetGoneCancelsItsTweens_data();
    void targetGoneCancelsItsTweens();
    void repeatingDelayedCalls_data();
    void repeatingDelayedCalls();
    void addRemoveContains();
    void addedDuringAnAdvanceWaitsForTheNext();
    void removeTweensReachesIntoTimelines();
    void frameClockDrivesTheJuggler();
};

namespace {
enum class Ending { LifetimeEnded, Deleted };
}
// Lets the enum travel through the test table as a QVariant. The macro specializes a Qt template
// and has to stand at global scope, which is why the unnamed namespace is closed before it and
// reopened after.
Q_DECLARE_METATYPE(Ending)

namespace {
// The two ways an object's life ends: disposed (and deleted later) or deleted outright.
void addEndingRows() {
    QTest::addColumn<Ending>("ending");
    QTest::newRow("disposed") << Ending::LifetimeEnded;
    QTest::newRow("destroyed") << Ending::Deleted;
}
} // namespace

void TestJuggler::ownerGoneCancelsEverything_data() {
    addEndingRows();
}

void TestJuggler::ownerGoneCancelsEverything() {
    QFETCH(Ending, ending);
    Juggler juggler;
    auto* owner = new QObject;
    TestTarget target;
    CountingAnimatable clip;
    int tweenCallbacks = 0, calls = 0;
    // The target outlives the owner here, so it is the owner's end alone that has to stop the
    // tween.
    juggler.tween(&target, 1.0, owner)
        ->animate("x", 100)
        ->onUpdate([&] { ++tweenCallbacks; })
        ->onComplete([&] { ++tweenCallbacks; });
    juggler.delayedCall(
        0.3, [&] { ++calls; }, owner, 0);
    // The clip and the timeline live on the stack: the juggler may drop them when the owner goes
    // but must not delete them.
    juggler.add(&clip, owner);
    Timeline timeline;
    int timelineCalls = 0;
    timeline.callAt(0.8, [&] { ++timelineCalls; });
    timeline.play();
    juggler.add(&timeline, owner);
    QCOMPARE(juggler.count(), 4);

    juggler.advanceTime(0.5);
    // Due at 0.3 s and next at 0.6 s, so one call has run by 0.5 s. The timeline's call at 0.8 s
    // is still to come.
    QCOMPARE(calls, 1);
    const int updates = tweenCallbacks;
    const double x = target.x;
    // The disposed row goes through both steps, so the delete that follows has to cope with
    // entries already gone.
    if (ending == Ending::LifetimeEnded)
        Lifetime::ended(owner);
    delete owner; // a disposed owner is deleted later; nothing may run in between either

    QCOMPARE(juggler.count(), 0);
    // Brings the total to 2.0 s, past the end of the tween, further repeats and the timeline's
    // call, so anything left behind would show.
    juggler.advanceTime(0.5);
    juggler.advanceTime(1.0);
    QCOMPARE(tweenCallbacks, updates);
    QCOMPARE(calls, 1);
    QCOMPARE(timelineCalls, 0);
    QCOMPARE(clip.calls, 1);
    QCOMPARE(target.x, x);
}

void TestJuggler::callbackEndsItsOwnOwner_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"lifetime", "delete", "purge", "removeByOwner", "removeTweens", "remove"})
        QTest::newRow(how) << QString(how);
}

// Each of a delayed call, a tween's update and a timeline call ends its own owner (or empties the
// juggler) from inside its callback: nothing of that owner runs afterwards, nothing is touched
// after it is gone (run under a memory checker to see the second part).
void TestJuggler::callbackEndsItsOwnOwner() {
    QFETCH(QString, how);
    Juggler juggler;
    auto* owner = new TestTarget;
    // Turns null if a row deletes the owner, which makes the delete at the end harmless in that
    // row and a real clean-up in the others.
    QPointer<TestTarget> watched(owner);
    auto end = [&] {
        // The remove row is not handled here, since it needs the call itself and not the owner.
        if (how == "lifetime")
            Lifetime::ended(owner);
        else if (how == "delete")
            delete owner;
        else if (how == "purge")
            juggler.purge();
        else if (how == "removeByOwner")
            juggler.removeByOwner(owner);
        else if (how == "removeTweens")
            juggler.removeTweens(owner), juggler.removeByOwner(owner);
    };
    QStringList log;
    // Declared before it is assigned because the callback captures the variable by reference; it
    // is set by the time the callback runs.
    QPointer<DelayedCall> call;
    call = juggler.delayedCall(
        0.25,
        [&] {
            log << "call";
            if (how == "remove")
                juggler.remove(call);
            else
                end();
        },
        owner, 0);
    // The owner is also the tween's target, so that removal by owner and removal by target both
    // reach it.
    juggler.tween(owner, 1.0)->animate("x", 10)->onUpdate([&] { log << "update"; })->onComplete([&] {
        log << "complete";
    });

    juggler.advanceTime(0.1);
    QCOMPARE(log, (QStringList{"update"}));
    // 0.3 s in total passes the call's 0.25 s. The call was added first and so is advanced first,
    // with the tween still waiting its turn in the same pass.
    juggler.advanceTime(0.2); // the call comes first and ends the owner: the tween's update must not run
    // Removing just the call leaves the tween alone, which then updates in that same advance.
    const QStringList expected =
        how == "remove" ? QStringList{"update", "call", "update"} : QStringList{"update", "call"};
    QCOMPARE(log, expected);
    // Another 2.5 s: enough for the tween of 1 s to complete and for an endless call to fire
    // again, had either survived wrongly.
    for (int i = 0; i < 10; ++i)
        juggler.advanceTime(0.25);
    if (how == "remove") {
        QVERIFY(log.endsWith("complete"));
        QCOMPARE(log.count("call"), 1);
    } else {
        QCOMPARE(log, expected);
        QCOMPARE(juggler.count(), 0);
    }
    // Null in each row: the juggler deletes the calls it made once they are removed, even from
    // within their own callback.
    QVERIFY(call.isNull());
    delete watched.data();
}

void TestJuggler::timelineDeletedByItsOwnCall() {
    Juggler juggler;
    TestTarget target;
    QStringList log;
    auto* timeline = new Timeline;
    timeline->append((new Tween(&target, 0.2))->animate("x", 10))
        ->call([&] {
            log << "first";
            delete timeline;
        })
        ->call([&] { log << "second"; })
        ->append((new Tween(&target, 0.2))->animate("x", 0));
    timeline->play();
    // The timeline is its own owner, so deleting it ends both roles at once.
    juggler.add(timeline, timeline);
    for (int i = 0; i < 10; ++i)
        juggler.advanceTime(0.1);
    // Both calls sit at 0.2 s. The first deletes the timeline, so the loop that runs them has to
    // stop before the second.
    QCOMPARE(log, QStringList{"first"});
    QCOMPARE(juggler.count(), 0);
    // The tween back to 0 never started, so x keeps the end value of the first one.
    QCOMPARE(target.x, 10.0);
}

void TestJuggler::targetGoneCancelsItsTweens_data() {
    addEndingRows();
}

void TestJuggler::targetGoneCancelsItsTweens() {
    QFETCH(Ending, ending);
    Juggler juggler;
    QObject owner;
    auto* target = new TestTarget;
    int completes = 0;
    juggler.tween(target, 1.0, &owner)->animate("x", 10)->onComplete([&] { ++completes; });
    // A user's own tween, added to the juggler.
    auto mine = std::make_unique<Tween>(target, 1.0);
    mine->animate("y", 10)->onComplete([&] { ++completes; });
    // The tween stays the property of the unique_ptr: when its target goes, the juggler drops the
    // entry without deleting it.
    juggler.add(mine.get(), &owner);
    juggler.advanceTime(0.5);
    if (ending == Ending::LifetimeEnded) {
        Lifetime::ended(target);
        // Cancelled by the end of the target's lifetime already, before the object is deleted.
        QVERIFY(mine->isCancelled());
    }
    delete target;
    QCOMPARE(juggler.count(), 0);
    juggler.advanceTime(1.0);
    QCOMPARE(completes, 0);
}

// Each row advances by frames × frame seconds. A repeat count of 0 means without end, so such a
// call is never complete.
void TestJuggler::repeatingDelayedCalls_data() {
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<double>("frame");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("expectedCalls");
    QTest::addColumn<bool>("complete");
    QTest::newRow("once, after a second") << 1.0 << 1 << 0.25 << 3 << 0 << false;
    QTest::newRow("once, fired") << 1.0 << 1 << 0.25 << 8 << 1 << true;
    QTest::newRow("1 s ten times, over 12 s") << 1.0 << 10 << 1.0 / 60 << 720 << 10 << true;
    // 19 × 0.5 = 9.5 s holds nine whole seconds; the tenth call is still due and the entry stays.
    QTest::newRow("1 s ten times, after 9.5 s") << 1.0 << 10 << 0.5 << 19 << 9 << false;
    QTest::newRow("for ever, after 7.2 s") << 1.0 << 0 << 0.1 << 72 << 7 << false;
    // Calls fall due at 0.5, 1.0 and 1.5 s, all inside the one frame of 5 s, and none may be
    // skipped.
    QTest::newRow("one long frame makes every due call") << 0.5 << 3 << 5.0 << 1 << 3 << true;
    QTest::newRow("no interval: next advance") << 0.0 << 1 << 0.1 << 5 << 1 << true;
    // With no interval, catching up on due calls would use up all repeats in one advance; instead
    // three advances make three of the four.
    QTest::newRow("no interval, repeating: once an advance") << 0.0 << 4 << 0.1 << 3 << 3 << false;
}

void TestJuggler::repeatingDelayedCalls() {
    QFETCH(double, interval);
    QFETCH(int, repeatCount);
    QFETCH(double, frame);
    QFETCH(int, frames);
    QFETCH(int, expectedCalls);
    QFETCH(bool, complete);
    Juggler juggler;
    QObject owner;
    int calls = 0;
    // Watched through a QPointer because the juggler deletes the call when it completes.
    QPointer<DelayedCall> call = juggler.delayedCall(
        interval, [&] { ++calls; }, &owner, repeatCount);
    QCOMPARE(call->repeatCount(), repeatCount);
    for (int i = 0; i < frames; ++i)
        juggler.advanceTime(frame);
    QCOMPARE(calls, expectedCalls);
    // A complete call leaves the juggler and is deleted.
    QCOMPARE(call.isNull(), complete);
    QCOMPARE(juggler.count(), complete ? 0 : 1);
    if (!complete)
        QCOMPARE(call->callCount(), expectedCalls);
}

void TestJuggler::addRemoveContains() {
    Juggler juggler;
    CountingAnimatable clip;
    juggler.add(&clip, &clip);
    // A second add of the same entry changes nothing; otherwise the clip would be advanced twice a
    // frame.
    juggler.add(&clip, &clip);
    QVERIFY(juggler.contains(&clip));
    QCOMPARE(juggler.count(), 1);
    juggler.advanceTime(0.5);
    QCOMPARE(clip.calls, 1);
    QCOMPARE(clip.total, 0.5);
    juggler.remove(&clip);
    QVERIFY(!juggler.contains(&clip));
    juggler.advanceTime(0.5);
    QCOMPARE(clip.calls, 1);

    // A QObject entry that is destroyed leaves by itself.
    auto* other = new CountingAnimatable;
    QObject owner;
    // The owner stays alive, so it is the entry's own destruction that takes it out.
    juggler.add(other, &owner);
    delete other;
    QCOMPARE(juggler.count(), 0);
    juggler.advanceTime(0.5);

    // Negative and non-finite times are not advanced.
    juggler.add(&clip, &clip);
    juggler.advanceTime(-1);
    juggler.advanceTime(std::numeric_limits<double>::infinity());
    QCOMPARE(clip.calls, 1);
}

void TestJuggler::addedDuringAnAdvanceWaitsForTheNext() {
    Juggler juggler;
    CountingAnimatable first, second;
    // Adds to the juggler while it is walking its entries. The new one must not get the 0.1 s that
    // passed before it was there.
    first.onAdvance = [&] { juggler.add(&second, &second); };
    juggler.add(&first, &first);
    juggler.advanceTime(0.1);
    QCOMPARE(second.calls, 0);
    first.onAdvance = nullptr;
    juggler.advanceTime(0.1);
    QCOMPARE(second.calls, 1);
}

void TestJuggler::removeTweensReachesIntoTimelines() {
    Juggler juggler;
    TestTarget a, b;
    QObject owner;
    juggler.tween(&a, 1.0, &owner)->animate("x", 10);
    juggler.tween(&b, 1.0, &owner)->animate("x", 10);
    Timeline timeline;
    timeline.append((new Tween(&a, 1.0))->animate("y", 10))
        ->appendParallel({(new Tween(&b, 1.0))->animate("y", 10)});
    timeline.play();
    juggler.add(&timeline, &owner);
    juggler.removeTweens(&a);
    // The timeline itself stays, as it still holds b's child; only a's part of it is stopped.
    QCOMPARE(juggler.count(), 2); // b's tween and the timeline
    // 3 s cover both one-second steps of the timeline.
    for (int i = 0; i < 30; ++i)
        juggler.advanceTime(0.1);
    QCOMPARE(a.x, 0.0);
    QCOMPARE(a.y, 0.0);
    QCOMPARE(b.x, 10.0);
    QCOMPARE(b.y, 10.0);
}

void TestJuggler::frameClockDrivesTheJuggler() {
    FrameClock clock(FrameClock::Mode::Manual);
    Juggler juggler;
    connect(&clock, &FrameClock::frame, &juggler, &Juggler::advanceTime);
    TestTarget target;
    juggler.tween(&target, 1.0)->animate("x", 60)->ease(Ease::Linear);
    for (int i = 0; i < 30; ++i)
        clock.advance(1.0 / 60);
    // 30 frames are 0.5 s, and the linear ease puts x at 60 × 0.5 = 30.
    QVERIFY(std::abs(target.x - 30) < 1e-9);
    clock.stop(); // the application asleep: nothing moves
    clock.advance(1.0);
    QVERIFY(std::abs(target.x - 30) < 1e-9);
    clock.start();
    clock.advance(0.5);
    QCOMPARE(target.x, 60.0);
    // 0.5 s before the stop and 0.5 s after; the second offered while stopped is lost, not made up
    // later.
    QCOMPARE(juggler.elapsedTime(), 1.0);
}

QTEST_GUILESS_MAIN(TestJuggler)
#include "tst_juggler.moc"
