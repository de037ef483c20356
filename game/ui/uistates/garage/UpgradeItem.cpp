/*
 * Draws an upgrade card and turns taps on its two press areas into one select event. The
 * constructor hangs every part under m_content, so that a press can scale the card as a whole, and
 * ends with isUnlocked() for the first look. Three flags build on each other: a card is marked
 * bought only while unlocked, and selected only while bought. The setters and isUnlocked() end in
 * redrawLabel(), which derives the look from the flags. The star total is read only in
 * isUnlocked(), so it has to be called again when the total changes.
 */
#include "game/ui/uistates/garage/UpgradeItem.h"

#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Image.h"
#include "engine/display/TextField.h"
#include "game/data/GameData.h"
#include "game/ui/uistates/garage/GarageLook.h"
#include "game/ui/uistates/garage/GaragePress.h"
#include "game/ui/uistates/garage/GarageRules.h"

#include <QVariantMap>

#include <cmath>

namespace {
const QString kIcons = QStringLiteral("Tank Upgrade slots _icons/");

kf::Texture icon(const char* name) {
    return GarageLook::garage(kIcons + QLatin1String(name));
}

// The card's places (the background is 300 x 310).
constexpr double CardW = 300;
constexpr double NameTop = 8, NameH = 34;
constexpr double PictureCentreY = 98;
// The overlay's place on a card that is not coming soon (where it is hidden).
constexpr double OverlayCentreY = PictureCentreY + 12;
// A coming-soon card has its picture centre at 98 + 10 = 108 and its overlay centre at 110 + 30 =
// 140.
constexpr double ComingSoonPictureDrop = 10;
constexpr double ComingSoonOverlayDrop = 30;
constexpr double ReqTop = 164, ReqH = 40, ReqW = 240;
// The requirement background is a band for the label and, from here, a stub for the star and number.
constexpr double ReqStubX = 166;
constexpr double BuyTop = 214;

// Cuts the fraction off instead of rounding and never prints an exponent: 1500.9 gives "1500".
QString price(double value) {
    return QString::number(std::trunc(value), 'f', 0);
}
} // namespace

UpgradeItem::UpgradeItem(qint32 id, const QString& upgradeItemName, const QString& imgName, bool isComingSoon,
                         double cost, quint32 aichips, qint32 unlocksAtLevel, QObject* parent)
    : kf::Sprite(parent), m_id(id), m_cost(cost), m_aichips(aichips), m_unlocksAtLevel(unlocksAtLevel),
      m_comingSoon(isComingSoon) {
    m_content = new kf::Sprite;
    addChild(m_content);

    m_background = new kf::Image(icon("Bg"));
    m_content->addChild(m_background);
    // A background without a size falls back to constants, here 300 wide and 214 + 87 + 10 = 311
    // high, so the centring below still works.
    const double cardW = m_background->width() > 0 ? m_background->width() : CardW;
    const double cardH = m_background->height() > 0 ? m_background->height() : BuyTop + BUY_HEIGHT + 10;
    // The whole card shrinks around its centre while pressed.
    m_content->setPivot(cardW / 2, cardH / 2);
    // Pivot and position are the same point, so at full scale the content lies exactly at the
    // card's origin; at 0.9 a 300 wide card draws in by 15 on each side.
    m_content->setPosition(cardW / 2, cardH / 2);

    m_name = GarageLook::text(cardW - 20, NameH, upgradeItemName, 20);
    m_name->setAutoScale(true);
    m_name->setPosition(10, NameTop);
    m_content->addChild(m_name);

    m_picture = GarageLook::image(GarageLook::garage(imgName));
    m_picture->setPivot(m_picture->width() / 2, m_picture->height() / 2);
    m_picture->setPosition(cardW / 2, PictureCentreY + (isComingSoon ? ComingSoonPictureDrop : 0));
    m_content->addChild(m_picture);
    m_overlay = GarageLook::image(icon("ComingSoon"));
    m_overlay->setPivot(m_overlay->width() / 2, m_overlay->height() / 2);
    m_overlay->setPosition(cardW / 2, OverlayCentreY + (isComingSoon ? ComingSoonOverlayDrop : 0));
    m_overlay->setVisible(isComingSoon);
    m_content->addChild(m_overlay);

    m_reqBg = GarageLook::image(icon("RequiredText_Bg"));
    // Centred in the row by its real size: a picture 30 high starts at 164 + 5 = 169.
    m_reqBg->setPosition((cardW - m_reqBg->width()) / 2, ReqTop + (ReqH - m_reqBg->height()) / 2);
    m_content->addChild(m_reqBg);
    m_reqLabel = GarageLook::text(ReqW, ReqH, QStringLiteral("REQUIRE"), 20, GarageLook::WHITE);
    m_reqLabel->setAutoScale(true);
    m_content->addChild(m_reqLabel);
    m_reqStar = GarageLook::image(icon("LevelStar"));
    m_reqStar->setScale(0.56);
    m_content->addChild(m_reqStar);
    m_reqNumber = GarageLook::text(48, ReqH, QString::number(unlocksAtLevel), 15, GarageLook::WARNING, true);
    m_reqNumber->setAutoScale(true);
    m_reqNumber->setHAlign(Qt::AlignLeft);
    m_content->addChild(m_reqNumber);

    // Has to come before isUnlocked() below, because redrawLabel() shows, hides and tints m_buy.
    buildBuyButton();

    if (isComingSoon) {
        m_content->setFilter(kf::ColorMatrixFilter::desaturated());
        m_content->setTouchable(false);
    }
    m_cardPress = new GaragePress(m_background, m_content, PRESSED_SCALE, [this] { onCardReleased(); });
    // Asked about the flags at tap time, not now. The buy button's condition requires the opposite
    // value of m_bought, so one state never lets both areas fire.
    m_cardPress->enabled = [this] { return m_bought && tapsAllowed(); };
    isUnlocked();
}

