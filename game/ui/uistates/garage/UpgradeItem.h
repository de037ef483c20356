#pragma once

#include "engine/display/Sprite.h"
#include "engine/event/Event.h"

#include <QString>

#include <functional>

namespace kf {
class Image;
class TextField;
} // namespace kf
class GaragePress;

// One upgrade card of the garage's upgrade list: the background (which takes the card's taps), the
// name, the picture with the coming-soon overlay, the requirement row (its background, a label,
// the star and the number of stars required) and the buy button with the coin and chip prices.
// Pictures from the garage store, but the chip icon ("profile/Chips") from the shared one.
//
// States: a coming-soon card is grey and deaf to taps. A locked card (more stars required than the
// player's total) shows the star and the number and a grey buy button that still takes taps. A
// bought card hides the buy button and reads "SELECTED" (white, on the requirement background) or
// "TAP TO SELECT" (ink); a tap on it selects it. The requirement background shows while the card
// is locked or selected, the star and the number only while it is locked; until the card is
// bought its label reads "REQUIRE".
//
// Event "select" (not bubbling): a tap on the buy button, with the data {id}; a tap on a bought
// card, without data.
class UpgradeItem : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString SELECT = QStringLiteral("select");
    static constexpr double PRESSED_SCALE = 0.9;
    static constexpr double BUY_WIDTH = 280;
    static constexpr double BUY_HEIGHT = 87;

    UpgradeItem(qint32 id, const QString& upgradeItemName, const QString& imgName, bool isComingSoon = true,
                double cost = 0, quint32 aichips = 0, qint32 unlocksAtLevel = -1, QObject* parent = nullptr);

    qint32 id() const { return m_id; }
    double cost() const { return m_cost; }
    quint32 aichipsRequired() const { return m_aichips; }
    qint32 unlocksAtLevel() const { return m_unlocksAtLevel; }
    bool isComingSoon() const { return m_comingSoon; }

    // Whether the player's total of stars meets the card's requirement; also shows the
    // requirement row's look for that answer.
    bool isUnlocked();
    bool isBought() const { return m_bought; }
    // Ignored while the card is locked.
    void setIsBought(bool bought);
    bool isSelected() const { return m_selected; }
    // Ignored unless the card is bought.
    void setIsSelected(bool selected);

    // Taps count only while this says so (a list that scrolls under the finger refuses them).
    std::function<bool()> tapFilter;

    // Parts, for the list and tests.
    kf::Image* background() const { return m_background; }
    kf::TextField* nameField() const { return m_name; }
    kf::Image* picture() const { return m_picture; }
    kf::Image* comingSoonOverlay() const { return m_overlay; }
    kf::Image* requirementBackground() const { return m_reqBg; }
    kf::TextField* requirementLabel() const { return m_reqLabel; }
    kf::Image* requirementStar() const { return m_reqStar; }
    kf::TextField* requirementNumber() const { return m_reqNumber; }
    kf::Sprite* buyButton() const { return m_buy; }
    kf::TextField* coinPrice() const { return m_coinPrice; }
    kf::TextField* chipPrice() const { return m_chipPrice; }

private:
    void buildBuyButton();
    void redrawLabel();
    bool tapsAllowed() const;
    void onBuyReleased();
    void onCardReleased();

    qint32 m_id;
    double m_cost;
    quint32 m_aichips;
    qint32 m_unlocksAtLevel;
    bool m_comingSoon;
    bool m_unlocked = false;
    bool m_bought = false;
    bool m_selected = false;

    kf::Sprite* m_content;
    kf::Image* m_background;
    kf::TextField* m_name;
    kf::Image* m_picture;
    kf::Image* m_overlay;
    kf::Image* m_reqBg;
    kf::TextField* m_reqLabel;
    kf::Image* m_reqStar;
    kf::TextField* m_reqNumber;
    kf::Sprite* m_buy = nullptr;
    kf::TextField* m_coinPrice = nullptr;
    kf::TextField* m_chipPrice = nullptr;
    GaragePress* m_cardPress = nullptr;
    kf::Event m_select{SELECT};
};
