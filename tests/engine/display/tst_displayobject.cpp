/*
 * Covers the base behaviour of display objects: coordinate mapping, bounds, the child list,
 * hit-testing and disposal. Every object has a place in three structures, the display tree, Qt's
 * object tree and the graphics scene, and the tests check that a change to the child list reaches
 * all of them. Removing a child hands it back to the caller, whereas disposing ends it at once and
 * leaves the deletion to the event loop. No event loop runs inside a test, so flushDeletes()
 * stands in for it wherever the real deletion matters.
 */
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/event/Lifetime.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QTest>
#include <QtMath>

using namespace kf;

namespace {
bool near(const QPointF& a, const QPointF& b) {
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}
void flushDeletes() {
    // Deferred deletes are handled only when asked for by type here, as a plain sendPostedEvents()
    // call leaves them in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestDisplayObject : public QObject {
    Q_OBJECT
private slots:
    // --- transforms

    void localToGlobal_data() {
        QTest::addColumn<QPointF>("local");
        QTest::addColumn<QPointF>("global");
        // outer: at (100, 50), rotated a quarter turn clockwise, scale 2.
        // inner: at (10, 0) in outer, pivot (5, 5), scale (1, 3).
        // inner local p -> outer: (10 + (p.x - 5), 0 + 3 (p.y - 5))
        // outer q -> stage: (100 - 2 q.y, 50 + 2 q.x)   (x axis turns onto +y, y onto -x)
        QTest::newRow("pivot maps onto the inner position") << QPointF(5, 5) << QPointF(100, 70);
        QTest::newRow("along inner x") << QPointF(6, 5) << QPointF(100, 72);
        // Local (5, 6) becomes (10, 3) in outer, and then (100 - 2 * 3, 50 + 2 * 10) = (94, 70).
        QTest::newRow("along inner y, scaled by 3 then 2") << QPointF(5, 6) << QPointF(94, 70);
        QTest::newRow("inner origin") << QPointF(0, 0) << QPointF(130, 60);
    }
    void localToGlobal() {
        QFETCH(QPointF, local);
        QFETCH(QPointF, global);
        Stage stage;
        auto* outer = new Sprite;
        outer->setPosition(100, 50);
        outer->setRotation(M_PI / 2);
        outer->setScale(2);
        auto* inner = new Quad(10, 10);
        inner->setPosition(10, 0);
        inner->setPivot(5, 5);
        // Only y is stretched, so a mix-up of the axes or of the order of scaling and rotation
        // changes the result.
        inner->setScaleY(3);
        outer->addChild(inner);
        stage.addChild(outer);

        QVERIFY2(
            near(inner->localToGlobal(local), global),
            qPrintable(
                QString("%1,%2").arg(inner->localToGlobal(local).x()).arg(inner->localToGlobal(local).y())));
        // The way back must undo the whole chain, pivot and uneven scale included.
        QVERIFY(near(inner->globalToLocal(global), local));
    }

    void transformationMatrixBetweenSiblings() {
        Sprite root;
        auto* a = new Sprite;
        auto* b = new Sprite;
        a->setPosition(10, 20);
        b->setPosition(-5, 7);
        b->setRotation(M_PI);
        root.addChild(a);
        root.addChild(b);
        const QPointF p(3, 4);
        // Neither sibling contains the other, so the matrix has to go up to their common parent
        // and down again. The point (3, 4) is (13, 24) in root and (-18, -17) in b, which is
        // turned by half a circle.
        QVERIFY(near(a->transformationMatrix(b).map(p), b->globalToLocal(a->localToGlobal(p))));
    }

    void rotationIsKeptInHalfOpenRange_data() {
        QTest::addColumn<double>("set");
        QTest::addColumn<double>("get");
        QTest::newRow("small") << 1.0 << 1.0;
        QTest::newRow("pi stays") << M_PI << M_PI;
        // The range excludes -pi and includes pi, so each direction has exactly one value.
        QTest::newRow("-pi becomes pi") << -M_PI << M_PI;
        QTest::newRow("full turn and a bit") << 2 * M_PI + 0.5 << 0.5;
        // 1.5 pi lies above the range, so a full turn is taken off: 1.5 pi - 2 pi = -0.5 pi.
        QTest::newRow("three halves clockwise is a quarter anticlockwise") << 1.5 * M_PI << -0.5 * M_PI;
    }
    void rotationIsKeptInHalfOpenRange() {
        QFETCH(double, set);
        QFETCH(double, get);
        Sprite s;
        s.setRotation(set);
        QVERIFY2(qAbs(s.rotation() - get) < 1e-9, qPrintable(QString::number(s.rotation())));
    }

    void propertiesAreReachableByName() {
        Quad q(10, 10);
        const QList<QPair<const char*, double>> values{{"x", 3},        {"y", 4},           {"pivotX", 5},
                                                       {"pivotY", 6},   {"rotation", 0.25}, {"scaleX", 2},
                                                       {"scaleY", 0.5}, {"alpha", 0.75}};
        // setProperty() returns false for a name the class doesn't declare, even though it then
        // stores a dynamic property. Checking the result therefore proves that the property is a
        // declared one.
        for (const auto& [name, value] : values)
            QVERIFY2(q.setProperty(name, value), name);
        QCOMPARE(q.x(), 3.0);
        QCOMPARE(q.y(), 4.0);
        QCOMPARE(q.pivotX(), 5.0);
        QCOMPARE(q.pivotY(), 6.0);
        QCOMPARE(q.rotation(), 0.25); // radians, not degrees
        QCOMPARE(q.scaleX(), 2.0);
        QCOMPARE(q.scaleY(), 0.5);
        QCOMPARE(q.alpha(), 0.75);
        QCOMPARE(q.property("rotation").toDouble(), 0.25);
    }

    void boundsOfASubtree() {
        Sprite root;
        auto* box = new Sprite;
        box->setPosition(100, 100);
        auto* a = new Quad(10, 20);
        auto* b = new Quad(10, 10);
        b->setPosition(30, -10);
        box->addChild(a);
        box->addChild(b);
        root.addChild(box);
        // The first quad covers x 0 to 10 and y 0 to 20, the second x 30 to 40 and y -10 to 0.
        // Together they span 40 x 30 from (0, -10), and the box's own position is added only when
        // root is asked for.
        QCOMPARE(box->bounds(box), QRectF(0, -10, 40, 30));
        QCOMPARE(box->bounds(&root), QRectF(100, 90, 40, 30));
        QCOMPARE(box->width(), 40.0);

        a->setRotation(M_PI / 2); // 10 x 20 turned about its origin: x -20..0, y 0..10
        const QRectF r = a->bounds(box);
        // The cosine of a quarter turn isn't exactly 0 in floating point, so the edges are
        // compared with a tolerance.
        QVERIFY(qAbs(r.left() + 20) < 1e-9 && qAbs(r.width() - 20) < 1e-9 && qAbs(r.height() - 10) < 1e-9);

        box->setClipRect(QRectF(0, 0, 5, 5));
        // Holds only if the bounds lie wholly inside the clip rectangle.
        QCOMPARE(box->bounds(box), QRectF(0, 0, 5, 5).intersected(box->bounds(box)));

        // The clip has cut the box to a width of 5, so a width of 80 needs a scale of 80 / 5 = 16.
        box->setWidth(80); // the scale follows
        QCOMPARE(box->scaleX(), 16.0);
    }

    // --- children

    void childManagement() {
        Sprite root;
        auto* a = new Sprite;
        auto* b = new Sprite;
        auto* c = new Sprite;
        a->setName("a");
        b->setName("b");
        c->setName("c");
        root.addChild(a);
        root.addChild(c);
        // Put between the two others, so the order is a, b, c and not the order of adding.
        root.addChildAt(b, 1);
        QCOMPARE(root.numChildren(), 3);
        QCOMPARE(root.getChildAt(1), b);
        QCOMPARE(root.getChildByName("c"), c);
        QCOMPARE(root.getChildIndex(c), 2);
        QCOMPARE(b->parent(), &root);
        // The Qt parent has to match the display parent, because it is what deletes children along
        // with their parent.
        QCOMPARE(b->QObject::parent(), &root);

        // The index counts in the finished list: once a is taken out, b and c move up and a ends
        // at place 2.
        root.setChildIndex(a, 2);
        QCOMPARE(root.children(), QVector<DisplayObject*>({b, c, a}));
        // The scene draws in the same order.
        QVERIFY(b->graphicsItem()->zValue() < c->graphicsItem()->zValue());
        QVERIFY(c->graphicsItem()->zValue() < a->graphicsItem()->zValue());

        // Adding to another parent moves the child.
        b->addChild(a);
        QCOMPARE(root.numChildren(), 2);
        QCOMPARE(a->parent(), b);
        QCOMPARE(a->graphicsItem()->parentItem(), b->graphicsItem());

        // No cycles.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be added"));
        a->addChild(&root);
        QCOMPARE(root.parent(), nullptr);

        // removeChild hands the child back.
        DisplayObject* removed = root.removeChildAt(0);
        QCOMPARE(removed, b);
        QCOMPARE(b->parent(), nullptr);
        QCOMPARE(b->QObject::parent(), nullptr);
        // A removed child has no parent left to delete it, so that is now up to the caller.
        delete b; // with its child a
        QCOMPARE(root.children(), QVector<DisplayObject*>({c}));
        // An index outside the list gives null on reading and on removing.
        QCOMPARE(root.getChildAt(5), nullptr);
        QCOMPARE(root.removeChildAt(-1), nullptr);
    }

    void removedChildLeavesTheScene() {
        Stage stage;
        auto* s = new Sprite;
        auto* inner = new Quad(1, 1);
        s->addChild(inner);
        stage.addChild(s);
        QCOMPARE(inner->graphicsItem()->scene(), stage.scene());
        QCOMPARE(s->stage(), &stage);
        // Taking out the parent must take the nested quad off the scene too, although the quad
        // itself keeps its parent.
        stage.removeChild(s);
        QCOMPARE(s->graphicsItem()->scene(), nullptr);
        QCOMPARE(inner->graphicsItem()->scene(), nullptr);
        QCOMPARE(inner->stage(), nullptr);
        // Returns the sprite to the stage, which then deletes it at the end of the test.
        stage.addChild(s);
        QCOMPARE(inner->graphicsItem()->scene(), stage.scene());
    }

    void deletingAParentDeletesTheChildren() {
        auto* root = new Sprite;
        // A QPointer turns null when its object is destroyed, so it can be asked after the delete.
        QPointer<DisplayObject> child = root->addChild(new Quad(1, 1));
        delete root;
        QVERIFY(child.isNull());
    }

    // --- hit-testing

    void hitTest_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("expected");
        // back quad 0..100 square; box (at 50, 50) holds front quad 0..20 square; box clip 0..10.
        QTest::newRow("top-most wins") << "" << QPointF(55, 55) << "front";
        QTest::newRow("below the front quad") << "" << QPointF(20, 20) << "back";
        QTest::newRow("nothing") << "" << QPointF(300, 300) << "";
        QTest::newRow("untouchable container hides its subtree")
            << "box untouchable" << QPointF(55, 55) << "back";
        QTest::newRow("untouchable leaf lets through") << "front untouchable" << QPointF(55, 55) << "back";
        QTest::newRow("invisible is not hit") << "box invisible" << QPointF(55, 55) << "back";
        QTest::newRow("inside the clip") << "clip" << QPointF(55, 55) << "front";
        // Stage point (65, 65) is (15, 15) in the box: inside the front quad but beyond the clip's
        // 10, so the hit falls through to the back quad.
        QTest::newRow("outside the clip hits nothing inside") << "clip" << QPointF(65, 65) << "back";
        QTest::newRow("on the mask") << "mask" << QPointF(52, 52) << "front";
        // The mask is 5 x 5 at the box's origin. (52, 52) is (2, 2) in the box and on it, while
        // (60, 60) is (10, 10) and off it, though still over the front quad.
        QTest::newRow("off the mask") << "mask" << QPointF(60, 60) << "back";
        // The quarter turn swings the front quad to the left of the box's position, onto x 30 to
        // 50 and y 50 to 70.
        QTest::newRow("rotated box") << "rotate" << QPointF(45, 55) << "front";
        QTest::newRow("rotated box, old place") << "rotate" << QPointF(65, 55) << "back";
    }
    void hitTest() {
        QFETCH(QString, setup);
        QFETCH(QPointF, point);
        QFETCH(QString, expected);
        Stage stage;
        auto* back = new Quad(100, 100);
        back->setName("back");
        auto* box = new Sprite;
        box->setName("box");
        box->setPosition(50, 50);
        auto* front = new Quad(20, 20);
        front->setName("front");
        box->addChild(front);
        stage.addChild(back);
        stage.addChild(box);
        // Never added to the display tree, so its coordinates are taken as the box's own.
        Quad mask(5, 5);
        if (setup == "box untouchable")
            box->setTouchable(false);
        else if (setup == "front untouchable")
            front->setTouchable(false);
        else if (setup == "box invisible")
            box->setVisible(false);
        else if (setup == "clip")
            box->setClipRect(QRectF(0, 0, 10, 10));
        else if (setup == "mask")
            box->setMask(&mask);
        else if (setup == "rotate")
            box->setRotation(M_PI / 2);

        DisplayObject* hit = stage.hitTest(point);
        // A miss gives the stage itself, written here as an empty name. A null result gets a text
        // that no row expects, so it would fail.
        QString name = hit == &stage ? QString() : (hit ? hit->name() : QString("<none>"));
        QCOMPARE(name, expected);
    }

