/*
 * Exercises an event dispatcher through listeners that write to a log, so that the log's content
 * and order show who was called and when. The tests register plain lambdas, lambdas with an owner,
 * and member functions, dispatch by event type or with an event object, and compare the log. They
 * cover the delicate cases above all: lists that change while a dispatch walks them, dispatchers
 * deleted by their own listeners, and one event object used by two dispatches at once. Node adds
 * the parent link that bubbling climbs.
 */
#include "engine/event/EventDispatcher.h"

#include <QStringList>
#include <QTest>

using kf::Event;
using kf::EventDispatcher;

namespace {

// A dispatcher with a bubble parent, like a display object in a tree.
class Node : public EventDispatcher {
public:
    // Inside the parentheses name and parent mean the parameters, outside them the fields. The
    // parent is a plain pointer that Node neither owns nor clears, so whoever deletes a parent
    // must reset it in the child.
    explicit Node(QString name, Node* parent = nullptr) : name(std::move(name)), parent(parent) {}
    QString name;
    Node* parent;

protected:
    // Bubbling climbs through this link, and a null parent ends the climb. It returns the field's
    // value at the moment of the call, so a listener may change the parent during a dispatch.
    EventDispatcher* bubbleParent() const override { return parent; }
};

// Records member-function calls.
class Recorder {
public:
    // Recorder is an aggregate, so the order of these two fields is the order of the values in
    // Recorder r{&log, "r"}. The log is borrowed and onEvent does not check it for null.
    QStringList* log = nullptr;
    QString tag;
    void onEvent(Event&) { log->append(tag); }
};

// Its type string can also be carried by a plain Event, which lets a test tell delivery by class
// from delivery by string.
class PayloadEvent : public Event {
public:
    PayloadEvent() : Event("payload") {}
    int value = 7;
};

class IntRecorder {
public:
    QList<int> values;
    // The parameter is the subclass, not Event, and this signature is what makes the registration
    // a typed one.
    void onPayload(PayloadEvent& e) { values.append(e.value); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TestEventDispatcher : public QObject {
    Q_OBJECT
private slots:
    void callsListenersInRegistrationOrder() {
        EventDispatcher d;
        QStringList log;
        for (const QString& tag : QStringList{"a", "b", "c"})
            d.addEventListener("go", [&log, tag](Event&) { log.append(tag); });
        // A listener for another type on the same dispatcher must stay silent, or "other" would
        // show up in the log.
        d.addEventListener("other", [&log](Event&) { log.append("other"); });
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"a", "b", "c"}));
    }

