/*
 * Lays renderers out page beside page inside one content sprite and scrolls by shifting that
 * sprite's x. Drags, throws and layout() all move it through setHorizontalScrollPosition(), the
 * one place that clamps the position and reports a change. onTouch() follows a single touch from
 * its start to its lift, then hands the chosen page to scrollToPage(), which jumps or starts a
 * tween. A new touch or a new throw stops the running one first, so two never drive the position
 * together.
 */
#include "engine/ui/PagedList.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"
#include "engine/display/Quad.h"
#include "engine/display/TouchEvent.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kf {

PagedList::PagedList(double viewWidth, double viewHeight, QObject* parent)
    : Sprite(parent), m_viewSize(std::max(1.0, viewWidth), std::max(1.0, viewHeight)) {
    // An invisible surface so that a drag may start between the tiles too.
    m_hitArea = new Quad(m_viewSize.width(), m_viewSize.height(), Qt::black);
    m_hitArea->setAlpha(0);
    addChild(m_hitArea);
    m_content = new Sprite;
    addChild(m_content);
    setClipRect(QRectF(QPointF(), m_viewSize));
    addEventListener(TouchEvent::TOUCH, this, &PagedList::onTouch);
}

// Takes effect for items added later; existing renderers are not rebuilt.
void PagedList::setRendererFactory(Factory factory) {
    m_factory = std::move(factory);
}

void PagedList::setItems(const QVariantList& items) {
    for (DisplayObject* renderer : std::as_const(m_renderers))
        renderer->removeFromParent(true);
    // Cleared before the new renderers are made, because makeRenderer() takes the current count as
    // the item's index.
    m_renderers.clear();
    for (const QVariant& item : items)
        makeRenderer(item);
    layout();
}

void PagedList::addItem(const QVariant& item) {
    makeRenderer(item);
    layout();
}

void PagedList::makeRenderer(const QVariant& item) {
    DisplayObject* renderer = m_factory ? m_factory(item, int(m_renderers.size())) : nullptr;
    if (!renderer)
        renderer = new Sprite; // an empty cell keeps the positions of the items after it
    m_renderers.append(renderer);
    m_content->addChild(renderer);
}

DisplayObject* PagedList::renderer(int index) const {
    return index >= 0 && index < m_renderers.size() ? m_renderers[index] : nullptr;
}

void PagedList::setGap(double horizontal, double vertical) {
    m_hGap = std::max(0.0, horizontal);
    m_vGap = std::max(0.0, vertical);
    layout();
}

void PagedList::setPadding(double padding) {
    m_padding = std::max(0.0, padding);
    layout();
}

void PagedList::setTileSize(const QSizeF& size) {
    m_tileSize = size;
    layout();
}

QSizeF PagedList::tileSize() const {
    if (!m_tileSize.isEmpty())
        return m_tileSize;
    // Width and height grow separately: renderers of 30 x 10 and 20 x 40 give a tile of 30 x 40.
    QSizeF size(0, 0);
    for (const DisplayObject* renderer : m_renderers) {
        const QRectF b = renderer->bounds(renderer->parent());
        size = size.expandedTo(b.size());
    }
    return size;
}

void PagedList::validate() {
    layout();
}

void PagedList::layout() {
    const QSizeF tile = tileSize();
    const double innerW = viewWidth() - 2 * m_padding;
    const double innerH = viewHeight() - 2 * m_padding;
    // n columns need n tiles but only n - 1 gaps, hence the gap added to the inner width: 320 with
    // tiles of 100 and a gap of 10 gives 330 / 110 = 3. The minimum of 1 also keeps perPage from
    // being zero in the divisions below.
    m_columns = tile.width() > 0 ? std::max(1, int(std::floor((innerW + m_hGap) / (tile.width() + m_hGap)))) : 1;
    m_rows = tile.height() > 0 ? std::max(1, int(std::floor((innerH + m_vGap) / (tile.height() + m_vGap)))) : 1;
    const int perPage = itemsPerPage();
    for (int i = 0; i < m_renderers.size(); ++i) {
        DisplayObject* renderer = m_renderers[i];
        const int page = i / perPage;
        const int slot = i % perPage;
        const int column = slot % m_columns;
        const int row = slot / m_columns;
        // With a view width of 320, no padding, 3 columns of 100, a gap of 10 and 2 rows, item 7
        // is slot 1 of page 1, so its cell starts at 320 + 110 = 430.
        const double cellX = page * viewWidth() + m_padding + column * (tile.width() + m_hGap);
        const double cellY = m_padding + row * (tile.height() + m_vGap);
        // Centre the renderer's bounds in its cell.
        const QRectF b = renderer->bounds(renderer->parent());
        // How far the bounds start from the renderer's own position; not zero when its content
        // does not begin at its origin.
        const double offX = b.left() - renderer->x();
        const double offY = b.top() - renderer->y();
        renderer->setPosition(cellX + (tile.width() - b.width()) / 2 - offX,
                              cellY + (tile.height() - b.height()) / 2 - offY);
    }
    // Applies the limits again, since the new layout may have fewer pages than the old scroll
    // position needs.
    setHorizontalScrollPosition(m_scroll);
}

