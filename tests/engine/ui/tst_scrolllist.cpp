// The vertical scrolling list, the picker that opens one in a callout, and the tabs of the
// controls kit.

#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/ui/PickerList.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/TabGroup.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

namespace {
kf::Texture solid(int w, int h, QColor color = Qt::blue) {
    QPixmap p(w, h);
    p.fill(color);
    return kf::Texture(p);
}

QVariantList numbers(int n) {
    QVariantList items;
    for (int i = 0; i < n; ++i)
        items << i;
    return items;
}

// Rows of 100 points, with a count of how many were made.
struct Rows {
    int made = 0;
    double height = 100;
    kf::ScrollList::Factory factory() {
        return [this](const QVariant&, int) -> kf::DisplayObject* {
            ++made;
            return new kf::Quad(200, height, Qt::red);
        };
    }
};

void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestScrollList : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;

    // A drag on the stage, one juggler frame of 1/60 s between the moves.
    void drag(double x, double fromY, double toY, int steps = 6) {
        m_stage->injectTouch(0, kf::TouchPhase::Began, {x, fromY});
        for (int i = 1; i <= steps; ++i) {
            kf::Juggler::main().advanceTime(1.0 / 60);
            m_stage->injectTouch(0, kf::TouchPhase::Moved, {x, fromY + (toY - fromY) * i / steps});
        }
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {x, toY});
    }
    static void frames(double seconds) {
        for (int i = 0, n = qRound(seconds * 60); i < n; ++i)
            kf::Juggler::main().advanceTime(1.0 / 60);
    }

