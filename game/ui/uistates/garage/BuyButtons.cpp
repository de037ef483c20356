/*
 * Builds a price badge from a background, an icon chosen by kind and a text label to the icon's
 * right. The layout is worked out once in the constructor from the sizes of the loaded pictures,
 * and the label stays empty until setLabel() is called.
 */
#include "game/ui/uistates/garage/BuyButtons.h"

#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/ui/uistates/garage/GarageLook.h"

namespace {
constexpr double IconLeft = 12;
constexpr double LabelGap = 10;
constexpr double StarScale = 0.6;
// The label's top: the handwriting's own ascent leaves it looking centred in the badge.
constexpr double LabelTop = 6;
} // namespace

BuyButtons::BuyButtons(const QString& kind, QObject* parent) : kf::Sprite(parent), m_kind(kind) {
    m_background = GarageLook::image(GarageLook::garage(QStringLiteral("buyCoins_bg")));
    addChild(m_background);

    kf::Texture icon;
    double scale = 1;
    if (kind == BUY_COINS) {
        icon = GarageLook::shared(QStringLiteral("profile/Coin"));
    } else if (kind == BUY_CHIPS) {
        // Every kind other than coins and chips ends up with the star, which is the only icon
        // drawn scaled down.
        icon = GarageLook::shared(QStringLiteral("profile/Chips"));
    } else {
        icon = GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/LevelStar"));
        scale = StarScale;
    }
    m_icon = GarageLook::image(icon);
    // Scaled before it is measured, as the centring and the label's left edge below use the icon's
    // size.
    m_icon->setScale(scale);
    const double height = m_background->height();
    m_icon->setPosition(IconLeft, (height - m_icon->height()) / 2);
    addChild(m_icon);

    const double left = IconLeft + m_icon->width() + LabelGap;
    // With a background 150 wide and an icon 40 wide, the label starts at 62 and is 82 wide,
    // leaving 6 at the right. The floor of 10 keeps the width positive when the icon takes up
    // nearly the whole badge.
    m_label = GarageLook::text(std::max(10.0, m_background->width() - left - 6), height - LabelTop, QString(), 25);
    m_label->setHAlign(Qt::AlignLeft);
    m_label->setVAlign(Qt::AlignTop);
    // The box is fixed, so a long price has to shrink to fit it.
    m_label->setAutoScale(true);
    m_label->setPosition(left, LabelTop);
    addChild(m_label);
}

void BuyButtons::setLabel(const QString& text) {
    m_label->setText(text);
}

QString BuyButtons::label() const {
    return m_label->text();
}
