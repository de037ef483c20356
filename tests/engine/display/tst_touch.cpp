/*
 * Checks how touches injected into a Stage become TouchEvents, who receives them, and how a Button
 * turns them into TRIGGERED. Tests feed samples through injectTouch, or several at once through
 * processTouches, in stage coordinates and without a window. The stage picks a target when a touch
 * begins, keeps it until the touch ends, and sends the event from that target up through its
 * parents. Listeners write what they hear into a log whose order and content are compared. A touch
 * needs Began before Moved or Ended, while a hover stands alone.
 */
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchEvent.h"

#include <QPixmap>
#include <QTest>

using namespace kf;

// The macro must stand at global scope, outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(kf::TouchPhase)

namespace {
// Logs "<listener>:<phase of the listener's touch>" for every touch event reaching `listener`.
void record(DisplayObject* listener, QStringList& log) {
    // The log is captured by reference, so it must live for as long as touches are sent to the
    // listener.
    listener->addEventListener(TouchEvent::TOUCH, [listener, &log](Event& e) {
        auto& te = static_cast<TouchEvent&>(e);
        const std::optional<Touch> t = te.getTouch(listener);
        // Indexed by the enum's number, so the order must match TouchPhase; a phase added there
        // needs a name here, or the index runs past the array.
        static const char* names[] = {"hover", "began", "moved", "stationary", "ended"};
        log.append(listener->name() + ":" + (t ? names[int(t->phase)] : "none"));
    });
}

// A named 100 x 100 (or w x h) quad at x on the stage.
Quad* namedQuad(Stage& stage, const QString& name, double x = 0, double size = 100) {
    auto* q = new Quad(size, size);
    q->setName(name);
    q->setX(x);
    stage.addChild(q);
    return q;
}

Texture solid(int w, int h, const QColor& color) {
    QPixmap p(w, h);
    // A new QPixmap has undefined content until it is filled.
    p.fill(color);
    return Texture(p);
}
} // namespace

class TestTouch : public QObject {
    Q_OBJECT
private slots:
    void bubblesFromTargetToStage() {
        Stage stage;
        stage.setName("stage");
        auto* box = new Sprite;
        box->setName("box");
        auto* q = new Quad(50, 50);
        q->setName("quad");
        box->addChild(q);
        stage.addChild(box);
        QStringList log;
        // Listeners are added from the stage inwards, the reverse of the expected log, so the
        // order must come from bubbling and not from registration.
        record(&stage, log);
        record(box, log);
        record(q, log);
        QList<EventDispatcher*> targets;
        q->addEventListener(TouchEvent::TOUCH, [&](Event& e) { targets.append(e.target()); });

        stage.injectTouch(0, TouchPhase::Began, QPointF(10, 10));
        QCOMPARE(log, QStringList({"quad:began", "box:began", "stage:began"}));
        QCOMPARE(targets, QList<EventDispatcher*>({q}));
    }

    void touchKeepsItsTargetWhenMovingOff() {
        Stage stage;
        // a covers x from 0 to 50 and b from 100 to 150, so x = 120 lies over b alone.
        auto* a = namedQuad(stage, "a", 0, 50);
        auto* b = namedQuad(stage, "b", 100, 50);
        QStringList log;
        record(a, log);
        record(b, log);
        stage.injectTouch(0, TouchPhase::Began, QPointF(10, 10));
        stage.injectTouch(0, TouchPhase::Moved, QPointF(120, 10)); // over b now
        stage.injectTouch(0, TouchPhase::Ended, QPointF(120, 10));
        QCOMPARE(log, QStringList({"a:began", "a:moved", "a:ended"}));
        QCOMPARE(stage.numActiveTouches(), 0);
    }

    void touchPositions() {
        Stage stage;
        auto* q = new Quad(100, 100);
        q->setPosition(200, 100);
        q->setScale(2);
        stage.addChild(q);
        // Overwritten by each event, so after both samples it holds the touch as the Moved event
        // reported it.
        std::optional<Touch> got;
        q->addEventListener(TouchEvent::TOUCH,
                            [&](Event& e) { got = static_cast<TouchEvent&>(e).getTouch(q); });
        stage.injectTouch(3, TouchPhase::Began, QPointF(210, 120));
        stage.injectTouch(3, TouchPhase::Moved, QPointF(230, 140));
        QVERIFY(got);
        QCOMPARE(got->id, 3);
        QCOMPARE(got->phase, TouchPhase::Moved);
        QCOMPARE(got->target.data(), q);
        QCOMPARE(got->globalPosition, QPointF(230, 140));
        // Local points undo the quad's position and scale: (230 - 200) / 2 = 15 and (140 - 100) /
        // 2 = 20. The movement is local as well, so 20 stage points become 10.
        QCOMPARE(got->location(), QPointF(15, 20));
        QCOMPARE(got->previousLocation(), QPointF(5, 10));
        QCOMPARE(got->movement(), QPointF(10, 10));
        QCOMPARE(got->location(&stage), QPointF(230, 140));
    }

