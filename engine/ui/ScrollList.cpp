/*
 * Stacks items as rows inside m_content and scrolls them by setting that sprite's y to minus
 * m_scroll. Row heights live in m_rows and the running sums of them in m_tops, so a changed height
 * needs recomputeOffsets, then placeRow for the rows from there on, then refresh, which makes
 * renderers near the view and hides those outside it. Drags, throws and scrollToIndex all move the
 * rows through setVerticalScrollPosition. A release in onTouch may start a throw, which the main
 * juggler then steps through advanceTime.
 */
#include "engine/ui/ScrollList.h"

#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Quad.h"
#include "engine/display/TouchEvent.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kf {

namespace {
// How far back the finger's positions count for the speed of a throw, in seconds.
constexpr double SampleWindow = 0.1;
// The time a move counts for when every position came within one frame.
constexpr double OneFrame = 1.0 / 60;
} // namespace

ScrollList::ScrollList(double viewWidth, double viewHeight, QObject* parent)
    : Sprite(parent), m_viewWidth(std::max(1.0, viewWidth)), m_viewHeight(std::max(1.0, viewHeight)) {
    // An invisible surface so that a drag may start between the rows and below the last.
    m_hitArea = new Quad(m_viewWidth, m_viewHeight, Qt::black);
    m_hitArea->setAlpha(0);
    addChild(m_hitArea);
    m_content = new Sprite;
    addChild(m_content);
    setClipRect(QRectF(0, 0, m_viewWidth, m_viewHeight));
    // m_tops has one entry more than m_rows from the start; the searches in visibleRange and
    // refresh begin at its second entry and count on that.
    m_tops = {0};
    addEventListener(TouchEvent::TOUCH, this, &ScrollList::onTouch);
    addEventListener(Button::TRIGGERED, this, &ScrollList::onTriggered);
}

ScrollList::~ScrollList() {
    // During a throw the juggler holds this list and would go on calling it.
    Juggler::main().remove(this);
}

// Affects only renderers made from now on; those already made stay until their items are replaced
// or removed.
void ScrollList::setRendererFactory(Factory factory) {
    m_factory = std::move(factory);
}

void ScrollList::setItems(const QVariantList& items) {
    // A running throw would otherwise carry on through the new rows.
    endThrow();
    for (const Row& row : std::as_const(m_rows))
        if (row.renderer)
            row.renderer->removeFromParent(true);
    m_rows.clear();
    m_rows.reserve(items.size());
    for (const QVariant& item : items)
        m_rows.append(Row{item, nullptr, m_estimate});
    recomputeOffsets();
    // Keeps the old position as far as the new rows allow; none of them is made yet, so their
    // heights are all estimates here.
    m_scroll = std::clamp(m_scroll, 0.0, maxVerticalScrollPosition());
    m_content->setY(-m_scroll);
    refresh();
}

void ScrollList::addItem(const QVariant& item) {
    m_rows.append(Row{item, nullptr, m_estimate});
    // Nothing above the new row moves, so no made row has to be placed again.
    recomputeOffsets();
    refresh();
}

void ScrollList::removeItemAt(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    if (DisplayObject* r = m_rows[index].renderer)
        r->removeFromParent(true);
    m_rows.removeAt(index);
    recomputeOffsets();
    for (int i = index; i < m_rows.size(); ++i)
        placeRow(i);
    // The content has become shorter, so the old position may lie past the new end; this call
    // clamps it.
    setVerticalScrollPosition(m_scroll);
    refresh();
}

QVariant ScrollList::itemAt(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows[index].item : QVariant();
}

void ScrollList::setItemAt(int index, const QVariant& item) {
    if (index >= 0 && index < m_rows.size())
        m_rows[index].item = item;
}

DisplayObject* ScrollList::renderer(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows[index].renderer : nullptr;
}

int ScrollList::indexOfRenderer(const DisplayObject* renderer) const {
    if (!renderer)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].renderer == renderer)
            return i;
    return -1;
}