    void memberListenerIsAddedOnce() {
        EventDispatcher d;
        QStringList log;
        Recorder r{&log, "r"};
        d.addEventListener("go", &r, &Recorder::onEvent);
        // The same type, object and method form the same registration, so this second call changes
        // nothing and one dispatch logs a single "r".
        d.addEventListener("go", &r, &Recorder::onEvent);
        QVERIFY(d.hasEventListener("go", &r, &Recorder::onEvent));
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"r"}));

        // One removal is enough, as there is only one registration.
        d.removeEventListener("go", &r, &Recorder::onEvent);
        QVERIFY(!d.hasEventListener("go", &r, &Recorder::onEvent));
        // Without an object and method the question is whether the type has any listener left at
        // all.
        QVERIFY(!d.hasEventListener("go"));
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"r"}));
    }

    void sameMethodOfTwoObjectsAreTwoListeners() {
        EventDispatcher d;
        QStringList log;
        // The method is the same for both, so the object has to be part of a listener's identity;
        // otherwise b would be taken for a duplicate of a.
        Recorder a{&log, "a"}, b{&log, "b"};
        d.addEventListener("go", &a, &Recorder::onEvent);
        d.addEventListener("go", &b, &Recorder::onEvent);
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"a", "b"}));
    }

    void typedListenerGetsOnlyItsEventClass() {
        EventDispatcher d;
        IntRecorder r;
        d.addEventListener("payload", &r, &IntRecorder::onPayload);
        PayloadEvent e;
        // Differs from the default 7, so the 42 in the result must have been read from this very
        // object.
        e.value = 42;
        d.dispatchEvent(e);
        d.dispatchEventWith("payload"); // a plain Event of that type: not a PayloadEvent
        QCOMPARE(r.values, QList<int>({42}));
    }

    void removalDuringDispatchSkipsTheRemoved() {
        EventDispatcher d;
        QStringList log;
        // Declared before the first lambda, which captures it by reference, and filled in once the
        // second listener has its id. The lambda reads it only during the dispatch, when the id is
        // known.
        EventDispatcher::ListenerId second = 0;
        d.addEventListener("go", [&](Event&) {
            log.append("first");
            // The list changes while it is being walked: "second" must not run although it was
            // registered when the dispatch began, and "third" must not be skipped in its place.
            d.removeEventListener("go", second);
        });
        second = d.addEventListener("go", [&](Event&) { log.append("second"); });
        d.addEventListener("go", [&](Event&) { log.append("third"); });
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"first", "third"}));
    }

    void listenerRemovingItselfAndAllOthers() {
        EventDispatcher d;
        QStringList log;
        d.addEventListener("go", [&](Event&) {
            log.append("first");
            // Removes the running listener along with the rest. "second" is dropped from the
            // current dispatch, and the later dispatch finds nobody, so "first" is logged once
            // over both.
            d.removeEventListeners("go");
        });
        d.addEventListener("go", [&](Event&) { log.append("second"); });
        d.dispatchEventWith("go");
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"first"}));
        QVERIFY(!d.hasEventListener("go"));
    }

    void listenerAddedDuringDispatchWaitsForTheNext() {
        EventDispatcher d;
        QStringList log;
        bool added = false;
        d.addEventListener("go", [&](Event&) {
            log.append("old");
            // Without the flag each dispatch would add one more listener. The first dispatch logs
            // "old" alone, the next one "old" and then "new", as the newcomer stands at the end of
            // the list.
            if (!added) {
                added = true;
                d.addEventListener("go", [&](Event&) { log.append("new"); });
            }
        });
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"old"}));
        d.dispatchEventWith("go");
        QCOMPARE(log, QStringList({"old", "old", "new"}));
    }

    void removeListenersOwnedBy() {
        EventDispatcher d;
        QStringList log;
        // Only the address matters: any object can serve as an owner key, and the value 0 is not
        // used.
        int owner = 0;
        Recorder r{&log, "member"};
        d.addEventListener(
            "a", [&](Event&) { log.append("owned a"); }, &owner);
        d.addEventListener(
            "b", [&](Event&) { log.append("owned b"); }, &owner);
        // Has no owner, so it must survive both removals and be the one entry in the log.
        d.addEventListener("a", [&](Event&) { log.append("free"); });
        d.addEventListener("b", &r, &Recorder::onEvent);
        d.removeListenersOwnedBy(&owner);
        d.removeListenersOwnedBy(&r); // a member listener is owned by its object
        d.dispatchEventWith("a");
        d.dispatchEventWith("b");
        QCOMPARE(log, QStringList({"free"}));
    }

    void bubblesThroughParentsWithTargetAndCurrentTarget() {
        // Parents come before children here, so on leaving the scope the leaf is destroyed first
        // and no parent pointer outlives its node.
        Node root("root"), mid("mid", &root), leaf("leaf", &mid);
        QStringList log;
        for (Node* n : {&root, &mid, &leaf})
            n->addEventListener("tap", [&log, n](Event& e) {
                // The casts hold because the dispatchers in this test are all Nodes. An entry
                // reads own name, target, current target: at mid, for a tap on leaf, that gives
                // "mid:leaf:mid".
                log.append(n->name + ":" + static_cast<Node*>(e.target())->name + ":" +
                           static_cast<Node*>(e.currentTarget())->name);
            });
        leaf.dispatchEventWith("tap", true);
        QCOMPARE(log, QStringList({"leaf:leaf:leaf", "mid:leaf:mid", "root:leaf:root"}));

        log.clear();
        // With bubbling off, the same tap stays at the leaf although its parents still listen.
        leaf.dispatchEventWith("tap", false);
        QCOMPARE(log, QStringList({"leaf:leaf:leaf"}));
    }

    // Neither row expects "root", as both calls end the bubbling; they differ only in whether the
    // second listener on mid still runs.
    void stopPropagation_data() {
        QTest::addColumn<bool>("immediate");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("stopPropagation: same node finishes") << false << QStringList({"mid 1", "mid 2"});
        QTest::newRow("stopImmediatePropagation: nothing more") << true << QStringList({"mid 1"});
    }
    void stopPropagation() {
        QFETCH(bool, immediate);
        QFETCH(QStringList, expected);
        Node root("root"), mid("mid", &root), leaf("leaf", &mid);
        QStringList log;
        mid.addEventListener("tap", [&](Event& e) {
            log.append("mid 1");
            if (immediate)
                e.stopImmediatePropagation();
            else
                e.stopPropagation();
        });
        mid.addEventListener("tap", [&](Event&) { log.append("mid 2"); });
        root.addEventListener("tap", [&](Event&) { log.append("root"); });
        leaf.dispatchEventWith("tap", true);
        QCOMPARE(log, expected);

        // The kept event object starts afresh on the next dispatch.
        log.clear();
        root.dispatchEventWith("tap", true);
        QCOMPARE(log, QStringList({"root"}));
    }

    void bubblingPathIsFixedWhenDispatchStarts() {
        Node root("root"), other("other"), leaf("leaf", &root);
        QStringList log;
        // Moves the leaf to another parent in mid-dispatch. The path from leaf to root was already
        // taken, so root hears this tap and other does not.
        leaf.addEventListener("tap", [&](Event&) { leaf.parent = &other; });
        root.addEventListener("tap", [&](Event&) { log.append("root"); });
        other.addEventListener("tap", [&](Event&) { log.append("other"); });
        leaf.dispatchEventWith("tap", true);
        QCOMPARE(log, QStringList({"root"}));
    }

    void listenerDestroyingTheDispatcher() {
        QStringList log;
        auto* d = new EventDispatcher;
        d->addEventListener("go", [&](Event&) {
            log.append("first");
            // The delete comes last, as the lambda reaches its captures through a closure that the
            // dispatcher may destroy with itself. The running dispatch must then end without
            // calling "second".
            delete d;
        });
        d->addEventListener("go", [&](Event&) { log.append("second"); });
        d->dispatchEventWith("go");
        QCOMPARE(log, QStringList({"first"}));
    }

    void listenerDestroyingAParentStopsBubblingThere() {
        QStringList log;
        Node root("root");
        auto* mid = new Node("mid", &root);
        Node leaf("leaf", mid);
        leaf.addEventListener("tap", [&](Event&) {
            log.append("leaf");
            delete mid;
            // The leaf would otherwise keep a pointer to the deleted node. The tap does not jump
            // over the gap either: root was on the path behind mid but is not reached.
            leaf.parent = nullptr;
        });
        mid->addEventListener("tap", [&](Event&) { log.append("mid"); });
        root.addEventListener("tap", [&](Event&) { log.append("root"); });
        leaf.dispatchEventWith("tap", true);
        QCOMPARE(log, QStringList({"leaf"}));
    }

    void dispatchEventWithKeepsOneEventPerType() {
        EventDispatcher d;
        QList<const Event*> seen;
        QVariantList data;
        d.addEventListener("go", [&](Event& e) {
            seen.append(&e);
            // The data has to be read out during the dispatch, since the next one puts its own
            // value, 2 after 1, into the same event object. The pointers in seen are compared, not
            // followed.
            data.append(e.data());
        });
        d.dispatchEventWith("go", false, 1);
        d.dispatchEventWith("go", false, 2);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], seen[1]);
        QCOMPARE(data, QVariantList({1, 2}));
    }

    void nestedDispatchOfTheSameEventKeepsTheOuterTarget() {
        // A listener forwards the event it got to another dispatcher; the rest of the first
        // dispatch still sees its own target and bubbling still goes on.
        Node root("root"), leaf("leaf", &root), elsewhere("elsewhere");
        QStringList log;
        // Runs a whole inner dispatch with the same object, which makes elsewhere its target. For
        // the second leaf listener the target must be the leaf again, giving "leaf:leaf", and root
        // must still see the leaf as target.
        leaf.addEventListener("tap", [&](Event& e) { elsewhere.dispatchEvent(e); });
        elsewhere.addEventListener(
            "tap", [&](Event& e) { log.append("elsewhere:" + static_cast<Node*>(e.target())->name); });
        leaf.addEventListener("tap",
                              [&](Event& e) { log.append("leaf:" + static_cast<Node*>(e.target())->name); });
        root.addEventListener("tap", [&](Event& e) {
            log.append("root:" + static_cast<Node*>(e.target())->name + ":" +
                       static_cast<Node*>(e.currentTarget())->name);
        });
        Event e("tap", true);
        leaf.dispatchEvent(e);
        QCOMPARE(log, QStringList({"elsewhere:elsewhere", "leaf:leaf", "root:leaf:root"}));
        // Once the outer dispatch is over, the event no longer points at a dispatcher.
        QCOMPARE(e.currentTarget(), nullptr);
    }
};

// No window or pixmap is used, so a core application is enough. The moc output has to be included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEventDispatcher)
#include "tst_eventdispatcher.moc"
