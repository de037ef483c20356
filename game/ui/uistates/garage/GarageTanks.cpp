/*
 * Builds and runs the garage panel: a sliding row of tanks with card and stat bars, and a list of
 * upgrades for each slot. Showing a tank goes through moveTankCollectionTo(), which refreshes the
 * card and, for an owned tank, makes it the player's choice at once. Taps that buy or equip ask
 * GarageRules first, then change the profile and GameData, redraw the tanks and save. The chosen
 * tank and equipment live in GameData, with copies of the equipment here, and both have to change
 * together. The upgrade list hangs on the stage, so it has to be disposed separately from the
 * panel.
 */
#include "game/ui/uistates/garage/GarageTanks.h"

#include "engine/anim/Juggler.h"
#include "engine/anim/Transitions.h"
#include "engine/anim/Tween.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/display/TouchEvent.h"
#include "engine/ui/ScrollList.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/GameSound.h"
#include "game/managers/AnalyticsManager.h"
#include "game/managers/SoundsManager.h"
#include "game/objects/tank/Tank.h"
#include "game/ui/GameUI.h"
#include "game/ui/menumap/ButtonsLayer.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/ui/uistates/garage/GarageLook.h"
#include "game/ui/uistates/garage/GaragePress.h"
#include "game/ui/uistates/garage/GarageUpgrade.h"
#include "game/ui/uistates/garage/TankStat.h"
#include "game/ui/uistates/garage/UpgradeItem.h"
#include "game/utils/Log.h"

#include <QVariantMap>

#include <numbers>

namespace {
// Minus a quarter turn in radians, about -1.571, given to hull and turret alike.
constexpr double Up = -std::numbers::pi / 2;

// Places on the panel (its picture "Panel_bg" is 720 x 520): the tank card on the left, the stat
// bars on the right, the slot buttons along the bottom.
constexpr double CardLeft = 18, CardWidth = 312;
constexpr double NameTop = 28, NameHeight = 34;
constexpr double WindowLeft = 63; // the carousel window: 210 x 130 from (0, 76) of the carousel
constexpr double WindowTop = 76, WindowWidth = 210, WindowHeight = 130;
// 76 + 65 - 5 = 136; with the tanks at y 5 on the strip they stand at 141, the middle of the
// window.
constexpr double StripY = WindowTop + WindowHeight / 2 - 5; // the tanks stand at y 5 on the strip
constexpr double ArrowInset = 36;
constexpr double StateTop = 214, StateHeight = 54;
constexpr double PriceTop = 266, PriceHeight = 40;
constexpr double StatLeft = 372, StatTop = 36, StatStep = 68;
constexpr double HeadingTop = 322, HeadingHeight = 28;
constexpr double SlotLeft = 24, SlotTop = 352, SlotStep = 138;
constexpr double SlotLabelTop = 92, SlotLabelHeight = 50;
constexpr double PanelWidth = 720;

// The upgrade list's places on the stage.
constexpr double ListPanelLeft = 24;
constexpr double ListTop = 10;
// Measured from the top of the stage, like ListTop; buildList() subtracts the two to get the
// list's inner padding, 78 - 10 = 68.
constexpr double ListPadTop = 78;

struct SlotLook {
    const char* picture;
    const char* label;
    const char* buttonName;
    const char* tapLabel;
};
// The position in this table is the slot number used throughout: it picks the "slot" element in
// the data and the equipment field in equip(). Slots 0 to 2 can be equipped; 3 and 4 open a list
// whose cards neither buy nor equip.
const SlotLook kSlots[GarageTanks::SLOT_COUNT] = {
    {"Upgrade slots/PrimaryWeapon", "PRIMARY\nWEAPONS", "ShowPrimaryUpgrades", "PRIMARY_WEAPON_BTN"},
    {"Upgrade slots/SecondaryWeapon", "SECONDARY\nWEAPONS", "ShowSecondaryUpgrades", "SEC_WEAPON_BTN"},
    {"Upgrade slots/Armors", "ARMORS", "ShowArmors", "ARMOR_BTN"},
    {"Upgrade slots/Explosives", "EXPLOSIVES", "ShowExplosives", "EXPLOSIVES_BTN"},
    {"Upgrade slots/AiBots", "AI BOTS", "ShowAIBots", "AI_BOTS_BTN"},
};

UserProfile* profile() {
    return GameData::playerProfile.get();
}

kf::Stage* theStage() {
    Root* root = Root::root();
    return root ? root->stage() : nullptr;
}

// The pivot is in the middle, so a turned button stays centred on the position it is given.
kf::Button* pivotButton(const kf::Texture& texture, const QString& name) {
    auto* button = new kf::Button(texture);
    button->setName(name);
    button->setPivot(button->width() / 2, button->height() / 2);
    return button;
}

// Collects direct children alone, so elements of the same tag nested deeper are not mixed in. A
// null parent gives an empty list.
QList<QDomElement> elements(const QDomElement& parent, const QString& tag) {
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list << e;
    return list;
}

// The data comes from the shared store, while the pictures come from the garage's own. Without a
// store the document is null, and the readers then find no tanks or slots.
QDomDocument garageData() {
    kf::AssetManager* store = Root::assets();
    return store ? store->getXml(QStringLiteral("GarageData")) : QDomDocument();
}
} // namespace

