#include "engine/display/TextField.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kf {

namespace {
constexpr double Unbounded = 1e6;
}

TextField::TextField(double width, double height, const QString& text, QObject* parent)
    : DisplayObject(parent), m_text(text), m_size(width, height) {}

void TextField::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void TextField::setFontName(const QString& family) {
    m_fontName = family;
    relayout();
}

void TextField::setFontSize(double pixels) {
    m_fontSize = pixels;
    relayout();
}

void TextField::setColor(const QColor& color) {
    m_color = color;
    contentChanged();
}

void TextField::setBold(bool bold) {
    m_bold = bold;
    relayout();
}

void TextField::setHAlign(Qt::Alignment align) {
    m_hAlign = align & Qt::AlignHorizontal_Mask;
    contentChanged();
}

void TextField::setVAlign(Qt::Alignment align) {
    m_vAlign = align & Qt::AlignVertical_Mask;
    contentChanged();
}

void TextField::setWordWrap(bool wrap) {
    m_wordWrap = wrap;
    relayout();
}

void TextField::setAutoSize(AutoSize mode) {
    m_autoSize = mode;
    relayout();
}

void TextField::setSize(const QSizeF& size) {
    m_size = size;
    relayout();
}

QFont TextField::font() const {
    QFont f(m_fontName);
    f.setPixelSize(std::max(1, int(std::lround(m_fontSize))));
    f.setBold(m_bold);
    return f;
}

int TextField::flags() const {
    const bool wraps = m_wordWrap && (m_autoSize == AutoSize::None || m_autoSize == AutoSize::Vertical);
    return int(m_hAlign | m_vAlign) | (wraps ? Qt::TextWordWrap : 0);
}

QSizeF TextField::textSize() const {
    const QFontMetricsF metrics(font());
    const bool fixedWidth = m_autoSize == AutoSize::None || m_autoSize == AutoSize::Vertical;
    const QRectF box(0, 0, fixedWidth ? m_size.width() : Unbounded, Unbounded);
    return metrics.boundingRect(box, flags(), m_text).size();
}

void TextField::relayout() {
    if (m_autoSize != AutoSize::None) {
        const QSizeF needed = textSize();
        const double w = std::ceil(needed.width());
        const double h = std::ceil(needed.height());
        switch (m_autoSize) {
        case AutoSize::Horizontal:
            m_size.setWidth(w);
            break;
        case AutoSize::Vertical:
            m_size.setHeight(h);
            break;
        case AutoSize::Both:
            m_size = QSizeF(w, h);
            break;
        case AutoSize::None:
            break;
        }
    }
    contentChanged();
}

void TextField::drawContent(QPainter& painter) const {
    if (m_text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(contentRect(), Qt::IntersectClip);
    painter.setFont(font());
    painter.setPen(m_color);
    painter.drawText(contentRect(), flags(), m_text);
    painter.restore();
}

} // namespace kf