void UpgradeItem::buildBuyButton() {
    m_buy = new kf::Sprite;
    m_buy->setName(QString::number(m_id));
    auto* face = new kf::Image(icon("Buy_btn"));
    face->setSize(QSizeF(BUY_WIDTH, BUY_HEIGHT));
    m_buy->addChild(face);
    kf::Image* coin = GarageLook::image(icon("Coin"));
    coin->setPosition(24, (BUY_HEIGHT - coin->height()) / 2);
    m_buy->addChild(coin);
    m_coinPrice = GarageLook::text(86, BUY_HEIGHT, price(m_cost), 22);
    m_coinPrice->setHAlign(Qt::AlignLeft);
    m_coinPrice->setAutoScale(true);
    m_coinPrice->setPosition(coin->x() + coin->width() + 6, 0);
    m_buy->addChild(m_coinPrice);
    kf::Image* chip = GarageLook::image(GarageLook::shared(QStringLiteral("profile/Chips")));
    chip->setPosition(BUY_WIDTH / 2 + 16, (BUY_HEIGHT - chip->height()) / 2);
    m_buy->addChild(chip);
    // The price gets what is left right of the chip, less a margin of 14: with a chip 40 wide at x
    // 156 that is 280 - 202 - 14 = 64.
    m_chipPrice = GarageLook::text(BUY_WIDTH - (chip->x() + chip->width() + 6) - 14, BUY_HEIGHT,
                                   QString::number(m_aichips), 22);
    m_chipPrice->setHAlign(Qt::AlignLeft);
    m_chipPrice->setAutoScale(true);
    m_chipPrice->setPosition(chip->x() + chip->width() + 6, 0);
    m_buy->addChild(m_chipPrice);

    // The face takes the taps; the button shrinks around its centre while pressed.
    m_buy->setPivot(BUY_WIDTH / 2, BUY_HEIGHT / 2);
    const double cardW = m_background->width() > 0 ? m_background->width() : CardW;
    // The position is that of the pivot, so the centre goes to 214 + 43.5 = 257.5 and the top edge
    // stays at 214.
    m_buy->setPosition(cardW / 2, BuyTop + BUY_HEIGHT / 2);
    m_content->addChild(m_buy);
    auto* press = new GaragePress(face, m_buy, PRESSED_SCALE, [this] { onBuyReleased(); });
    press->enabled = [this] { return !m_comingSoon && !m_bought && tapsAllowed(); };
}