private slots:
    void init() {
        kf::Juggler::main().purge();
        m_stage = new kf::Stage(this);
    }
    void cleanup() {
        delete m_stage;
        flush();
        kf::Juggler::main().purge();
    }

    // A thousand rows: only those within a view's height of the view are made, only those in the
    // view show, and scrolling makes the next ones as they come near.
    void rowsAreMadeAsTheyComeIntoView() {
        Rows rows;
        auto* list = new kf::ScrollList(300, 400);
        m_stage->addChild(list);
        list->setGap(10);
        list->setRendererFactory(rows.factory());
        list->setItems(numbers(1000));
        QCOMPARE(list->numItems(), 1000);
        // Rows 0..7 reach down to 2 views (800 points): 8 rows of 110.
        QCOMPARE(rows.made, 8);
        QCOMPARE(list->visibleRange(), qMakePair(0, 3));
        QVERIFY(list->renderer(3)->visible());
        QVERIFY(!list->renderer(4)->visible());
        QVERIFY(!list->renderer(8));
        QCOMPARE(list->contentHeight(), 1000 * 110.0 - 10);
        QCOMPARE(list->maxVerticalScrollPosition(), 1000 * 110.0 - 10 - 400);

        list->setVerticalScrollPosition(5500); // row 50 at the top
        QCOMPARE(list->visibleRange(), qMakePair(50, 53));
        QVERIFY(list->renderer(50)->visible());
        QCOMPARE(list->renderer(50)->y(), 5500.0);
        QCOMPARE(list->renderer(50)->bounds(nullptr).top(), 0.0);
        QVERIFY(!list->renderer(3)->visible());
        QVERIFY(rows.made < 40);
        QVERIFY(!list->renderer(100));

        list->scrollToIndex(999);
        QCOMPARE(list->verticalScrollPosition(), list->maxVerticalScrollPosition());
        QCOMPARE(list->visibleRange().second, 999);
        QVERIFY(rows.made < 60);
    }

    // Rows of varying height: a made row takes its own height, the rows below move, and
    // layoutRows() follows a row that grew.
    void rowsOfVaryingHeight() {
        auto* list = new kf::ScrollList(300, 400);
        m_stage->addChild(list);
        list->setPadding(14, 0, 0, 5);
        list->setEstimatedItemHeight(50);
        list->setRendererFactory([](const QVariant& item, int) -> kf::DisplayObject* {
            return new kf::Quad(100, 60 + 20 * item.toInt(), Qt::red);
        });
        list->setItems(numbers(3));
        QCOMPARE(list->rowTop(0), 14.0);
        QCOMPARE(list->rowTop(1), 14.0 + 60);
        QCOMPARE(list->rowTop(2), 14.0 + 60 + 80);
        QCOMPARE(list->renderer(1)->x(), 5.0);
        QCOMPARE(list->renderer(2)->y(), 154.0);

        auto* grown = static_cast<kf::Quad*>(list->renderer(0));
        grown->setSize({100, 160});
        QCOMPARE(list->renderer(1)->y(), 74.0); // not until told
        list->layoutRows();
        QCOMPARE(list->renderer(1)->y(), 174.0);
        QCOMPARE(list->renderer(2)->y(), 254.0);

        list->removeItemAt(0);
        QCOMPARE(list->numItems(), 2);
        QCOMPARE(list->itemAt(0).toInt(), 1);
        QCOMPARE(list->renderer(0)->y(), 14.0);
        QCOMPARE(list->indexOfRenderer(list->renderer(1)), 1);
    }

    // A drag moves the rows with the finger; a quick one keeps them moving after the lift, slower
    // and slower until they stop; the ends hold.
    void dragAndFlick() {
        Rows rows;
        auto* list = new kf::ScrollList(300, 400);
        m_stage->addChild(list);
        list->setRendererFactory(rows.factory());
        list->setItems(numbers(100));
        int scrolls = 0;
        list->addEventListener(kf::ScrollList::SCROLL, [&scrolls](kf::Event&) { ++scrolls; });

        // Slow: 60 points over a second, then held still before the lift: no throw.
        m_stage->injectTouch(0, kf::TouchPhase::Began, {100, 300});
        for (int i = 1; i <= 60; ++i) {
            kf::Juggler::main().advanceTime(1.0 / 60);
            m_stage->injectTouch(0, kf::TouchPhase::Moved, {100, 300 - i});
        }
        QVERIFY(list->isTouchScrolling());
        frames(0.2);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {100, 240});
        QVERIFY(!list->isTouchScrolling());
        QCOMPARE(list->verticalScrollPosition(), 60.0);
        QVERIFY(!list->isThrowing());
        // The first 12 points only tell a drag from a tap.
        QCOMPARE(scrolls, 60 - 12);

        // Quick: 300 points in 0.1 s, upwards: the list goes on down the rows.
        drag(100, 350, 50);
        QCOMPARE(list->verticalScrollPosition(), 360.0);
        QVERIFY(list->isThrowing());
        const double speed = list->throwSpeed();
        QVERIFY2(speed > 2000, qPrintable(QString::number(speed)));
        frames(0.1);
        const double afterShort = list->verticalScrollPosition();
        QVERIFY(afterShort > 360);
        QVERIFY(list->throwSpeed() < speed);
        frames(10);
        QVERIFY(!list->isThrowing());
        const double rest = list->verticalScrollPosition();
        QVERIFY(rest > afterShort);
        QVERIFY(rest < list->maxVerticalScrollPosition());

        // A finger on a moving list stops it.
        drag(100, 350, 50);
        QVERIFY(list->isThrowing());
        m_stage->injectTouch(0, kf::TouchPhase::Began, {100, 200});
        QVERIFY(!list->isThrowing());
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {100, 200});

        // Thrown past the top: it stops there.
        list->setVerticalScrollPosition(200);
        drag(100, 50, 390);
        frames(3);
        QCOMPARE(list->verticalScrollPosition(), 0.0);
        QVERIFY(!list->isThrowing());
    }

    // Nothing shows or takes touches outside the view; a tap on a row's button is a tap, a drag
    // that ends on it is not.
    void clippingAndTapsVersusDrags() {
        auto* list = new kf::ScrollList(300, 200);
        list->setPosition(100, 100);
        m_stage->addChild(list);
        QList<kf::Button*> buttons;
        list->setRendererFactory([&buttons](const QVariant&, int) -> kf::DisplayObject* {
            auto* b = new kf::Button(solid(200, 80));
            buttons << b;
            return b;
        });
        list->setItems(numbers(10));
        int taps = 0, tapsAbove = 0;
        for (kf::Button* b : buttons)
            b->addEventListener(kf::Button::TRIGGERED, [&taps](kf::Event&) { ++taps; });
        m_stage->addEventListener(kf::Button::TRIGGERED, [&tapsAbove](kf::Event&) { ++tapsAbove; });

        QCOMPARE(list->clipRect(), std::optional<QRectF>(QRectF(0, 0, 300, 200)));
        // Row 2 starts at 160, partly below the view: its lower part takes no touches.
        QCOMPARE(m_stage->hitTest({150, 350}), m_stage);
        m_stage->injectTouch(0, kf::TouchPhase::Began, {150, 140});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {150, 140});
        QCOMPARE(taps, 1);
        QCOMPARE(tapsAbove, 1);

        // A drag that starts and ends on a button: the button may hear its lift, nothing above the
        // list does.
        drag(150, 250, 150, 3);
        QCOMPARE(tapsAbove, 1);
        QVERIFY(list->verticalScrollPosition() > 0);

        // Rendering stays within the view.
        const QImage frame = m_stage->renderToImage();
        QCOMPARE(frame.pixelColor(150, 320), m_stage->renderToImage().pixelColor(150, 320));
        QVERIFY(frame.pixelColor(150, 320) != QColor(Qt::blue));
        QCOMPARE(frame.pixelColor(150, 150), QColor(Qt::blue));
    }

    // The picker opens its list in a callout below its button, kept on the stage; a touch outside
    // closes it; disposing the picker takes the callout and its rows along.
    void pickerOpensAndClosesItsCallout() {
        auto* picker = new kf::PickerList(solid(60, 60), 400, 300);
        picker->setPosition(1150, 20);
        m_stage->addChild(picker);
        picker->setBackground(new kf::Quad(500, 400, Qt::yellow));
        picker->setListPosition(10, 14);
        QPointer<kf::Quad> row = new kf::Quad(380, 100, Qt::red);
        picker->list()->setRendererFactory(
            [&row](const QVariant&, int) -> kf::DisplayObject* { return row; });
        picker->list()->addItem(1);
        int opens = 0, closes = 0;
        picker->addEventListener(kf::PickerList::OPEN, [&opens](kf::Event&) { ++opens; });
        picker->addEventListener(kf::PickerList::CLOSE, [&closes](kf::Event&) { ++closes; });

        m_stage->injectTouch(0, kf::TouchPhase::Began, {1180, 50});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {1180, 50});
        QVERIFY(picker->isOpen());
        QCOMPARE(opens, 1);
        QCOMPARE(picker->callout()->parent(), m_stage);
        // Below the button (bottom 80), pushed left so that it stays on the stage.
        QCOMPARE(picker->callout()->y(), 84.0);
        QCOMPARE(picker->callout()->x(), kf::Stage::Width - kf::PickerList::Margin - 500);
        QCOMPARE(m_stage->hitTest({picker->callout()->x() + 20, 84 + 20}), row.data());

        // A tap inside the callout leaves it open; one outside closes it.
        m_stage->injectTouch(0, kf::TouchPhase::Began, {picker->callout()->x() + 450, 300});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {picker->callout()->x() + 450, 300});
        QVERIFY(picker->isOpen());
        m_stage->injectTouch(0, kf::TouchPhase::Began, {100, 600});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {100, 600});
        QVERIFY(!picker->isOpen());
        QCOMPARE(closes, 1);
        QVERIFY(!picker->callout()->parent());

        // Disabled: the button takes no taps.
        picker->setEnabled(false);
        m_stage->injectTouch(0, kf::TouchPhase::Began, {1180, 50});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {1180, 50});
        QVERIFY(!picker->isOpen());
        picker->setEnabled(true);
        picker->openList();
        QVERIFY(picker->isOpen());

        picker->dispose();
        QVERIFY(!row || row->isDisposed());
        flush();
        QVERIFY(!row);
        QCOMPARE(m_stage->numChildren(), 0);
    }

    // Tabs: the open tab shows its active look, which takes no touches; a tap on an inactive
    // button opens that tab and tells; a disabled tab takes no taps; selectTab tells nothing.
    void tabs() {
        auto* behind = new kf::Sprite;
        auto* panel = new kf::Quad(600, 400, Qt::white);
        auto* front = new kf::Sprite;
        m_stage->addChild(behind);
        m_stage->addChild(panel);
        m_stage->addChild(front);
        panel->setPosition(0, 100);
        auto* onlineActive = new kf::Button(solid(100, 60));
        auto* onlineInactive = new kf::Button(solid(100, 60, Qt::gray));
        auto* friendsActive = new kf::Button(solid(100, 60));
        auto* friendsInactive = new kf::Button(solid(100, 60, Qt::gray));
        for (kf::Button* b : {onlineActive, onlineInactive})
            b->setPosition(20, 50);
        for (kf::Button* b : {friendsActive, friendsInactive})
            b->setPosition(130, 50);
        behind->addChild(onlineInactive);
        behind->addChild(friendsInactive);
        front->addChild(onlineActive);
        front->addChild(friendsActive);

        kf::TabGroup tabs;
        tabs.addTab(QStringLiteral("online"), onlineActive, onlineInactive);
        tabs.addTab(QStringLiteral("friends"), friendsActive, friendsInactive);
        QStringList changes;
        tabs.addEventListener(kf::TabGroup::CHANGE,
                              [&changes](kf::Event& e) { changes << e.data().toString(); });
        QCOMPARE(tabs.selectedTab(), QStringLiteral("online"));
        QVERIFY(onlineActive->visible() && !onlineInactive->visible());
        QVERIFY(!friendsActive->visible() && friendsInactive->visible());
        QVERIFY(!onlineActive->touchable());
        QCOMPARE(onlineActive->alpha(), 1.0);

        tabs.setTabEnabled(QStringLiteral("friends"), false);
        m_stage->injectTouch(0, kf::TouchPhase::Began, {180, 70});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {180, 70});
        QCOMPARE(tabs.selectedTab(), QStringLiteral("online"));
        QVERIFY(changes.isEmpty());

        tabs.setTabEnabled(QStringLiteral("friends"), true);
        m_stage->injectTouch(0, kf::TouchPhase::Began, {180, 70});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {180, 70});
        QCOMPARE(tabs.selectedTab(), QStringLiteral("friends"));
        QCOMPARE(changes, QStringList{QStringLiteral("friends")});
        QVERIFY(friendsActive->visible() && !friendsInactive->visible());
        QVERIFY(onlineInactive->visible() && !onlineActive->visible());
        // A tap on the open tab does nothing.
        m_stage->injectTouch(0, kf::TouchPhase::Began, {180, 70});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {180, 70});
        QCOMPARE(changes.size(), 1);

        tabs.selectTab(QStringLiteral("online"));
        QCOMPARE(tabs.selectedTab(), QStringLiteral("online"));
        QCOMPARE(changes.size(), 1);
        tabs.selectTab(QStringLiteral("nothing"));
        QCOMPARE(tabs.selectedTab(), QStringLiteral("online"));
    }
};

QTEST_MAIN(TestScrollList)
#include "tst_scrolllist.moc"
