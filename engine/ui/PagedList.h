#pragma once

#include "engine/display/Sprite.h"
#include "engine/anim/Tween.h"

#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <QVector>

#include <functional>

namespace kf {

class Quad;
class TouchEvent;

// A list of items laid out as tiled rows on horizontal pages of the view's size. A factory makes
// one renderer (any display object) per item; the list owns the renderers. Every tile is as large
// as the largest renderer (or the size given); a page holds as many columns and rows as fit the
// view with the gaps between them (at least one of each); tiles are centred in their cells, rows
// start at the left of the page, and items fill a page row by row before the next page begins.
//
// Scrolling: a finger dragged sideways by more than dragThreshold() points moves the pages with
// it; on release the list throws to the next or previous page when the drag went farther than
// swipeDistance() (or to the nearest page), over pageThrowDuration() seconds. scrollToPage(),
// nextPage() and previousPage() change page the same way. The list always comes to rest on a
// whole page. "scroll" is sent whenever the scroll position changes.
//
// A drag is not a tap: while a dragging touch is in progress (including while its lift is
// delivered to the item under it) isTouchScrolling() is true, and items that act on a tap should
// ignore the tap then. Nothing is drawn outside the view.
class PagedList : public Sprite {
    Q_OBJECT
public:
    static inline const QString SCROLL = QStringLiteral("scroll");
    static constexpr double DefaultPageThrowDuration = 0.5;
    static constexpr double DefaultDragThreshold = 12;

    using Factory = std::function<DisplayObject*(const QVariant& item, int index)>;

    PagedList(double viewWidth, double viewHeight, QObject* parent = nullptr);

    double viewWidth() const { return m_viewSize.width(); }
    double viewHeight() const { return m_viewSize.height(); }

    void setRendererFactory(Factory factory);
    // Replaces the items (disposing the old renderers) and makes a renderer for each.
    void setItems(const QVariantList& items);
    // Appends one item and its renderer.
    void addItem(const QVariant& item);
    int numItems() const { return int(m_renderers.size()); }
    DisplayObject* renderer(int index) const;

    void setGap(double horizontal, double vertical);
    double horizontalGap() const { return m_hGap; }
    double verticalGap() const { return m_vGap; }
    void setPadding(double padding);
    double padding() const { return m_padding; }
    // A fixed tile size; an empty size (the default) takes the largest renderer's.
    void setTileSize(const QSizeF& size);
    QSizeF tileSize() const;

    // Lays the renderers out now (it also happens whenever something above changes).
    void validate();
    int columnsPerPage() const { return m_columns; }
    int rowsPerPage() const { return m_rows; }
    int itemsPerPage() const { return m_columns * m_rows; }
    // At least 1, also when the list is empty.
    int horizontalPageCount() const;
    // The page nearest to the current scroll position.
    int horizontalPageIndex() const;
    // The page an item is on.
    int pageOf(int index) const;

    double horizontalScrollPosition() const { return m_scroll; }
    // Moves the pages at once (clamped to the first and last page).
    void setHorizontalScrollPosition(double position);
    double maxHorizontalScrollPosition() const;

    // Throws to a page (clamped) over `seconds` (negative: pageThrowDuration()).
    void scrollToPage(int page, double seconds = -1);
    void nextPage() { scrollToPage(targetPage() + 1); }
    void previousPage() { scrollToPage(targetPage() - 1); }
    // The page the list is at or on its way to.
    int targetPage() const;
    bool isScrolling() const { return bool(m_throw); }

    double pageThrowDuration() const { return m_pageThrowDuration; }
    void setPageThrowDuration(double seconds) { m_pageThrowDuration = seconds; }
    double dragThreshold() const { return m_dragThreshold; }
    void setDragThreshold(double points) { m_dragThreshold = points; }
    // The drag that changes page on release; a fifth of the view's width unless set.
    double swipeDistance() const { return m_swipeDistance >= 0 ? m_swipeDistance : viewWidth() / 5; }
    void setSwipeDistance(double points) { m_swipeDistance = points; }

    bool isTouchScrolling() const { return m_dragging; }

private:
    void onTouch(TouchEvent& event);
    void makeRenderer(const QVariant& item);
    void layout();
    void stopThrow();

    QSizeF m_viewSize;
    Quad* m_hitArea;
    Sprite* m_content;
    Factory m_factory;
    QVector<DisplayObject*> m_renderers;
    double m_hGap = 0;
    double m_vGap = 0;
    double m_padding = 0;
    QSizeF m_tileSize;
    int m_columns = 1;
    int m_rows = 1;
    double m_scroll = 0;
    double m_pageThrowDuration = DefaultPageThrowDuration;
    double m_dragThreshold = DefaultDragThreshold;
    double m_swipeDistance = -1;
    int m_throwTarget = 0;
    QPointer<Tween> m_throw;
    // The touch that may become a drag.
    int m_touchId = -1;
    double m_touchStartX = 0;
    double m_scrollAtTouch = 0;
    bool m_dragging = false;
};

} // namespace kf