// Works for rows far from the view too. The measured height replaces the estimate, so this row and
// those below it are placed again, and refresh then hides the renderer if its row is out of view.
DisplayObject* ScrollList::makeRenderer(int index) {
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    if (!m_rows[index].renderer) {
        createRenderer(index);
        recomputeOffsets();
        for (int i = index; i < m_rows.size(); ++i)
            placeRow(i);
        refresh();
    }
    return m_rows[index].renderer;
}

int ScrollList::rendererCount() const {
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.renderer != nullptr; }));
}

void ScrollList::setGap(double gap) {
    m_gap = std::max(0.0, gap);
    layoutRows();
}

void ScrollList::setPadding(double top, double right, double bottom, double left) {
    m_padTop = std::max(0.0, top);
    m_padRight = std::max(0.0, right);
    m_padBottom = std::max(0.0, bottom);
    m_padLeft = std::max(0.0, left);
    layoutRows();
}

void ScrollList::setEstimatedItemHeight(double height) {
    // Zero, negative, infinite and NaN heights are ignored. Rows already made keep their measured
    // height.
    if (!std::isfinite(height) || height <= 0)
        return;
    m_estimate = height;
    for (Row& row : m_rows)
        if (!row.renderer)
            row.height = height;
    layoutRows();
}

// Changes the height of the row but not m_tops: the caller must run recomputeOffsets and placeRow
// afterwards. The row is held by reference while the factory runs, so a factory must not add or
// remove items of this list.
void ScrollList::createRenderer(int index) {
    Row& row = m_rows[index];
    DisplayObject* r = m_factory ? m_factory(row.item, index) : nullptr;
    if (!r)
        r = new Sprite; // an empty row keeps the rows below in their places
    row.renderer = r;
    // Must come before measure, which takes the bounds in the parent's coordinates.
    m_content->addChild(r);
    row.height = measure(r);
}

double ScrollList::measure(const DisplayObject* renderer) const {
    const double h = renderer->bounds(renderer->parent()).height();
    // A height that is not finite counts as 0; otherwise a single bad renderer would spoil the top
    // of every row below it.
    return std::isfinite(h) ? std::max(0.0, h) : 0.0;
}

// The gap stands between rows only, not after the last. With a top padding of 10, a gap of 5 and
// heights 20 and 30, m_tops becomes 10, 35, 65; contentHeight adds the bottom padding to that last
// entry.
void ScrollList::recomputeOffsets() {
    m_tops.resize(m_rows.size() + 1);
    double y = m_padTop;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += m_rows[i].height + (i + 1 < m_rows.size() ? m_gap : 0);
    }
    m_tops[m_rows.size()] = y;
}

void ScrollList::placeRow(int index) {
    DisplayObject* r = m_rows[index].renderer;
    if (!r)
        return;
    // The bounds of a renderer need not begin at its origin. If they begin 5 above it and the
    // row's top is 35, offY is -5 and the renderer goes to y 40, which puts its upper edge on 35.
    const QRectF b = r->bounds(r->parent());
    const double offX = b.left() - r->x();
    const double offY = b.top() - r->y();
    r->setPosition(m_padLeft - offX, m_tops[index] - offY);
}

// The order matters: heights first, then the tops made from them, then the places, and last the
// scroll position, whose limit depends on the new content height.
void ScrollList::layoutRows() {
    for (Row& row : m_rows)
        if (row.renderer)
            row.height = measure(row.renderer);
    recomputeOffsets();
    for (int i = 0; i < m_rows.size(); ++i)
        placeRow(i);
    setVerticalScrollPosition(m_scroll);
    refresh();
}

double ScrollList::rowTop(int index) const {
    return index >= 0 && index < m_rows.size() ? m_tops[index] : 0.0;
}

double ScrollList::rowHeight(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows[index].height : 0.0;
}

double ScrollList::contentHeight() const {
    return m_tops.isEmpty() ? m_padTop + m_padBottom : m_tops.last() + m_padBottom;
}