    void hitTestOfASubtreeUsesStagePoints() {
        Stage stage;
        auto* box = new Sprite;
        box->setPosition(200, 100);
        auto* q = new Quad(10, 10);
        box->addChild(q);
        stage.addChild(box);
        QCOMPARE(box->hitTest(QPointF(205, 105)), q);
        // (5, 5) would lie on the quad if it were read as a point of the box, so this shows that
        // stage coordinates are meant.
        QCOMPARE(box->hitTest(QPointF(5, 5)), nullptr);
    }

    // --- dispose

    void disposeOfASubtree() {
        QList<const QObject*> ended;
        const Lifetime::Token token = Lifetime::watch([&](const QObject* o) { ended.append(o); });
        Sprite root;
        auto* box = new Sprite;
        auto* a = new Quad(1, 1);
        auto* b = new Sprite;
        auto* c = new Quad(1, 1);
        b->addChild(c);
        box->addChild(a);
        box->addChild(b);
        root.addChild(box);
        int calls = 0;
        for (DisplayObject* o : {static_cast<DisplayObject*>(box), static_cast<DisplayObject*>(a),
                                 static_cast<DisplayObject*>(c)})
            o->addEventListener("ping", [&](Event&) { ++calls; });
        QPointer<DisplayObject> pBox = box, pA = a, pB = b, pC = c;

        box->dispose();
        // Must come before the first check, because a failing check leaves the function and the
        // watcher would go on writing to a list that no longer exists.
        Lifetime::unwatch(token);
        QCOMPARE(root.numChildren(), 0);
        QVERIFY(box->isDisposed() && a->isDisposed() && b->isDisposed() && c->isDisposed());
        QCOMPARE(box->numChildren(), 0);
        // One announcement for each of the four objects; the lookups below then show that none was
        // reported twice.
        QCOMPARE(ended.size(), 4);
        for (const QObject* o : {static_cast<QObject*>(box), static_cast<QObject*>(a),
                                 static_cast<QObject*>(b), static_cast<QObject*>(c)})
            QVERIFY(ended.contains(o));
        // Listeners are gone at once, the objects live on until the event loop deletes them.
        for (DisplayObject* o : QList<DisplayObject*>{box, a, c}) {
            QVERIFY(!o->hasEventListener("ping"));
            // Dispatching on a disposed object is allowed and simply reaches nobody, so calls
            // stays 0.
            o->dispatchEventWith("ping");
        }
        QCOMPARE(calls, 0);
        // All four still exist until the queued deletes run, so pointers held further up the call
        // stack remain usable for the moment.
        QVERIFY(pBox && pA && pB && pC);
        flushDeletes();
        QVERIFY(!pBox && !pA && !pB && !pC);
    }