    void untouchableContainerPassesTouchesBelow() {
        Stage stage;
        auto* under = new Quad(100, 100);
        under->setName("under");
        auto* cover = new Sprite;
        cover->setName("cover");
        auto* coverQuad = new Quad(100, 100);
        coverQuad->setName("coverQuad");
        cover->addChild(coverQuad);
        stage.addChild(under);
        stage.addChild(cover);
        // Set on the container alone. The cover is on top and its quad is still touchable itself,
        // yet the touch must pass both and reach the object below.
        cover->setTouchable(false);
        QStringList log;
        record(under, log);
        record(coverQuad, log);
        stage.injectTouch(0, TouchPhase::Began, QPointF(5, 5));
        QCOMPARE(log, QStringList({"under:began"}));
    }

    void nothingHitLandsOnTheStage() {
        Stage stage;
        stage.setName("stage");
        QStringList log;
        record(&stage, log);
        stage.injectTouch(0, TouchPhase::Began, QPointF(600, 300));
        stage.injectTouch(0, TouchPhase::Ended, QPointF(600, 300));
        QCOMPARE(log, QStringList({"stage:began", "stage:ended"}));
    }

    void multiTouch() {
        Stage stage;
        auto* left = namedQuad(stage, "left");
        auto* right = namedQuad(stage, "right", 500);
        QStringList log;
        record(left, log);
        record(right, log);
        QList<int> seenCounts;
        right->addEventListener(TouchEvent::TOUCH, [&](Event& e) {
            seenCounts.append(static_cast<TouchEvent&>(e).touches().size());
        });

        // Both samples go in as one batch, and each target is sent its own event.
        stage.processTouches({{1, TouchPhase::Began, {10, 10}}, {2, TouchPhase::Began, {510, 10}}});
        QCOMPARE(log, QStringList({"left:began", "right:began"}));
        QCOMPARE(stage.numActiveTouches(), 2);

        // Only the right finger moves: only the right target hears of it, the left touch rides
        // along as stationary.
        log.clear();
        // The first finger is absent from this batch but still held down, so the event's list of
        // touches counts 2.
        stage.processTouches({{2, TouchPhase::Moved, {520, 20}}});
        QCOMPARE(log, QStringList({"right:moved"}));
        QCOMPARE(seenCounts.last(), 2);

        log.clear();
        // A sample given as Stationary sends nothing to its target but keeps the touch active, so
        // 1 remains after the other ends.
        stage.processTouches({{1, TouchPhase::Ended, {10, 10}}, {2, TouchPhase::Stationary, {520, 20}}});
        QCOMPARE(log, QStringList({"left:ended"}));
        QCOMPARE(stage.numActiveTouches(), 1);
    }

    void strayPhasesAreIgnored() {
        Stage stage;
        QStringList log;
        stage.setName("stage");
        record(&stage, log);
        // No touch with this id has begun, so there is no target to send to and the samples must
        // not create one.
        stage.injectTouch(9, TouchPhase::Moved, QPointF(1, 1));
        stage.injectTouch(9, TouchPhase::Ended, QPointF(1, 1));
        QVERIFY(log.isEmpty());
    }

    void hoverGoesToTheObjectUnderThePointer() {
        Stage stage;
        auto* q = new Quad(10, 10);
        q->setName("q");
        stage.addChild(q);
        QStringList log;
        record(q, log);
        stage.injectTouch(0, TouchPhase::Hover, QPointF(5, 5));
        // Outside the 10 x 10 quad. The quad is not told that the pointer has left, and hovering
        // never counts as an active touch.
        stage.injectTouch(0, TouchPhase::Hover, QPointF(50, 50));
        QCOMPARE(log, QStringList({"q:hover"}));
        QCOMPARE(stage.numActiveTouches(), 0);
    }

