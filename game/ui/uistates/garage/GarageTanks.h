#pragma once

#include "engine/display/Sprite.h"
#include "engine/event/Event.h"
#include "game/ui/uistates/garage/GarageRules.h"
#include "game/ui/uistates/garage/GarageTank.h"

#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QString>

namespace kf {
class Button;
class Image;
class Quad;
class ScrollList;
class TextField;
} // namespace kf
class GameUI;
class GaragePress;
class Tank;
class TankStat;
class UpgradeItem;

// The garage panel, placed in the menu map by the garage section: a carousel of the tanks of
// "GarageData.xml" with the card of the shown tank (name, requirement or price), three stat bars,
// five upgrade slot buttons, and the list of one slot's upgrades, each an UpgradeItem card.
//
// The shown tank and the chosen tank are kept apart: the carousel shows any tank, while
// GameData::currentTankNum is the last owned tank shown (the one the player drives out with), so
// the chosen tank is owned at every moment, whatever the application does meanwhile (going to
// sleep writes it to the local store). Showing an owned tank, or buying the shown one, makes it
// the chosen tank; the map's player tank then takes it with the equipment, and its glow is set
// again to none. The garage's back buttons are enabled only while the shown tank is owned.
//
// The upgrade list is an overlay on the stage, in screen coordinates wherever the map's camera
// stands, above everything: a transparent backdrop over the whole stage (a touch ending on it
// closes the list), the list panel, its title and a scrolling list of cards.
//
// A purchase takes its price from the profile's balances at once, raises "balancesChanged" on
// the panel (the section's counters follow) and saves the profile (local store, and the server
// when connected and logged in). Failures are bubbles of the kind "connectionError".
//
// Pictures from the garage store, the coin and chip icons of the shared store; the carousel's
// tanks take the shared store's tank pictures (they are made in the garage's UI state).
class GarageTanks : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double TANK_POSITION_OFFSET = 185;
    static constexpr double TANK_POSITION_OFFSET_2 = 37;
    static constexpr int SLOT_COUNT = 5;
    static constexpr double STRIP_SLIDE_SECONDS = 0.3;
    static constexpr double TANK_PRESSED_SCALE = 0.95;
    static constexpr double LIST_IN_SECONDS = 0.5;
    static constexpr double LIST_OUT_SECONDS = 0.3;
    static constexpr double LIST_WIDTH = 310;
    static constexpr double LIST_HEIGHT = 700;
    static constexpr double LIST_GAP = 5;

    static inline const QString BALANCES_CHANGED = QStringLiteral("balancesChanged");
    static inline const QString BTN_TANK_LEFT = QStringLiteral("btnTankLeft");
    static inline const QString BTN_TANK_RIGHT = QStringLiteral("btnTankRight");

    // Hidden; the carousel on GameData::currentTankNum, the list filled with slot 0 and closed.
    explicit GarageTanks(GameUI* gameUI, QObject* parent = nullptr);
    ~GarageTanks() override;

    // Visible, the arrows set, taps handled from now on.
    void show();
    void hide();
    // Disposes the panel and its list overlay.
    void disposePanel();

    int numTanks() const { return int(m_tanks.size()); }
    const GarageTank& tankRecord(int index) const { return m_tanks.at(index); }
    quint32 shownTank() const { return m_shown; }
    GarageRules::TankCard shownCard() const;
    bool isShownTankOwned() const { return shownCard() == GarageRules::TankCard::Owned; }
    qint32 equippedId(int slot) const;

    // The last step of every way out of the garage: the chosen tank (owned) with the equipment on
    // the map's tank, its glow set again to none.
    void settleChoice();

    // Taps, as the panel's buttons make them.
    void previousTank();
    void nextTank();
    void buyShownTank();
    void showUpgrades(int slot);
    void hideUpgrades();
    bool isListOpen() const { return m_listOpen; }
    int currentSlot() const { return m_slot; }

    // Parts, for the section and tests.
    kf::Button* leftArrow() const { return m_left; }
    kf::Button* rightArrow() const { return m_right; }
    kf::Button* slotButton(int slot) const { return m_slotButtons.value(slot); }
    Tank* carouselTank(int index) const { return m_carousel.value(index); }
    kf::Sprite* strip() const { return m_strip; }
    kf::Sprite* carousel() const { return m_window; }
    kf::Quad* tankTapArea() const { return m_tapArea; }
    kf::TextField* tankNameField() const { return m_name; }
    kf::TextField* stateField() const { return m_state; }
    kf::TextField* priceField() const { return m_price; }
    kf::Image* lockIcon() const { return m_lock; }
    kf::Image* comingSoonImage() const { return m_comingSoon; }
    kf::Image* coinIcon() const { return m_coin; }
    TankStat* stat(int i) const { return m_stats.value(i); }
    kf::Sprite* listLayer() const { return m_listLayer; }
    kf::Quad* listBackdrop() const { return m_backdrop; }
    kf::ScrollList* list() const { return m_list; }
    kf::TextField* listTitle() const { return m_title; }
    // The card of a row of the list (made now if its row has not come into view).
    UpgradeItem* card(int row) const;
    int cardCount() const;

private:
    void readTanks();
    void buildCard();
    void buildCarousel();
    void buildStats();
    void buildSlots();
    void buildList();
    QDomElement slotElement(int slot) const;

    void moveTankCollectionTo(quint32 n);
    void changeTankWeapon();
    void modelMapTank();
    // Makes GameData::currentTankNum an owned tank (tank 0 when it is not); whether it changed.
    bool chooseOwnedTank();
    void updateArrows();
    void setBackButtonsEnabled(bool enabled);
    void onArrow(bool right);
    void onSlotTapped(int slot);
    void loadListData();
    void onUpgradeItemSelected(kf::Event& event);
    void equip(UpgradeItem* item);
    void redrawRows();
    void purchased();
    void bubble(const QString& code);
    void log(const QString& buttonName);
    void reportTap(const QString& label, int value = -1);

    QPointer<GameUI> m_gameUI;
    QList<GarageTank> m_tanks;
    quint32 m_shown = 0;
    qint32 m_primary = 0;
    qint32 m_secondary = -1;
    qint32 m_armor = -1;
    int m_slot = 0;
    bool m_handling = false;
    bool m_listOpen = false;

    kf::TextField* m_name = nullptr;
    kf::TextField* m_state = nullptr;
    kf::TextField* m_price = nullptr;
    kf::Image* m_lock = nullptr;
    kf::Image* m_comingSoon = nullptr;
    kf::Image* m_coin = nullptr;
    kf::Sprite* m_window = nullptr;
    kf::Sprite* m_strip = nullptr;
    kf::Quad* m_tapArea = nullptr;
    GaragePress* m_tankPress = nullptr;
    QList<Tank*> m_carousel;
    kf::Button* m_left = nullptr;
    kf::Button* m_right = nullptr;
    QList<TankStat*> m_stats;
    QList<kf::Button*> m_slotButtons;

    QPointer<kf::Sprite> m_listLayer;
    kf::Quad* m_backdrop = nullptr;
    kf::Image* m_listPanel = nullptr;
    kf::Image* m_titleBar = nullptr;
    kf::TextField* m_title = nullptr;
    kf::ScrollList* m_list = nullptr;

    kf::Event m_balancesChanged{BALANCES_CHANGED};
};