// Without a player profile the total counts as 0. The answer is kept in m_unlocked for
// setIsBought() and redrawLabel(); m_bought and m_selected are left as they are.
bool UpgradeItem::isUnlocked() {
    const qint64 total = GameData::playerProfile ? GameData::playerProfile->getTotalStars() : 0;
    m_unlocked = GarageRules::starsMet(m_unlocksAtLevel, total);
    redrawLabel();
    return m_unlocked;
}

void UpgradeItem::setIsBought(bool bought) {
    if (!m_unlocked)
        return;
    m_bought = bought;
    // Taking the purchase back drops the selection too, which keeps "selected" from outliving
    // "bought".
    if (!bought)
        m_selected = false;
    redrawLabel();
}

void UpgradeItem::setIsSelected(bool selected) {
    if (!m_bought)
        return;
    m_selected = selected;
    redrawLabel();
}

void UpgradeItem::redrawLabel() {
    const bool locked = !m_unlocked;
    m_reqBg->setVisible(locked || m_selected);
    m_reqStar->setVisible(locked);
    m_reqNumber->setVisible(locked);
    m_buy->setVisible(!m_bought);
    // A coming-soon card is already grey through the filter on m_content, so the button gets its
    // own grey only on other locked cards.
    m_buy->setFilter(locked && !m_comingSoon ? std::optional(kf::ColorMatrixFilter::desaturated()) : std::nullopt);

    m_reqLabel->setVisible(!m_comingSoon);
    const double cardW = m_background->width() > 0 ? m_background->width() : CardW;
    const double left = (cardW - ReqW) / 2;
    const bool onBand = locked || m_selected;
    // On the band the label keeps to its part; alone it has the row's whole width.
    m_reqLabel->setSize(QSizeF(onBand ? ReqStubX - 8 : ReqW, ReqH));
    // On a 300 wide card the row starts at (300 - 240) / 2 = 30: on the band the label is 166 - 8
    // = 158 wide from x 34, alone it is 240 wide from x 30.
    m_reqLabel->setPosition(left + (onBand ? 4 : 0), ReqTop);
    if (m_bought) {
        m_reqLabel->setText(m_selected ? QStringLiteral("SELECTED") : QStringLiteral("TAP TO SELECT"));
        m_reqLabel->setColor(m_selected ? GarageLook::WHITE : GarageLook::INK);
    } else {
        m_reqLabel->setText(QStringLiteral("REQUIRE"));
        m_reqLabel->setColor(GarageLook::WHITE);
    }
    // The star and the number of stars on the stub.
    const double stubW = ReqW - ReqStubX;
    const double starW = m_reqStar->width();
    const double starH = m_reqStar->height();
    // The text's own width, not the 48 wide box, so that star and digits are centred as one group.
    const double numberW = m_reqNumber->textSize().width();
    const double rowW = starW + 3 + numberW;
    // With a star 20 wide and a number 15 wide the group takes 38 of the stub's 74, so on a 300
    // wide card the star goes to 30 + 166 + 18 = 214 and the number to 237.
    m_reqStar->setPosition(left + ReqStubX + (stubW - rowW) / 2, ReqTop + (ReqH - starH) / 2);
    m_reqNumber->setPosition(m_reqStar->x() + starW + 3, ReqTop);
}

// An unset filter lets taps through.
bool UpgradeItem::tapsAllowed() const {
    return !tapFilter || tapFilter();
}

void UpgradeItem::onBuyReleased() {
    m_select.setData(QVariantMap{{QStringLiteral("id"), m_id}});
    dispatchEvent(m_select);
}

void UpgradeItem::onCardReleased() {
    // The same event object serves both kinds of tap, so the id left by an earlier buy tap has to
    // be cleared; listeners tell the two apart by the data.
    m_select.setData(QVariant());
    dispatchEvent(m_select);
}