// The tank records are read first because the carousel makes one tank for each. The card, stats
// and press must all exist before moveTankCollectionTo() fills them.
GarageTanks::GarageTanks(GameUI* gameUI, QObject* parent) : kf::Sprite(parent), m_gameUI(gameUI) {
    setName(QStringLiteral("garageTanks"));
    setVisible(false);
    m_primary = GameData::primaryWeaponID;
    m_secondary = GameData::secondaryWeaponID;
    m_armor = GameData::armorID;

    addChild(GarageLook::image(GarageLook::garage(QStringLiteral("Panel_bg"))));
    readTanks();
    buildCarousel();
    buildCard();
    buildStats();
    buildSlots();
    buildList();

    // The carousel starts on the chosen tank, which must be one the player owns (else tank 0, as
    // the local store has it).
    const quint32 chosen = GameData::currentTankNum;
    // chooseOwnedTank() overwrites GameData's tank number, which is why the old one was kept for
    // the log. The map's tank is remodelled only when the choice was replaced.
    if (chooseOwnedTank()) {
        ::log(this, "the chosen tank is not owned; tank 0 instead of", chosen);
        modelMapTank();
    }
    m_shown = GameData::currentTankNum;
    moveTankCollectionTo(m_shown);
    // Puts the strip straight at the place the slide aims for, using the same formula, so that the
    // panel opens on the chosen tank.
    m_strip->setX(TANK_POSITION_OFFSET * (1 - double(m_shown)) - TANK_POSITION_OFFSET_2);

    m_slot = 0;
    loadListData();
}

GarageTanks::~GarageTanks() {
    if (m_listLayer)
        m_listLayer->dispose();
}

// The list layer is disposed first and its pointer cleared, so the destructor does not dispose it
// again. No member is touched after dispose().
void GarageTanks::disposePanel() {
    if (m_listLayer)
        m_listLayer->dispose();
    m_listLayer = nullptr;
    dispose();
}

// --- building

void GarageTanks::readTanks() {
    m_tanks.clear();
    for (const QDomElement& tank : elements(garageData().documentElement().firstChildElement("tanks"), "tank"))
        m_tanks.append(GarageTank::fromElement(tank));
    if (m_tanks.isEmpty())
        ::log(this, "no tanks in the garage data");
}

