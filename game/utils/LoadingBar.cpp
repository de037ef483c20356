/*
 * Shows one ratio both as a clipped picture and as a text. The fill sits inside a sprite with a
 * clip rectangle, so setRatio changes the clip's width and never stretches the picture. The clip
 * starts with width 0, which hides the fill until the first store.
 */
#include "game/utils/LoadingBar.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"

#include <cmath>

LoadingBar::LoadingBar(const kf::Texture& base, const kf::Texture& fill, QObject* parent) : kf::Sprite(parent) {
    m_caption = new kf::TextField(250, 50, QStringLiteral("LOADING.."));
    m_caption->setPosition(80, -40);
    m_caption->setFontName(QStringLiteral("Segoe Print"));
    m_caption->setFontSize(20);
    m_caption->setColor(QColor(0x132961));
    m_caption->setBold(true);
    m_caption->setTouchable(false);
    m_base = new kf::Image(base);
    m_clip = new kf::Sprite;
    m_fill = new kf::Image(fill);
    m_clip->addChild(m_fill);
    m_clip->setClipRect(QRectF(0, 0, 0, m_fill->size().height()));
    addChild(m_caption);
    addChild(m_base);
    addChild(m_clip);
}

int LoadingBar::percentUp(double ratio) {
    if (!std::isfinite(ratio))
        return 0;
    // Round to a millionth of a point first, so that representation error cannot round up.
    const double points = std::round(ratio * 100.0 * 1e6) / 1e6;
    // 0.07 * 100 gives 7.000000000000001, which the rounding brings back to 7; 0.071 gives 7.1 and
    // so 8.
    return int(std::ceil(points));
}

void LoadingBar::setRatio(double ratio) {
    const double r = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
    m_clip->setClipRect(QRectF(0, 0, r * m_fill->size().width(), m_fill->size().height()));
    m_caption->setText(QStringLiteral("LOADING.. %1 %").arg(percentUp(r)));
    // Kept as given: after 1.5 the bar is full, but ratio() returns 1.5.
    m_ratio = ratio;
}

double LoadingBar::fillWidth() const {
    return m_clip->clipRect() ? m_clip->clipRect()->width() : 0.0;
}