    void targetDisposedDuringATouch() {
        Stage stage;
        auto* q = new Quad(10, 10);
        stage.addChild(q);
        int stageEvents = 0;
        stage.addEventListener(TouchEvent::TOUCH, [&](Event&) { ++stageEvents; });
        stage.injectTouch(0, TouchPhase::Began, QPointF(5, 5));
        QCOMPARE(stageEvents, 1);
        // Disposed between Began and Ended. The stage must notice that the target is gone, and
        // still drop the touch when it ends, or the count would stay at 1.
        q->dispose();
        stage.injectTouch(0, TouchPhase::Ended, QPointF(5, 5)); // no target any more: nothing sent
        QCOMPARE(stageEvents, 1);
        QCOMPARE(stage.numActiveTouches(), 0);
        // Carries out pending deleteLater() calls now, since no event loop runs inside the test to
        // do so.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- Button

    void buttonTriggers_data() {
        QTest::addColumn<QList<QPointF>>("path"); // began, moves..., ended
        QTest::addColumn<int>("triggered");
        QTest::newRow("tap") << QList<QPointF>{{110, 110}, {110, 110}} << 1;
        // The button covers x from 100 to 200 and y from 100 to 140, so the release at (199, 139)
        // is just inside its far corner.
        QTest::newRow("wiggle inside") << QList<QPointF>{{110, 110}, {150, 120}, {199, 139}} << 1;
        QTest::newRow("slide off and release outside")
            << QList<QPointF>{{110, 110}, {300, 300}, {300, 300}} << 0;
        QTest::newRow("slide off and back")
            << QList<QPointF>{{110, 110}, {300, 300}, {120, 120}, {120, 120}} << 1;
        // This touch's target is the stage, where it began. Moving over the button later does not
        // hand it over, so the button hears nothing.
        QTest::newRow("began outside, released inside")
            << QList<QPointF>{{50, 50}, {110, 110}, {110, 110}} << 0;
    }
    void buttonTriggers() {
        QFETCH(QList<QPointF>, path);
        QFETCH(int, triggered);
        Stage stage;
        auto* button = new Button(solid(100, 40, Qt::blue), "OK");
        button->setPosition(100, 100);
        stage.addChild(button);
        int count = 0, bubbled = 0;
        button->addEventListener(Button::TRIGGERED, [&](Event&) { ++count; });
        stage.addEventListener(Button::TRIGGERED, [&](Event&) { ++bubbled; });
        stage.injectTouch(0, TouchPhase::Began, path.first());
        // Sends the points between the first and the last. A tap has just two, so the loop does
        // not run.
        for (int i = 1; i < path.size() - 1; ++i)
            stage.injectTouch(0, TouchPhase::Moved, path[i]);
        stage.injectTouch(0, TouchPhase::Ended, path.last());
        QCOMPARE(count, triggered);
        QCOMPARE(bubbled, triggered);
        // Holds for all rows, whether the touch ended on the button, ended elsewhere or never
        // belonged to it.
        QVERIFY(!button->isDown());
    }

    void buttonLooksPressedWhileDownOnIt() {
        Stage stage;
        auto* button = new Button(solid(100, 40, Qt::blue), {}, solid(100, 40, Qt::red));
        stage.addChild(button);
        const QRectF upBounds = button->bounds(&stage);
        stage.injectTouch(0, TouchPhase::Began, QPointF(50, 20));
        QVERIFY(button->isDown());
        const QRectF downBounds = button->bounds(&stage);
        QVERIFY(downBounds.width() < upBounds.width());
        QCOMPARE(downBounds.center(), upBounds.center()); // shrinks about its centre
        // The point is so near the corner that the shrunken picture may not cover it. If the touch
        // area shrank too, a press at the edge would count as off the button as soon as it went
        // down.
        QCOMPARE(button->hitTest(QPointF(2, 2)), button); // the touch area does not shrink
        stage.injectTouch(0, TouchPhase::Moved, QPointF(500, 500));
        QVERIFY(!button->isDown());
        // The bounds must return exactly, so that repeated presses leave no drift in place or
        // size.
        QCOMPARE(button->bounds(&stage), upBounds);
        stage.injectTouch(0, TouchPhase::Moved, QPointF(50, 20));
        QVERIFY(button->isDown());
        stage.injectTouch(0, TouchPhase::Ended, QPointF(50, 20));
        QVERIFY(!button->isDown());
    }

    void disabledButtonDoesNothing() {
        Stage stage;
        auto* button = new Button(solid(100, 40, Qt::blue), "Go");
        stage.addChild(button);
        QCOMPARE(button->text(), QString("Go"));
        int count = 0;
        button->addEventListener(Button::TRIGGERED, [&](Event&) { ++count; });
        button->setEnabled(false);
        stage.injectTouch(0, TouchPhase::Began, QPointF(5, 5));
        QVERIFY(!button->isDown());
        stage.injectTouch(0, TouchPhase::Ended, QPointF(5, 5));
        QCOMPARE(count, 0);
        // Starts again with a new touch: the one made while disabled has ended and must leave
        // nothing behind that stops this tap from counting.
        button->setEnabled(true);
        stage.injectTouch(0, TouchPhase::Began, QPointF(5, 5));
        stage.injectTouch(0, TouchPhase::Ended, QPointF(5, 5));
        QCOMPARE(count, 1);
    }

    void triggeredListenerMayDisposeTheButton() {
        Stage stage;
        auto* button = new Button(solid(100, 40, Qt::blue));
        stage.addChild(button);
        // The button goes away while its own event is still being sent. Its deletion has to wait
        // until that call is over, because the running listener is held by the button.
        button->addEventListener(Button::TRIGGERED, [button](Event&) { button->dispose(); });
        stage.injectTouch(0, TouchPhase::Began, QPointF(5, 5));
        stage.injectTouch(0, TouchPhase::Ended, QPointF(5, 5));
        // The button leaves its parent at once, before the deferred deletion below is carried out.
        QCOMPARE(stage.numChildren(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// QTEST_MAIN creates the application object first, which the pixmaps made in solid() depend on.
QTEST_MAIN(TestTouch)
#include "tst_touch.moc"
