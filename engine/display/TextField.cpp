/*
 * Measures, fits and draws plain text in a box. Setters that affect the measurements go through
 * relayout(), which picks the fitted size and then, in an auto-size mode, resizes the box; colour
 * and alignment merely report changed content. Measuring and drawing share fontAt() and flags(),
 * so a text is drawn with the font and wrapping it was measured with.
 */
#include "engine/display/TextField.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kf {

namespace {
// Stands for "no limit" in a measuring box: wide enough that ordinary text never reaches its edge.
constexpr double Unbounded = 1e6;
// Measured sizes come from real-valued metrics: a text this much over the box still fits.
constexpr double FitTolerance = 0.01;

int pixelSize(double size) {
    return std::max(1, int(std::lround(size)));
}
} // namespace

// No relayout() is needed: auto-size and auto-scale start off, and the fitted size starts equal to
// the font size.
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
    // The mask drops vertical bits, so Qt::AlignCenter leaves AlignHCenter here.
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

void TextField::setAutoScale(bool shrinkToFit) {
    m_autoScale = shrinkToFit;
    relayout();
}

void TextField::setMinFontSize(double pixels) {
    m_minFontSize = pixels;
    relayout();
}

void TextField::setSize(const QSizeF& size) {
    m_size = size;
    relayout();
}

QFont TextField::fontAt(int pixels) const {
    QFont f(m_fontName);
    f.setPixelSize(pixels);
    f.setBold(m_bold);
    return f;
}

QFont TextField::font() const {
    return fontAt(pixelSize(m_fittedSize));
}

int TextField::flags() const {
    // In the Horizontal and Both modes the width follows the text, so there is no fixed width to
    // wrap at.
    const bool wraps = m_wordWrap && (m_autoSize == AutoSize::None || m_autoSize == AutoSize::Vertical);
    return int(m_hAlign | m_vAlign) | (wraps ? Qt::TextWordWrap : 0);
}

QSizeF TextField::textSizeAt(int pixels) const {
    const QFontMetricsF metrics(fontAt(pixels));
    // Must name the same modes as flags(), or text would be wrapped at one width and measured at
    // another.
    const bool fixedWidth = m_autoSize == AutoSize::None || m_autoSize == AutoSize::Vertical;
    const QRectF box(0, 0, fixedWidth ? m_size.width() : Unbounded, Unbounded);
    return metrics.boundingRect(box, flags(), m_text).size();
}

QSizeF TextField::textSize() const {
    return textSizeAt(pixelSize(m_fittedSize));
}

double TextField::fitFontSize() const {
    if (!m_autoScale || m_autoSize != AutoSize::None || m_text.isEmpty())
        return m_fontSize;
    const int largest = pixelSize(m_fontSize);
    // A minimum above the font size does not enlarge the text: size 6 with minimum 8 gives 6 for
    // both, and the loop is skipped.
    const int smallest = std::min(largest, pixelSize(m_minFontSize));
    // Downwards from the full size: a text that fits, the usual case, costs one measurement.
    for (int pixels = largest; pixels > smallest; --pixels) {
        const QSizeF needed = textSizeAt(pixels);
        if (needed.width() <= m_size.width() + FitTolerance &&
            needed.height() <= m_size.height() + FitTolerance)
            return pixels == largest ? m_fontSize : pixels;
    }
    return smallest;
}

void TextField::relayout() {
    // Comes first, because textSize() below measures at the fitted size.
    m_fittedSize = fitFontSize();
    if (m_autoSize != AutoSize::None) {
        const QSizeF needed = textSize();
        // Rounded up so that the clip in drawContent() does not shave the text: 50.2 becomes 51.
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
    // Intersects with the clip already set, so text stays inside an outer clip as well; restore()
    // brings that clip back.
    painter.setClipRect(contentRect(), Qt::IntersectClip);
    painter.setFont(font());
    painter.setPen(m_color);
    painter.drawText(contentRect(), flags(), m_text);
    painter.restore();
}

} // namespace kf
