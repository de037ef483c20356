/*
 * Drives a MovieClip by hand through advanceTime, with no stage or timer, and checks the frame
 * shown and the COMPLETE events after each step. One table of step lists covers looping, single
 * passes and steps without effect; the other tests cover seeking, pausing, replay, disposal from a
 * listener and a clip without frames. At 10 fps frame i starts at i / 10 s, which the expected
 * numbers rest on.
 */
#include "engine/display/MovieClip.h"

#include <QPixmap>
#include <QTest>

using namespace kf;

namespace {
// Four frames of different colours, so the shown frame can be told from its texture.
QVector<Texture> frames(int n = 4) {
    QVector<Texture> out;
    for (int i = 0; i < n; ++i) {
        QPixmap p(8, 8);
        // Hues 0, 60, 120 and 180 for the default four; a seventh frame would ask for hue 360,
        // outside QColor's range of 0 to 359.
        p.fill(QColor::fromHsv(i * 60, 255, 255));
        out.append(Texture(p));
    }
    return out;
}
} // namespace

class TestMovieClip : public QObject {
    Q_OBJECT
private slots:
    void framesFollowTime_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<int>("completes");
        // 4 frames at 10 fps: 0.4 s a pass.
        QTest::newRow("looping, frame by frame")
            << true << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1} << QList<int>{1, 2, 3, 0, 1} << 0;
        // Two passes of 0.4 s leave 0.15 s, which is in frame 1.
        QTest::newRow("looping, a big step wraps") << true << QList<double>{0.95} << QList<int>{1} << 0;
        QTest::newRow("once, stops on the last frame")
            << false << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1} << QList<int>{1, 2, 3, 3, 3} << 1;
        QTest::newRow("once, a big step completes")
            << false << QList<double>{5.0, 1.0} << QList<int>{3, 3} << 1;
        // The time runs 0.05, 0.10, 0.15: reaching a frame's start exactly already shows it.
        QTest::newRow("half frames") << false << QList<double>{0.05, 0.05, 0.05} << QList<int>{0, 1, 1} << 0;
        QTest::newRow("zero and negative steps do nothing")
            << false << QList<double>{0, -1} << QList<int>{0, 0} << 0;
    }
    void framesFollowTime() {
        QFETCH(bool, loop);
        QFETCH(QList<double>, steps);
        QFETCH(QList<int>, frames);
        QFETCH(int, completes);
        // The fetched list named frames hides the helper, hence the leading ::.
        const QVector<Texture> textures = ::frames();
        MovieClip clip(textures, 10);
        clip.setLoop(loop);
        int completeEvents = 0;
        clip.addEventListener(MovieClip::COMPLETE, [&](Event&) { ++completeEvents; });
        QList<int> shown;
        for (double step : steps) {
            clip.advanceTime(step);
            shown.append(clip.currentFrame());
            // The counter alone could be right while the picture lags, so the texture's key is
            // compared as well.
            QCOMPARE(clip.texture().cacheKey(), textures[clip.currentFrame()].cacheKey());
        }
        QCOMPARE(shown, frames);
        QCOMPARE(completeEvents, completes);
        QCOMPARE(clip.isComplete(), completes > 0);
    }

    void basics() {
        MovieClip clip(frames(), 12);
        QCOMPARE(clip.numFrames(), 4);
        QCOMPARE(clip.totalTime(), 4.0 / 12);
        QVERIFY(clip.loop());
        QVERIFY(clip.isPlaying());
        QCOMPARE(clip.size(), QSizeF(8, 8));
        // A property unknown to Qt would read as 0, so this also shows that alpha can be reached
        // by name.
        QCOMPARE(clip.property("alpha").toDouble(), 1.0);
    }

    void pauseStopAndSetCurrentFrame() {
        MovieClip clip(frames(), 10);
        clip.advanceTime(0.25);
        QCOMPARE(clip.currentFrame(), 2);
        clip.pause();
        clip.advanceTime(0.1);
        QCOMPARE(clip.currentFrame(), 2);
        clip.play();
        // Paused time is not made up: 0.25 + 0.1 gives frame 3, while counting the pause would
        // give 0.45 and wrap to frame 0.
        clip.advanceTime(0.1);
        QCOMPARE(clip.currentFrame(), 3);
        clip.stop();
        QCOMPARE(clip.currentFrame(), 0);
        QVERIFY(!clip.isPlaying());
        clip.advanceTime(0.1);
        QCOMPARE(clip.currentFrame(), 0);
        clip.setCurrentFrame(2);
        QCOMPARE(clip.currentFrame(), 2);
        QCOMPARE(clip.currentTime(), 0.2);
        // Past the end, the index is held to the last frame.
        clip.setCurrentFrame(99);
        QCOMPARE(clip.currentFrame(), 3);
    }

    void completeOnceUntilRewound() {
        MovieClip clip(frames(), 10);
        clip.setLoop(false);
        int completes = 0;
        clip.addEventListener(MovieClip::COMPLETE, [&](Event&) { ++completes; });
        clip.advanceTime(1);
        // At the end play() does not rewind, so the next step brings no second COMPLETE.
        clip.play();
        clip.advanceTime(1);
        QCOMPARE(completes, 1);
        QVERIFY(!clip.isPlaying());
        clip.setCurrentFrame(0);
        QVERIFY(!clip.isComplete());
        // Rewinding after completion is enough to run again without play(); after stop() below,
        // play() is needed.
        clip.advanceTime(1);
        QCOMPARE(completes, 2);
        clip.stop();
        clip.play();
        clip.advanceTime(0.4);
        QCOMPARE(completes, 3);
    }

    void completeListenerMayDisposeTheClip() {
        auto* clip = new MovieClip(frames(), 10);
        clip->setLoop(false);
        QPointer<MovieClip> guard = clip;
        clip->addEventListener(MovieClip::COMPLETE, [clip](Event&) { clip->dispose(); });
        clip->advanceTime(1);
        QVERIFY(guard && clip->isDisposed());
        // Disposal defers the delete, so the clip outlives its own advanceTime; no event loop runs
        // here, so the pending delete is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void emptyClipIsHarmless() {
        MovieClip clip({}, 10);
        clip.advanceTime(1);
        clip.setCurrentFrame(3);
        QCOMPARE(clip.numFrames(), 0);
        QVERIFY(!clip.isComplete());
    }
};

QTEST_MAIN(TestMovieClip)
#include "tst_movieclip.moc"
