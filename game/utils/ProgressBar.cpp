#include "game/utils/ProgressBar.h"

#include "game/utils/NumberConversion.h"

ProgressBar::ProgressBar(const QSizeF& fillSize)
    : m_baseMaskRect(QPointF(0, 0), fillSize), m_clipRect(m_baseMaskRect) {}

void ProgressBar::applyValue(double value) {
    qint32 v = toInt32(value);
    if (v > m_maximum)
        v = m_maximum;
    if (v < m_minimum)
        v = m_minimum;
    m_value = v;
    const double width = m_maximum == 0 ? 0.0 : m_minimum + double(m_value) * m_baseMaskRect.width() / m_maximum;
    m_clipRect = QRectF(0, 0, width, m_baseMaskRect.height());
}

void ProgressBar::setValue(double value) { applyValue(value); }

void ProgressBar::setBaseMaskRect(const QRectF& rect) {
    m_baseMaskRect = rect;
    applyValue(m_value);
}

void ProgressBar::setFillXOffset(double v) {
    m_fillXOffset = v;
    m_fillPosition.rx() += v;
}

void ProgressBar::setFillYOffset(double v) {
    m_fillYOffset = v;
    m_fillPosition.ry() += v;
}
