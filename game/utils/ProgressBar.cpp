/*
 * Holds a whole number between two bounds and shows it by clipping the container around the fill
 * picture. Value stores and changes of the full-fill rectangle both end in applyValue, which
 * clamps, derives the width and sets the clip.
 */
#include "game/utils/ProgressBar.h"

#include "game/utils/NumberConversion.h"

ProgressBar::ProgressBar(const kf::Texture& base, const kf::Texture& fill, QObject* parent)
    : kf::Sprite(parent), m_baseImg(new kf::Image(base)), m_fillContainer(new kf::Sprite),
      m_fillImg(new kf::Image(fill)) {
    addChild(m_baseImg);
    m_fillContainer->addChild(m_fillImg);
    addChild(m_fillContainer);
    m_baseMaskRect = QRectF(0, 0, m_fillImg->width(), m_fillImg->height());
    m_clipRect = m_baseMaskRect;
    m_fillContainer->setClipRect(m_clipRect);
}

void ProgressBar::applyValue(double value) {
    qint32 v = toInt32(value);
    if (v > m_maximum)
        v = m_maximum;
    if (v < m_minimum)
        v = m_minimum;
    m_value = v;
    // With minimum 0, maximum 200, value 50 and a full width of 40, the clip is 50 * 40 / 200 = 10
    // wide. The test for 0 avoids the division.
    const double width =
        m_maximum == 0 ? 0.0 : m_minimum + double(m_value) * m_baseMaskRect.width() / m_maximum;
    m_clipRect = QRectF(0, 0, width, m_baseMaskRect.height());
    m_fillContainer->setClipRect(m_clipRect);
}

void ProgressBar::setValue(double value) {
    applyValue(value);
}

void ProgressBar::setBaseMaskRect(const QRectF& rect) {
    m_baseMaskRect = rect;
    applyValue(m_value);
}

void ProgressBar::setFillXOffset(double v) {
    m_fillXOffset = v;
    m_fillImg->setX(m_fillImg->x() + v);
}

void ProgressBar::setFillYOffset(double v) {
    m_fillYOffset = v;
    m_fillImg->setY(m_fillImg->y() + v);
}
