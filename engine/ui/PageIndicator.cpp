/*
 * Draws a strip of page symbols and turns a lifted finger into a page choice. Changed settings end
 * in layout(), which first matches the number of Image children to the page count and then sets
 * the texture and position of each. layout(), size() and onTouch() share the grid given by
 * cellSize(), gap and padding, so a change to that arithmetic must be made in all three.
 */
#include "engine/ui/PageIndicator.h"

#include "engine/display/Image.h"
#include "engine/display/TouchEvent.h"

#include <algorithm>

namespace kf {

PageIndicator::PageIndicator(const Texture& normalSymbol, const Texture& selectedSymbol, QObject* parent)
    : Sprite(parent), m_normal(normalSymbol), m_selectedSymbol(selectedSymbol) {
    addEventListener(TouchEvent::TOUCH, this, &PageIndicator::onTouch);
    layout();
}

void PageIndicator::setDirection(Direction direction) {
    m_direction = direction;
    layout();
}

void PageIndicator::setGap(double gap) {
    m_gap = std::max(0.0, gap);
    layout();
}

void PageIndicator::setPadding(double padding) {
    m_padding = std::max(0.0, padding);
    layout();
}

void PageIndicator::setPageCount(int count) {
    count = std::max(1, count);
    if (count == m_pageCount && m_symbols.size() == count)
        return;
    m_pageCount = count;
    // Shrinking from 5 pages to 3 with page 4 selected moves the selection to page 2, without a
    // "change" event.
    m_selected = std::clamp(m_selected, 0, m_pageCount - 1);
    layout();
}

void PageIndicator::setSelectedIndex(int index) {
    index = std::clamp(index, 0, m_pageCount - 1);
    if (index == m_selected)
        return;
    m_selected = index;
    layout();
}

// The larger of both textures in each direction, so the other symbols stay in place when the
// selection moves.
QSizeF PageIndicator::cellSize() const {
    return QSizeF(std::max(m_normal.width(), m_selectedSymbol.width()),
                  std::max(m_normal.height(), m_selectedSymbol.height()));
}

QSizeF PageIndicator::size() const {
    const QSizeF cell = cellSize();
    // Three 10 x 10 cells with gap 4 and padding 2 give 30 + 8 + 4 = 42 along the row and 14
    // across it.
    const double along = m_pageCount * (m_direction == Direction::Horizontal ? cell.width() : cell.height()) +
                         (m_pageCount - 1) * m_gap + 2 * m_padding;
    const double across = (m_direction == Direction::Horizontal ? cell.height() : cell.width()) + 2 * m_padding;
    return m_direction == Direction::Horizontal ? QSizeF(along, across) : QSizeF(across, along);
}

Image* PageIndicator::symbol(int page) const {
    return page >= 0 && page < m_symbols.size() ? m_symbols[page] : nullptr;
}

void PageIndicator::layout() {
    while (m_symbols.size() > m_pageCount)
        removeChild(m_symbols.takeLast(), true);
    while (m_symbols.size() < m_pageCount) {
        auto* image = new Image(m_normal);
        m_symbols.append(image);
        addChild(image);
    }
    const QSizeF cell = cellSize();
    for (int i = 0; i < m_symbols.size(); ++i) {
        Image* image = m_symbols[i];
        image->setTexture(i == m_selected ? m_selectedSymbol : m_normal);
        // Must come before size() is read, as the two textures may differ in size and the centring
        // below uses the result.
        image->readjustSize();
        const QSizeF s = image->size();
        if (m_direction == Direction::Horizontal)
            image->setPosition(m_padding + i * (cell.width() + m_gap) + (cell.width() - s.width()) / 2,
                               m_padding + (cell.height() - s.height()) / 2);
        else
            image->setPosition(m_padding + (cell.width() - s.width()) / 2,
                               m_padding + i * (cell.height() + m_gap) + (cell.height() - s.height()) / 2);
    }
}

void PageIndicator::onTouch(TouchEvent& event) {
    const std::optional<Touch> touch = event.getTouch(this, TouchPhase::Ended);
    if (!touch)
        return;
    const QPointF at = touch->location(this);
    const QSizeF cell = cellSize();
    const double along = (m_direction == Direction::Horizontal ? at.x() : at.y()) - m_padding;
    const double step = (m_direction == Direction::Horizontal ? cell.width() : cell.height()) + m_gap;
    // A negative value has to go here, since int() truncates towards zero and would turn -0.3 into
    // page 0; a zero step would divide by zero.
    if (along < 0 || step <= 0)
        return;
    // With cells of 10 and a gap of 4 the step is 14: a lift at 26 gives page 1 with 12 left over,
    // which is past the cell's 10 and so in the gap.
    const int page = int(along / step);
    // A lift in a gap or past the last symbol selects nothing.
    if (page >= m_pageCount || along - page * step > step - m_gap)
        return;
    const QRectF area(QPointF(), size());
    if (!area.contains(at) || page == m_selected)
        return;
    m_selected = page;
    layout();
    dispatchEventWith(CHANGE);
}

} // namespace kf