// Three layers work together: a clipped window that stays still, a strip of tanks that slides
// inside it, and a transparent area on top that takes the taps.
void GarageTanks::buildCarousel() {
    m_window = new kf::Sprite;
    m_window->setPosition(WindowLeft, 0);
    m_window->setClipRect(QRectF(0, WindowTop, WindowWidth, WindowHeight));
    addChild(m_window);
    m_strip = new kf::Sprite;
    m_strip->setY(StripY);
    // Touches pass the moving tanks by and reach the fixed tap area, whichever tank is in the
    // window.
    m_strip->setTouchable(false);
    m_window->addChild(m_strip);
    for (int i = 0; i < m_tanks.size(); ++i) {
        auto* tank = new Tank;
        tank->setName(QStringLiteral("tank%1").arg(i));
        // A record without an id holds -1, which would become 4294967295 as an unsigned type; it
        // is shown as type 0.
        tank->setTankType(quint32(std::max(0, m_tanks.at(i).id)));
        tank->setTankGlowType(Tank::DUMMY);
        tank->moveTankTo(Up);
        tank->moveTurretTo(Up);
        tank->setPosition(TANK_POSITION_OFFSET * i - TANK_POSITION_OFFSET_2, 5);
        tank->setVisible(true);
        m_strip->addChild(tank);
        m_carousel.append(tank);
    }
    // The tank in the window takes the taps: it shrinks while pressed, the lift buys it.
    m_tapArea = new kf::Quad(WindowWidth, WindowHeight, Qt::transparent);
    m_tapArea->setName(QStringLiteral("tankTapArea"));
    m_tapArea->setPosition(0, WindowTop);
    m_window->addChild(m_tapArea);
    // There is nothing to shrink yet: moveTankCollectionTo() hands over the tank in the window
    // each time it changes.
    m_tankPress = new GaragePress(m_tapArea, nullptr, TANK_PRESSED_SCALE, [this] { buyShownTank(); });
    // No purchase can start while the panel is hidden or the upgrade list lies open over it.
    m_tankPress->enabled = [this] { return m_handling && !m_listOpen; };

    const kf::Texture arrow = GarageLook::garage(QStringLiteral("NextPrevious_btn"));
    m_left = pivotButton(arrow, BTN_TANK_LEFT);
    m_left->setRotation(std::numbers::pi);
    m_left->setPosition(ArrowInset, WindowTop + WindowHeight / 2);
    m_right = pivotButton(arrow, BTN_TANK_RIGHT);
    // 2 * 63 + 210 - 36 = 300, the mirror of the left arrow's 36 about the window's centre at 168.
    m_right->setPosition(2 * WindowLeft + WindowWidth - ArrowInset, WindowTop + WindowHeight / 2);
    addChild(m_left);
    addChild(m_right);
    m_left->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onArrow(false); }, this);
    m_right->addEventListener(kf::Button::TRIGGERED, [this](kf::Event&) { onArrow(true); }, this);
}

void GarageTanks::buildCard() {
    m_name = GarageLook::text(CardWidth, NameHeight, QString(), 20, GarageLook::INK, true);
    m_name->setPosition(CardLeft, NameTop);
    addChild(m_name);
    m_state = GarageLook::text(CardWidth, StateHeight, QString(), 18);
    m_state->setWordWrap(true);
    m_state->setPosition(CardLeft, StateTop);
    addChild(m_state);

    const double windowCentreX = WindowLeft + WindowWidth / 2, windowCentreY = WindowTop + WindowHeight / 2;
    m_comingSoon = GarageLook::image(GarageLook::garage(QStringLiteral("ComingSoon")));
    m_comingSoon->setPivot(m_comingSoon->width() / 2, m_comingSoon->height() / 2);
    m_comingSoon->setPosition(windowCentreX, windowCentreY);
    addChild(m_comingSoon);
    m_lock = GarageLook::image(GarageLook::garage(QStringLiteral("Lock_icon")));
    m_lock->setPivot(m_lock->width() / 2, m_lock->height() / 2);
    // The pivot is central, so half the size is subtracted; the lock's right and bottom edges end
    // up at 279 and 212, 6 beyond the window's corner.
    m_lock->setPosition(WindowLeft + WindowWidth - m_lock->width() / 2 + 6, WindowTop + WindowHeight - m_lock->height() / 2 + 6);
    addChild(m_lock);

    m_coin = GarageLook::image(GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/Coin")));
    addChild(m_coin);
    m_price = GarageLook::text(140, PriceHeight, QString(), 22);
    // Left-aligned so the digits start right beside the coin; moveTankCollectionTo() centres the
    // pair as a whole.
    m_price->setHAlign(Qt::AlignLeft);
    addChild(m_price);
}

void GarageTanks::buildStats() {
    // The order has to match the array returned by GarageRules::statValues(), which is copied to
    // the bars by index.
    const char* names[] = {"HEALTH", "SPEED", "RATE OF FIRE"};
    for (int i = 0; i < 3; ++i) {
        auto* bar = new TankStat(QLatin1String(names[i]));
        bar->setStatValue(1);
        bar->setPosition(StatLeft, StatTop + i * StatStep);
        addChild(bar);
        m_stats.append(bar);
    }
}

void GarageTanks::buildSlots() {
    kf::TextField* heading = GarageLook::text(PanelWidth - 2 * CardLeft, HeadingHeight, QStringLiteral("UPGRADES"), 18,
                                              GarageLook::INK, true);
    heading->setPosition(CardLeft, HeadingTop);
    addChild(heading);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotLook& look = kSlots[slot];
        auto* button = new kf::Button(GarageLook::garage(QLatin1String(look.picture)));
        button->setName(QLatin1String(look.buttonName));
        kf::TextField* label = button->textField();
        label->setText(QLatin1String(look.label));
        label->setFontName(Constants::TEXT_FONT);
        label->setFontSize(15);
        label->setColor(GarageLook::INK);
        label->setWordWrap(false);
        label->setAutoScale(true);
        label->setSize(QSizeF(button->width(), SlotLabelHeight));
        label->setPosition(0, SlotLabelTop);
        // The five buttons stand at x 24, 162, 300, 438 and 576.
        button->setPosition(SlotLeft + slot * SlotStep, SlotTop);
        addChild(button);
        m_slotButtons.append(button);
        button->addEventListener(kf::Button::TRIGGERED, [this, slot](kf::Event&) { onSlotTapped(slot); }, this);
    }
}

