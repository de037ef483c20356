// The paged list and the page indicator of the controls kit.

#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/ui/PageIndicator.h"
#include "engine/ui/PagedList.h"

#include <QPixmap>
#include <QtTest>

namespace {
kf::Texture solid(int w, int h, QColor color = Qt::blue) {
    QPixmap p(w, h);
    p.fill(color);
    return kf::Texture(p);
}

// The sizes are captured by value because the lambda runs long after this call has returned. Item
// and index are ignored, so each renderer has the same size.
kf::PagedList::Factory quads(double w, double h) {
    return [w, h](const QVariant&, int) -> kf::DisplayObject* { return new kf::Quad(w, h, Qt::red); };
}

// Gives 1 to n; n = 0 gives an empty list, which the "empty list" row relies on.
QVariantList numbers(int n) {
    QVariantList items;
    for (int i = 1; i <= n; ++i)
        items << i;
    return items;
}
} // namespace

// Qt Test runs init() and cleanup() around each test function and again for each data row, so no
// row sees another's stage or animations. Tests that inject touches put their control on m_stage;
// the ones that only check layout or paging calls keep a list on the stack with no stage at all.
class TestPagedList : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;

    // Plays one finger in equal moves: from 740 to 540 they land on 690, 640, 590 and 540. The
    // last move already reaches toX, so the lift adds no distance. The juggler is not advanced
    // here, so a throw started by the lift has not moved yet when this returns.
    void swipe(double fromX, double toX, double y = 200) {
        m_stage->injectTouch(0, kf::TouchPhase::Began, {fromX, y});
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            m_stage->injectTouch(0, kf::TouchPhase::Moved, {fromX + (toX - fromX) * i / steps, y});
        m_stage->injectTouch(0, kf::TouchPhase::Ended, {toX, y});
    }