double ScrollList::maxVerticalScrollPosition() const {
    return std::max(0.0, contentHeight() - m_viewHeight);
}

QPair<int, int> ScrollList::visibleRange() const {
    int first = -1, last = -1;
    const double top = m_scroll, bottom = m_scroll + m_viewHeight;
    // The first row whose end lies below the top of the view.
    const auto begin = m_tops.begin();
    // Entry i + 1 is where the slot of row i ends, so the row is the found index less one. With
    // tops 0, 100, 200, 300, a view 150 high and a scroll position of 100, the first entry above
    // 100 is 200 at index 2, so the walk starts at row 1 and gives rows 1 to 2. With no rows, or a
    // top past the end, the loop does not run and the result is -1, -1.
    const auto from = std::upper_bound(begin + 1, m_tops.end(), top);
    for (int i = int(from - begin) - 1; i >= 0 && i < m_rows.size(); ++i) {
        if (m_tops[i] >= bottom)
            break;
        // A slot includes the gap below its row, so the search can land on a row of which only the
        // gap is in view; that row is passed over. Rows of height 0 are let through.
        if (m_tops[i] + m_rows[i].height <= top && m_rows[i].height > 0)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    return {first, last};
}

void ScrollList::refresh() {
    // A call that comes in while a refresh runs, for instance from a factory that scrolls the
    // list, returns at once, so the loops below never nest.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Make the rows within a view's height of the view, top to bottom; a made row may be taller or
    // shorter than its estimate, which moves the rows below it.
    const double makeFrom = m_scroll - m_viewHeight;
    // With a view 300 high scrolled to 1000, rows are made from 700 to 1600.
    const double makeTo = m_scroll + 2 * m_viewHeight;
    const auto from = std::upper_bound(m_tops.begin() + 1, m_tops.end(), makeFrom);
    int start = std::max(0, int(from - m_tops.begin()) - 1);
    // m_tops is read anew on each pass, so rows that turn out shorter than the estimate bring
    // further rows into range, and taller ones end the loop sooner.
    for (int i = start; i < m_rows.size() && m_tops[i] < makeTo; ++i) {
        if (m_rows[i].renderer)
            continue;
        const double before = m_rows[i].height;
        createRenderer(i);
        // qFuzzyCompare is no use when a value is 0, hence the 1 added on both sides.
        if (!qFuzzyCompare(before + 1, m_rows[i].height + 1))
            recomputeOffsets();
        // Starts at i itself, as the new renderer has no place yet even when its height matched
        // the estimate.
        for (int k = i; k < m_rows.size(); ++k)
            if (m_rows[k].renderer)
                placeRow(k);
    }
    // Show what lies within the view, hide the rest.
    const QPair<int, int> shown = visibleRange();
    for (int i = 0; i < m_rows.size(); ++i)
        if (DisplayObject* r = m_rows[i].renderer) {
            const bool inView = shown.first >= 0 && i >= shown.first && i <= shown.second;
            if (r->visible() != inView)
                r->setVisible(inView);
        }
    m_refreshing = false;
}

// A position that is not finite is ignored. SCROLL goes out after refresh, so listeners find the
// rows at the new position already made and shown.
void ScrollList::setVerticalScrollPosition(double position) {
    if (!std::isfinite(position))
        return;
    const double clamped = std::clamp(position, 0.0, maxVerticalScrollPosition());
    const bool changed = !qFuzzyCompare(clamped + 1, m_scroll + 1);
    m_scroll = clamped;
    m_content->setY(-m_scroll);
    refresh();
    if (changed)
        dispatchEventWith(SCROLL);
}

void ScrollList::scrollToIndex(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    endThrow();
    // Rows above that are not made yet count at the estimated height, so the target may shift once
    // they are made.
    setVerticalScrollPosition(m_tops[index]);
}

void ScrollList::stopScrolling() {
    endThrow();
}

double ScrollList::now() const {
    return Juggler::main().elapsedTime();
}

void ScrollList::startThrow(double velocity) {
    m_velocity = velocity;
    // Also the way out for a plain tap or a finger that rested before the lift, which arrive with
    // a velocity of 0.
    if (std::abs(velocity) < MinThrowSpeed) {
        endThrow();
        return;
    }
    m_throwing = true;
    Juggler::main().add(this, this);
}

void ScrollList::endThrow() {
    m_velocity = 0;
    if (!m_throwing)
        return;
    m_throwing = false;
    Juggler::main().remove(this);
}

void ScrollList::advanceTime(double seconds) {
    if (!m_throwing || !(seconds > 0))
        return;
    const double target = m_scroll + m_velocity * seconds;
    // The rate is per millisecond, hence the power: a frame of 1/60 s at 0.998 keeps about 0.967
    // of the speed, so 1000 points per second moves the rows 16.7 points and drops to about 967.
    m_velocity *= std::pow(m_deceleration, seconds * 1000);
    setVerticalScrollPosition(target);
    // Tests the target before clamping, against a limit read after the move, because making rows
    // may have changed the content height.
    const bool atEnd = target <= 0 || target >= maxVerticalScrollPosition();
    if (atEnd || std::abs(m_velocity) < MinThrowSpeed)
        endThrow();
}

void ScrollList::onTriggered(Event& event) {
    if (m_dragging)
        event.stopPropagation();
}

// Follows one finger at a time: m_touchId is -1 while there is none, and other touches are passed
// over until that finger lifts. Positions are taken in the list's own coordinates, not those of
// m_content, which moves under the finger.
void ScrollList::onTouch(TouchEvent& event) {
    if (m_touchId < 0) {
        const std::optional<Touch> began = event.getTouch(this, TouchPhase::Began);
        if (!began)
            return;
        m_touchId = began->id;
        m_touchStartY = began->location(this).y();
        endThrow(); // a finger on a moving list stops it
        m_scrollAtTouch = m_scroll;
        m_dragging = false;
        m_samples = {{now(), m_touchStartY}};
        return;
    }
    for (const Touch& touch : event.getTouches(this)) {
        if (touch.id != m_touchId)
            continue;
        const double y = touch.location(this).y();
        const double dy = y - m_touchStartY;
        if (touch.phase == TouchPhase::Moved) {
            // Once set, m_dragging stays set until the lift, even if the finger returns to its
            // start. With a threshold of 12, a touch at y 200 and scroll position 50, moving to
            // 190 does nothing, while 180 gives dy -20 and scrolls to 70.
            if (!m_dragging && std::abs(dy) > m_dragThreshold)
                m_dragging = true;
            if (m_dragging)
                setVerticalScrollPosition(m_scrollAtTouch - dy);
            const double t = now();
            m_samples.append({t, y});
            // Drops positions older than the window but keeps at least two.
            while (m_samples.size() > 2 && m_samples.first().time < t - SampleWindow)
                m_samples.removeFirst();
        } else if (touch.phase == TouchPhase::Ended) {
            double velocity = 0;
            if (m_dragging) {
                const double t = now();
                // Samples are in time order, so the first one inside the window is the oldest that
                // counts. If the finger lay still for longer than the window there is none, and
                // the velocity stays 0.
                const Sample* oldest = nullptr;
                for (const Sample& s : std::as_const(m_samples))
                    if (s.time >= t - SampleWindow) {
                        oldest = &s;
                        break;
                    }
                if (oldest) {
                    // A sample may carry the same time as the lift; OneFrame then avoids a
                    // division by zero. A finger that went from 200 up to 170 in 0.05 s gives 600,
                    // positive, so the list scrolls on downwards.
                    const double dt = t - oldest->time > 0 ? t - oldest->time : OneFrame;
                    velocity = -(y - oldest->y) / dt;
                }
            }
            // Every item under the finger has had the lift by now (it bubbled up to here).
            m_dragging = false;
            m_touchId = -1;
            m_samples.clear();
            startThrow(velocity);
        }
    }
}

} // namespace kf