    void disposeTwiceAnnouncesOnce() {
        int count = 0;
        const Lifetime::Token token = Lifetime::watch([&](const QObject*) { ++count; });
        auto* q = new Quad(1, 1);
        q->dispose();
        // The pointer is still valid because deletion waits for the event loop. The second call
        // has to notice the earlier one and do nothing.
        q->dispose();
        Lifetime::unwatch(token);
        QCOMPARE(count, 1);
        flushDeletes();
    }

    void listenerDisposingItsSender() {
        Sprite root;
        auto* q = new Quad(1, 1);
        root.addChild(q);
        QPointer<DisplayObject> guard = q;
        QStringList log;
        q->addEventListener("tap", [&](Event& e) {
            log.append("self");
            // Disposes the sender in the middle of its own dispatch, which works only because the
            // object isn't deleted until later.
            static_cast<DisplayObject*>(e.target())->dispose();
        });
        q->addEventListener("tap", [&](Event&) { log.append("after"); });
        root.addEventListener("tap", [&](Event&) { log.append("root"); });
        // The second argument makes the event bubble. Root still hears it, although by then the
        // quad is no longer its child.
        q->dispatchEventWith("tap", true);
        // The listeners after the disposing one are gone; bubbling was fixed before the dispatch.
        QCOMPARE(log, QStringList({"self", "root"}));
        QVERIFY(guard);
        flushDeletes();
        QVERIFY(!guard);
    }

    void removeChildWithDispose() {
        Sprite root;
        QPointer<DisplayObject> q = root.addChild(new Quad(1, 1));
        // With the dispose flag nothing is handed back, so the caller doesn't become the owner of
        // an object that is about to be deleted.
        QCOMPARE(root.removeChild(q, true), nullptr);
        QVERIFY(q && q->isDisposed());
        flushDeletes();
        QVERIFY(!q);
    }
};

QTEST_MAIN(TestDisplayObject)
#include "tst_displayobject.moc"