// Stacks backdrop, panel picture, rows and title in that order, so cards scrolled upwards pass
// beneath the title bar. The layer starts hidden and fully transparent, ready for the fade in
// showUpgrades().
void GarageTanks::buildList() {
    auto* layer = new kf::Sprite;
    layer->setName(QStringLiteral("upgradeList"));
    layer->setVisible(false);
    layer->setAlpha(0);
    m_listLayer = layer;

    m_backdrop = new kf::Quad(kf::Stage::Width, kf::Stage::Height, Qt::transparent);
    m_backdrop->setName(QStringLiteral("upgradeListBackdrop"));
    layer->addChild(m_backdrop);
    m_backdrop->addEventListener(kf::TouchEvent::TOUCH, [this](kf::Event& e) {
        auto& touch = static_cast<kf::TouchEvent&>(e);
        const std::optional<kf::Touch> ended = touch.getTouch(m_backdrop, kf::TouchPhase::Ended);
        if (ended && m_backdrop->hitTest(ended->globalPosition) == m_backdrop)
            hideUpgrades();
    }, this);

    m_listPanel = GarageLook::image(GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/Bg_01")));
    m_listPanel->setTouchable(true); // taps on the panel around the cards do not close the list
    m_listPanel->setPosition(ListPanelLeft, 0);
    layer->addChild(m_listPanel);
    // If the picture has no width, the list's width plus 70 stands in, which leaves 35 on each
    // side of the rows.
    const double panelW = m_listPanel->width() > 0 ? m_listPanel->width() : LIST_WIDTH + 70;

    m_list = new kf::ScrollList(LIST_WIDTH, LIST_HEIGHT);
    m_list->setName(QStringLiteral("upgradeRows"));
    m_list->setPosition(ListPanelLeft + (panelW - LIST_WIDTH) / 2, ListTop);
    m_list->setGap(LIST_GAP);
    m_list->setEstimatedItemHeight(310);
    // Makes the card for a row and sets its bought and selected marks from the profile and
    // GameData. A negative id is ruled out before the cast, since -1 would be looked up as
    // 4294967295.
    m_list->setRendererFactory([this](const QVariant& item, int) -> kf::DisplayObject* {
        const GarageUpgrade u = item.value<GarageUpgrade>();
        auto* card = new UpgradeItem(u.id, u.name, u.img, u.isComingSoon, u.cost, u.aichips, u.unlocksAtLevel);
        if (UserProfile* p = profile())
            card->setIsBought(u.id >= 0 && p->boughtUpgradeIDs().contains(quint32(u.id)));
        card->setIsSelected(u.id == GameData::primaryWeaponID || u.id == GameData::secondaryWeaponID ||
                            u.id == GameData::armorID);
        QPointer<kf::ScrollList> list = m_list;
        // A finger that is scrolling the list must not select the card under it. The list is held
        // by a guarded pointer in case the card outlives it.
        card->tapFilter = [list] { return !list || !list->isTouchScrolling(); };
        card->addEventListener(UpgradeItem::SELECT, this, &GarageTanks::onUpgradeItemSelected);
        return card;
    });
    layer->addChild(m_list);

    m_titleBar = GarageLook::image(GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/Tittle_Bg")));
    m_titleBar->setPosition(ListPanelLeft, 6);
    layer->addChild(m_titleBar);
    const double titleW = m_titleBar->width() > 0 ? m_titleBar->width() : panelW;
    m_title = GarageLook::text(titleW - 110, 36, QString(), 25, GarageLook::INK, true);
    m_title->setAutoScale(true);
    m_title->setPosition(ListPanelLeft + 55, 6 + 15);
    layer->addChild(m_title);

    // Rows are as wide as a card; centred in the list.
    const double cardW = GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/Bg")).width();
    // Half of the spare width goes on each side: a card 40 narrower than the list gets 20. A
    // missing picture, or a card wider than the list, gives 0.
    const double side = std::max(0.0, (LIST_WIDTH - (cardW > 0 ? cardW : LIST_WIDTH)) / 2);
    m_list->setPadding(ListPadTop - ListTop, side, 10, side);

    // Without a stage the layer stays unattached for now; showUpgrades() attaches it on opening.
    if (kf::Stage* stage = theStage())
        stage->addChild(layer);
}

QDomElement GarageTanks::slotElement(int slot) const {
    const QList<QDomElement> all = elements(garageData().documentElement().firstChildElement("weapons"), "slot");
    // value() returns a null element for a slot the data does not have, which loadListData() shows
    // as an empty list without a title.
    return all.value(slot);
}

// --- showing and hiding

void GarageTanks::show() {
    setVisible(true);
    m_handling = true;
    updateArrows();
}

// Closes an open list at once, without the fade. After hideUpgrades() the open flag is already
// false, so this branch is skipped and the fade runs on.
void GarageTanks::hide() {
    setVisible(false);
    m_handling = false;
    if (m_listLayer && m_listOpen) {
        m_listOpen = false;
        m_listLayer->setVisible(false);
        m_listLayer->setAlpha(0);
    }
}

// With no profile or no such tank the answer is ComingSoon, the one card that offers neither a
// price nor a purchase and does not count as owned.
GarageRules::TankCard GarageTanks::shownCard() const {
    UserProfile* p = profile();
    if (!p || m_shown >= quint32(m_tanks.size()))
        return GarageRules::TankCard::ComingSoon;
    return GarageRules::tankCard(m_tanks.at(m_shown), m_shown, *p);
}

qint32 GarageTanks::equippedId(int slot) const {
    switch (slot) {
    case 0:
        return m_primary;
    case 1:
        return m_secondary;
    case 2:
        return m_armor;
    default:
        return -1;
    }
}

// --- the carousel

void GarageTanks::moveTankCollectionTo(quint32 n) {
    if (n >= quint32(m_tanks.size()))
        return;
    m_shown = n;
    // A slide still under way is dropped, so quick arrow taps lead straight to the latest tank.
    kf::Juggler::main().removeTweens(m_strip);
    // The strip moves by one tank spacing per step. Tank n stands n spacings along the strip and
    // the strip is set back by as many, so the sum is the same for every n and each tank stops at
    // the same spot in the window.
    kf::Juggler::main()
        .tween(m_strip, STRIP_SLIDE_SECONDS, this)
        ->animate("x", TANK_POSITION_OFFSET * (1 - double(n)) - TANK_POSITION_OFFSET_2)
        ->ease(kf::Ease::BackInOut);

    const GarageTank& record = m_tanks.at(n);
    m_name->setText(record.tankName);
    const GarageRules::TankCard card = shownCard();
    using C = GarageRules::TankCard;
    m_comingSoon->setVisible(card == C::ComingSoon);
    m_lock->setVisible(card == C::Locked);
    // A locked tank shows its price as well, next to the stars it needs.
    const bool priced = card == C::Locked || card == C::ForSale;
    m_coin->setVisible(priced);
    m_price->setVisible(priced);
    if (card == C::Locked)
        m_state->setText(QStringLiteral("REQUIRE\n%1 STARS").arg(record.unlocksAtLevel));
    else if (card == C::ForSale)
        m_state->setText(QStringLiteral("TAP TO BUY"));
    else
        m_state->setText(QString());
    m_price->setText(QString::number(record.cost));
    // The coin and the price centred under the card.
    const double priceW = m_price->textSize().width();
    const double rowW = m_coin->width() + 6 + priceW;
    m_coin->setPosition(CardLeft + (CardWidth - rowW) / 2, PriceTop + (PriceHeight - m_coin->height()) / 2);
    m_price->setPosition(m_coin->x() + m_coin->width() + 6, PriceTop);
    if (Tank* tank = m_carousel.value(int(n)))
        tank->setAlpha(card == C::Owned ? 1 : 0.5);

    const auto values = GarageRules::statValues(record);
    for (int i = 0; i < m_stats.size(); ++i)
        m_stats[i]->setStatValue(values[size_t(i)]);

    // An owned tank shown is the chosen tank.
    if (card == C::Owned && GameData::currentTankNum != n) {
        // Browsing alone changes the choice. While a tank that is not owned is shown, GameData
        // keeps the last owned one.
        GameData::currentTankNum = n;
        modelMapTank();
    }
    // The player cannot go back while looking at a tank that is not owned. A lost connection can
    // still force the way out, which is why settleChoice() checks the choice again.
    setBackButtonsEnabled(card == C::Owned);
    if (m_tankPress)
        m_tankPress->setScaled(m_carousel.value(int(n)));
    changeTankWeapon();
}

// Puts the current equipment on the tank in the window, then sets its type, glow, place and
// direction anew. The alpha is read beforehand and written back last, so a tank that is not owned
// stays half transparent.
void GarageTanks::changeTankWeapon() {
    Tank* tank = m_carousel.value(int(m_shown));
    if (!tank)
        return;
    const double alpha = tank->alpha();
    tank->primaryWeaponID = m_primary;
    tank->secondaryWeaponID = m_secondary;
    tank->armorID = m_armor;
    tank->setTankType(quint32(std::max(0, m_tanks.at(int(m_shown)).id)));
    tank->setTankGlowType(Tank::DUMMY);
    tank->setPosition(TANK_POSITION_OFFSET * m_shown - TANK_POSITION_OFFSET_2, 5);
    tank->moveTankTo(Up);
    tank->moveTurretTo(Up);
    tank->setAlpha(alpha);
}

// Copies the choice from GameData, not from the tank on show, to the tank on the map. The
// equipment ids are set before the type.
void GarageTanks::modelMapTank() {
    Tank* tank = m_gameUI ? m_gameUI->playerTank : nullptr;
    if (!tank)
        return;
    tank->primaryWeaponID = GameData::primaryWeaponID;
    tank->secondaryWeaponID = GameData::secondaryWeaponID;
    tank->armorID = GameData::armorID;
    tank->setTankType(GameData::currentTankNum);
    tank->setTankGlowType(Tank::DUMMY);
}

// Keeps the choice if it is within the records and owned; without a profile, being within the
// records is enough. Otherwise it writes 0 and returns true, which tells the constructor to
// remodel the map's tank.
bool GarageTanks::chooseOwnedTank() {
    UserProfile* p = profile();
    if (GameData::currentTankNum < quint32(m_tanks.size()) &&
        (!p || GarageRules::tankCard(m_tanks.at(GameData::currentTankNum), GameData::currentTankNum, *p) ==
                   GarageRules::TankCard::Owned))
        return false;
    GameData::currentTankNum = 0;
    return true;
}

// Called as the player leaves, before the choice is published. It goes by GameData, so a tank that
// was merely looked at is never taken along.
void GarageTanks::settleChoice() {
    chooseOwnedTank();
    modelMapTank();
}

void GarageTanks::updateArrows() {
    m_left->setEnabled(m_shown > 0);
    // Adding 1 on the left avoids size - 1, which would wrap to a huge number for an empty list
    // and leave the arrow enabled.
    m_right->setEnabled(m_shown + 1 < quint32(m_tanks.size()));
}

void GarageTanks::setBackButtonsEnabled(bool enabled) {
    if (!m_gameUI || !m_gameUI->buttonsLayer())
        return;
    for (const QString& name : {Constants::BTN_GARAGE_TO_START, Constants::BTN_GARAGE_TO_LOBBY})
        if (kf::Button* button = m_gameUI->buttonsLayer()->getButton(name))
            button->setEnabled(enabled);
}

void GarageTanks::onArrow(bool right) {
    if (!m_handling)
        return;
    right ? nextTank() : previousTank();
}

void GarageTanks::previousTank() {
    if (m_shown > 0) {
        moveTankCollectionTo(m_shown - 1);
        log(QStringLiteral("TankLeft"));
        // m_shown has already moved, so the tap is reported with the index of the tank arrived at.
        // At the first tank nothing moves and nothing is reported.
        reportTap(QStringLiteral("TANKS_DOWN_BTN"), int(m_shown));
    }
    updateArrows();
}

void GarageTanks::nextTank() {
    if (m_shown + 1 < quint32(m_tanks.size())) {
        moveTankCollectionTo(m_shown + 1);
        log(QStringLiteral("TankRight"));
        reportTap(QStringLiteral("TANKS_UP_BTN"), int(m_shown));
    }
    updateArrows();
}

void GarageTanks::buyShownTank() {
    UserProfile* p = profile();
    if (!p || m_shown >= quint32(m_tanks.size()))
        return;
    const GarageTank& record = m_tanks.at(m_shown);
    switch (GarageRules::tankBuy(record, m_shown, *p)) {
    case GarageRules::TankBuy::Nothing:
        break;
    case GarageRules::TankBuy::NotEnoughCoins:
        bubble(BubbleNotifications::NOT_ENOUGH_COINS_ERROR);
        break;
    case GarageRules::TankBuy::Buy:
        // The tank is entered as bought before the card is refreshed, so moveTankCollectionTo()
        // finds it owned, makes it the choice and enables the back buttons.
        p->boughtTanks().append(m_shown);
        // Cannot go below zero, because the Buy answer means the coins cover the cost: 500 coins
        // less 120 leaves 380.
        p->setCoins(p->coins() - record.cost);
        moveTankCollectionTo(m_shown);
        // Comes last so that the counters and the saved profile include the new tank and balance.
        purchased();
        break;
    }
    updateArrows();
}

// --- the upgrade list

void GarageTanks::onSlotTapped(int slot) {
    // While a list is open, or still before show(), slot taps are dropped, so one list has to
    // close before another opens.
    if (!m_handling || m_listOpen)
        return;
    showUpgrades(slot);
    log(QLatin1String(kSlots[slot].buttonName));
    reportTap(QLatin1String(kSlots[slot].tapLabel));
    updateArrows();
}

void GarageTanks::showUpgrades(int slot) {
    if (slot < 0 || slot >= SLOT_COUNT || !m_listLayer)
        return;
    m_slot = slot;
    loadListData();
    m_listOpen = true;
    if (kf::Stage* stage = theStage())
        stage->addChild(m_listLayer); // on top of everything shown since
    m_listLayer->setVisible(true);
    // Stops a fade-out from a list closed a moment ago; the fade-in then continues from the
    // present alpha.
    kf::Juggler::main().removeTweens(m_listLayer);
    kf::Juggler::main().tween(m_listLayer, LIST_IN_SECONDS, this)->animate("alpha", 1);
    if (Root* root = Root::root())
        if (NotificationManager* notices = root->notificationManager())
            notices->hideProfileBubble();
}

void GarageTanks::hideUpgrades() {
    if (!m_listOpen || !m_listLayer)
        return;
    // Cleared before the fade starts, so cards tapped while the list is vanishing are ignored by
    // onUpgradeItemSelected().
    m_listOpen = false;
    QPointer<kf::Sprite> layer = m_listLayer;
    kf::Juggler::main().removeTweens(layer);
    kf::Juggler::main().tween(layer, LIST_OUT_SECONDS, this)->animate("alpha", 0)->onComplete([this, layer] {
        // If the list was opened again during the fade, it must stay visible.
        if (layer && !m_listOpen)
            layer->setVisible(false);
    });
    if (Root* root = Root::root())
        if (NotificationManager* notices = root->notificationManager())
            notices->showProfileBubble();
}

void GarageTanks::loadListData() {
    if (!m_list)
        return;
    const QDomElement slot = slotElement(m_slot);
    QVariantList items;
    for (const QDomElement& weapon : elements(slot, "weapon"))
        items.append(QVariant::fromValue(GarageUpgrade::fromElement(weapon)));
    m_list->setItems(items);
    // All slots share one list, so the scroll position of the previous slot is reset.
    m_list->setVerticalScrollPosition(0);
    m_title->setText(slot.attribute(QStringLiteral("name")));
}

UpgradeItem* GarageTanks::card(int row) const {
    return m_list ? qobject_cast<UpgradeItem*>(m_list->makeRenderer(row)) : nullptr;
}

int GarageTanks::cardCount() const {
    return m_list ? m_list->numItems() : 0;
}

// Carries out a tap on a card. What the card displays is packed into an offer, GarageRules picks
// the action, and this method applies it. Taps are ignored once the list is closing, and in slots
// 3 and 4 they only play the click.
void GarageTanks::onUpgradeItemSelected(kf::Event& event) {
    auto* item = dynamic_cast<UpgradeItem*>(event.target());
    if (!item || !m_listOpen)
        return;
    SoundsManager::playFx(GameSound::SFX_BUTTON_CLICK);
    UserProfile* p = profile();
    if (p && m_slot <= 2) {
        GarageRules::Offer offer;
        offer.isComingSoon = item->isComingSoon();
        offer.isBought = item->isBought();
        offer.cost = item->cost();
        offer.aichips = item->aichipsRequired();
        offer.unlocksAtLevel = item->unlocksAtLevel();
        switch (GarageRules::upgradeSelect(offer, *p)) {
        case GarageRules::UpgradeSelect::Nothing:
            break;
        case GarageRules::UpgradeSelect::Equip:
            equip(item);
            break;
        case GarageRules::UpgradeSelect::Buy:
            // Only primary weapons are reported as bought upgrades.
            if (m_slot == 0)
                if (Root* root = Root::root())
                    if (AnalyticsManager* analytics = root->analyticsManager())
                        analytics->logUpgradeBoughtEvent(QString::number(item->id()));
            // Both balances were tested by upgradeSelect() against these same amounts, so neither
            // subtraction goes below zero.
            p->setCoins(quint32(double(p->coins()) - item->cost()));
            p->setAiChips(p->aiChips() - item->aichipsRequired());
            // Marked as bought before equip(), whose loop looks at that mark when it clears
            // selections.
            item->setIsBought(true);
            equip(item);
            // Keeps the list of bought ids free of duplicates and of negative ids, which would
            // wrap when stored unsigned.
            if (item->id() >= 0 && !p->boughtUpgradeIDs().contains(quint32(item->id())))
                p->boughtUpgradeIDs().append(quint32(item->id()));
            purchased();
            break;
        case GarageRules::UpgradeSelect::NotEnoughCoins:
            bubble(BubbleNotifications::NOT_ENOUGH_COINS_ERROR);
            break;
        case GarageRules::UpgradeSelect::NotEnoughChips:
            bubble(BubbleNotifications::NOT_ENOUGH_CHIPS_ERROR);
            break;
        case GarageRules::UpgradeSelect::NotUnlocked:
            bubble(BubbleNotifications::NOT_UNLOCKED_ERROR);
            break;
        }
    }
    redrawRows();
}

// Writes the id to GameData and to the panel's copy in one step: the map's tank reads the first,
// the carousel's tank the second. A slot without equipment returns before anything is redrawn.
void GarageTanks::equip(UpgradeItem* item) {
    const qint32 id = item->id();
    switch (m_slot) {
    case 0:
        m_primary = GameData::primaryWeaponID = id;
        break;
    case 1:
        m_secondary = GameData::secondaryWeaponID = id;
        break;
    case 2:
        m_armor = GameData::armorID = id;
        break;
    default:
        return;
    }
    modelMapTank();
    changeTankWeapon();
    // Clears the mark on the unlocked, bought cards, which may include the tapped one; its own
    // mark is therefore set after the loop.
    for (int row = 0; row < cardCount(); ++row)
        if (UpgradeItem* other = card(row); other && other->isUnlocked() && other->isBought())
            other->setIsSelected(false);
    item->setIsSelected(true);
}

void GarageTanks::redrawRows() {
    for (int row = 0; row < cardCount(); ++row)
        if (UpgradeItem* item = card(row))
            item->isUnlocked();
}

// --- shared steps

void GarageTanks::purchased() {
    // GarageSection listens for this and rewrites the counters, so the balances must already be
    // changed when this method is called.
    dispatchEvent(m_balancesChanged);
    // The purchase is kept at once: the local store now, the server when connected and logged in.
    if (UserProfile* p = profile())
        p->saveProfile();
}

void GarageTanks::bubble(const QString& code) {
    if (Root* root = Root::root())
        if (NotificationManager* notices = root->notificationManager())
            notices->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {code});
}

// This member hides the global log function inside the class, which is why the messages elsewhere
// in this class are written as ::log.
void GarageTanks::log(const QString& buttonName) {
    if (Root* root = Root::root())
        if (AnalyticsManager* analytics = root->analyticsManager())
            analytics->logEvent(AnalyticsManager::GARAGE_BUTTON, {{QStringLiteral("ButtonName"), buttonName}});
}

void GarageTanks::reportTap(const QString& label, int value) {
    GATracker::trackButtonTaps(GATracker::CAT_GARAGE_BTN, GATracker::EVENT_BTN_TAP, label, value);
}