int PagedList::horizontalPageCount() const {
    if (m_renderers.isEmpty())
        return 1;
    // Rounds up: 7 items at 6 per page give 12 / 6 = 2 pages.
    return int((m_renderers.size() + itemsPerPage() - 1) / itemsPerPage());
}

int PagedList::horizontalPageIndex() const {
    return std::clamp(int(std::lround(m_scroll / viewWidth())), 0, horizontalPageCount() - 1);
}

int PagedList::pageOf(int index) const {
    return index < 0 ? 0 : index / itemsPerPage();
}

double PagedList::maxHorizontalScrollPosition() const {
    return (horizontalPageCount() - 1) * viewWidth();
}

void PagedList::setHorizontalScrollPosition(double position) {
    // A NaN would pass through std::clamp() and stay in m_scroll.
    if (!std::isfinite(position))
        return;
    const double clamped = std::clamp(position, 0.0, maxHorizontalScrollPosition());
    // qFuzzyCompare() compares relatively and is of no use around 0, so both sides are shifted by
    // 1.
    const bool changed = !qFuzzyCompare(clamped + 1, m_scroll + 1);
    m_scroll = clamped;
    m_content->setX(-m_scroll);
    m_hitArea->setX(0);
    if (changed)
        dispatchEventWith(SCROLL);
}

int PagedList::targetPage() const {
    // Counting from the throw's target lets two quick nextPage() calls from page 0 reach page 2.
    return m_throw ? m_throwTarget : horizontalPageIndex();
}

void PagedList::stopThrow() {
    if (m_throw)
        Juggler::main().remove(m_throw);
    m_throw = nullptr;
}

void PagedList::scrollToPage(int page, double seconds) {
    page = std::clamp(page, 0, horizontalPageCount() - 1);
    if (seconds < 0)
        seconds = m_pageThrowDuration;
    stopThrow();
    const double to = page * viewWidth();
    m_throwTarget = page;
    // Already being there needs no tween, but the call still removes a tiny remainder.
    if (seconds <= 0 || qFuzzyCompare(to + 1, m_scroll + 1)) {
        setHorizontalScrollPosition(to);
        return;
    }
    Tween* tween = Juggler::main().tween(this, seconds, this);
    tween->animate([this](double v) { setHorizontalScrollPosition(v); }, m_scroll, to);
    m_throw = tween;
}

void PagedList::onTouch(TouchEvent& event) {
    if (m_touchId < 0) {
        const std::optional<Touch> began = event.getTouch(this, TouchPhase::Began);
        if (!began)
            return;
        m_touchId = began->id;
        // Measured in the list's own space, which stays put while the content moves under the
        // finger.
        m_touchStartX = began->location(this).x();
        // The finger catches a moving list; the start position is read only after the throw has
        // stopped.
        stopThrow();
        m_scrollAtTouch = m_scroll;
        m_dragging = false;
        return;
    }
    for (const Touch& touch : event.getTouches(this)) {
        if (touch.id != m_touchId)
            continue;
        const double dx = touch.location(this).x() - m_touchStartX;
        if (touch.phase == TouchPhase::Moved) {
            // Once set, this holds until the lift, even if the finger comes back within the
            // threshold.
            if (!m_dragging && std::abs(dx) > m_dragThreshold)
                m_dragging = true;
            if (m_dragging)
                setHorizontalScrollPosition(m_scrollAtTouch - dx);
        } else if (touch.phase == TouchPhase::Ended) {
            // The page at the start of the touch, not the current one: with a view of 320, a drag
            // of -200 from page 0 already makes page 1 the nearest, and adding 1 to that would
            // skip a page.
            const int startPage = std::clamp(int(std::lround(m_scrollAtTouch / viewWidth())), 0,
                                             horizontalPageCount() - 1);
            int page = horizontalPageIndex();
            if (m_dragging) {
                if (dx <= -swipeDistance())
                    page = startPage + 1;
                else if (dx >= swipeDistance())
                    page = startPage - 1;
            }
            // Every item under the finger has had the lift by now (it bubbled up to here).
            m_dragging = false;
            m_touchId = -1;
            // Runs after a plain tap too, so a throw caught between two pages still settles; it
            // also clamps a page of -1 or one past the end.
            scrollToPage(page);
        }
    }
}

} // namespace kf