private slots:
    void init() {
        kf::Juggler::main().purge();
        m_stage = new kf::Stage(this);
    }
    void cleanup() {
        delete m_stage;
        // Purged after the stage is gone as well as in init(), because the juggler is shared and
        // would carry leftover animations into the next test.
        kf::Juggler::main().purge();
    }

    void gridAndPages_data() {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QSizeF>("tile");
        // Qt Test checks each value against its column's type, so gaps must be written 30.0 or
        // 0.0; a plain 0 would be an int and abort the run.
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Four tiles and three gaps take 4 * 150 + 3 * 30 = 690 of 720, and a fifth would need
        // 870. Two rows take 370 of 400. Twenty items at 8 a page need 3 pages.
        QTest::newRow("levels: 20 on 4x2") << QSizeF(720, 400) << QSizeF(150, 170) << 30.0 << 20 << 4 << 2 << 3;
        QTest::newRow("exact fit") << QSizeF(720, 400) << QSizeF(180, 200) << 0.0 << 8 << 4 << 2 << 1;
        QTest::newRow("one more item, one more page") << QSizeF(720, 400) << QSizeF(180, 200) << 0.0 << 9 << 4 << 2 << 2;
        // Even a tile that does not fit gets one column and one row, so each of the 3 items has
        // its own page.
        QTest::newRow("tile larger than view") << QSizeF(100, 100) << QSizeF(300, 300) << 10.0 << 3 << 1 << 1 << 3;
        QTest::newRow("empty list") << QSizeF(720, 400) << QSizeF(150, 170) << 30.0 << 0 << 1 << 1 << 1;
    }
    void gridAndPages() {
        QFETCH(QSizeF, view);
        QFETCH(QSizeF, tile);
        QFETCH(double, gap);
        QFETCH(int, items);
        kf::PagedList list(view.width(), view.height());
        list.setGap(gap, gap);
        // No tile size is set here, so the grid has to come from the size of the renderers.
        list.setRendererFactory(quads(tile.width(), tile.height()));
        list.setItems(numbers(items));
        QCOMPARE(list.numItems(), items);
        // With no items there is no renderer to measure, so the grid is not compared; the page
        // count must still be 1.
        if (items > 0) {
            QTEST(list.columnsPerPage(), "columns");
            QTEST(list.rowsPerPage(), "rows");
        }
        QTEST(list.horizontalPageCount(), "pages");
    }

    void tilesFillRowsThenPagesAndAreCentred() {
        kf::PagedList list(720, 400);
        list.setGap(30, 30);
        list.setTileSize(QSizeF(150, 170));
        // Renderers smaller than the tile are centred in their cells.
        list.setRendererFactory(quads(100, 100));
        list.setItems(numbers(10));
        QCOMPARE(list.itemsPerPage(), 8);
        // A cell is 150 by 170 and the quad 100 by 100, so the offsets are 25 and 35. Cells repeat
        // every 180 across and 200 down, starting at the page's own left edge: the spare 30 points
        // stay at the right.
        QCOMPARE(list.renderer(0)->x(), 25.0);
        QCOMPARE(list.renderer(0)->y(), 35.0);
        QCOMPARE(list.renderer(1)->x(), 180.0 + 25);
        QCOMPARE(list.renderer(4)->y(), 200.0 + 35);
        QCOMPARE(list.pageOf(8), 1);
        QCOMPARE(list.renderer(8)->x(), 720.0 + 25);
        QCOMPARE(list.renderer(8)->y(), 35.0);
    }

    void swipeThrowsOnePageAndComesToRest_data() {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<double>("drag");
        QTest::addColumn<int>("endPage");
        QTest::newRow("left swipe: next page") << 0 << -200.0 << 1;
        QTest::newRow("short drag snaps back") << 0 << -60.0 << 0;
        QTest::newRow("right swipe on first page stays") << 0 << 200.0 << 0;
        QTest::newRow("right swipe: previous page") << 2 << 200.0 << 1;
        QTest::newRow("left swipe on last page stays") << 2 << -300.0 << 2;
        // Nearly a full page width, yet one gesture turns no more than one page.
        QTest::newRow("long drag still one page") << 0 << -700.0 << 1;
    }
    void swipeThrowsOnePageAndComesToRest() {
        QFETCH(int, startPage);
        QFETCH(double, drag);
        auto* list = new kf::PagedList(720, 400);
        list->setPosition(280, 160);
        list->setGap(30, 30);
        list->setRendererFactory(quads(150, 170));
        list->setItems(numbers(20));
        m_stage->addChild(list);
        list->scrollToPage(startPage, 0);
        QCOMPARE(list->horizontalPageIndex(), startPage);
        int scrolls = 0;
        // Added after the jump to startPage, so only scrolling caused by the swipe is counted.
        list->addEventListener(kf::PagedList::SCROLL, [&](kf::Event&) { ++scrolls; });
        // The swipe is centred on the list, which spans 280 to 1000 on the stage. Even the 700
        // point drag, from 990 to 290, starts and ends inside it.
        swipe(640 - drag / 2, 640 + drag / 2, 300);
        // At either end the pages do not follow a drag outwards.
        const bool outwards = (startPage == 0 && drag > 0) || (startPage == 2 && drag < 0);
        QCOMPARE(scrolls > 0, !outwards);
        kf::Juggler::main().advanceTime(list->pageThrowDuration() / 2);
        // The extra 0.01 s carries the clock past the end of the throw, so rounding in the two
        // halves cannot leave it unfinished.
        kf::Juggler::main().advanceTime(list->pageThrowDuration() / 2 + 0.01);
        QFETCH(int, endPage);
        QCOMPARE(list->horizontalPageIndex(), endPage);
        QCOMPARE(list->horizontalScrollPosition(), endPage * 720.0);
        QVERIFY(!list->isScrolling());
    }

    void pageButtonsAndClamping() {
        kf::PagedList list(720, 400);
        list.setRendererFactory(quads(360, 400));
        list.setItems(numbers(5)); // 2 per page: 3 pages
        QCOMPARE(list.horizontalPageCount(), 3);
        list.nextPage();
        list.nextPage(); // asked again while the first throw runs: goes on to the page after
        // The second call counts from the page being thrown to, not from the one still showing: 0
        // to 1, then 1 to 2.
        QCOMPARE(list.targetPage(), 2);
        kf::Juggler::main().advanceTime(1);
        QCOMPARE(list.horizontalPageIndex(), 2);
        list.nextPage();
        kf::Juggler::main().advanceTime(1);
        QCOMPARE(list.horizontalPageIndex(), 2);
        list.scrollToPage(-4, 0);
        QCOMPARE(list.horizontalScrollPosition(), 0.0);
        list.setHorizontalScrollPosition(1e9);
        // The furthest position shows the last page in full: (3 - 1) * 720 = 1440.
        QCOMPARE(list.horizontalScrollPosition(), 1440.0);
    }

    void aSwipeOverAnItemIsNotATap_data() {
        QTest::addColumn<double>("drag");
        QTest::addColumn<bool>("scrollingWhenTriggered");
        QTest::newRow("tap") << 0.0 << false;
        QTest::newRow("finger trembles") << 8.0 << false;
        QTest::newRow("swipe") << -200.0 << true;
    }
    void aSwipeOverAnItemIsNotATap() {
        auto* list = new kf::PagedList(720, 400);
        // One button nearly fills the 720 by 400 view, so there is one item a page and a left
        // swipe has a page to go to.
        list->setRendererFactory([](const QVariant&, int) -> kf::DisplayObject* { return new kf::Button(solid(700, 380)); });
        list->setItems(numbers(3));
        m_stage->addChild(list);
        int triggered = 0;
        bool scrolling = false;
        list->renderer(0)->addEventListener(kf::Button::TRIGGERED, [&](kf::Event&) {
            ++triggered;
            // Read inside the handler because the flag is cleared by the time the touch has ended.
            // This is how a handler tells a swipe from a tap, since the button triggers in both
            // cases.
            scrolling = list->isTouchScrolling();
        });
        QFETCH(double, drag);
        swipe(360, 360 + drag);
        // The content follows the finger, so the lift lands on the same button either way.
        QCOMPARE(triggered, 1);
        QTEST(scrolling, "scrollingWhenTriggered");
        QVERIFY(!list->isTouchScrolling());
    }

    void indicatorSymbolsAndTaps() {
        auto* indicator = new kf::PageIndicator(solid(20, 20, Qt::gray), solid(24, 24, Qt::blue));
        indicator->setGap(20);
        indicator->setPadding(10);
        indicator->setPageCount(3);
        m_stage->addChild(indicator);
        // Every symbol gets a cell of the larger size, 24, even when it shows the 20 point
        // texture: 10 + 72 + 40 + 10 = 132 wide and 10 + 24 + 10 = 44 high.
        QCOMPARE(indicator->size(), QSizeF(10 + 3 * 24 + 2 * 20 + 10, 44));
        QCOMPARE(indicator->symbol(0)->size(), QSizeF(24, 24));
        QCOMPARE(indicator->symbol(1)->size(), QSizeF(20, 20));
        int changes = 0;
        indicator->addEventListener(kf::PageIndicator::CHANGE, [&](kf::Event&) { ++changes; });
        // The third symbol's centre.
        const QPointF third(10 + 2 * 44 + 12, 22);
        m_stage->injectTouch(0, kf::TouchPhase::Began, third);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, third);
        QCOMPARE(indicator->selectedIndex(), 2);
        QCOMPARE(changes, 1);
        QCOMPARE(indicator->symbol(2)->size(), QSizeF(24, 24));
        // Fewer pages keep the selection on a page that exists; code sends no "change".
        indicator->setPageCount(2);
        QCOMPARE(indicator->selectedIndex(), 1);
        QCOMPARE(indicator->numChildren(), 2);
        indicator->setSelectedIndex(0);
        // Still 1 from the tap: this covers both the clamping by setPageCount() and the call to
        // setSelectedIndex().
        QCOMPARE(changes, 1);
    }
};

// Supplies the application object that the pixmaps in solid() need before they can be made.
QTEST_MAIN(TestPagedList)
#include "tst_pagedlist.moc"
