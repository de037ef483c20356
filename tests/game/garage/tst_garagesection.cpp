// The garage on the real start-up and the real menu map: the entries from the menu and the lobby,
// the loading, ready and leaving phases, the carousel and its card, buying tanks and upgrades,
// equipping, the upgrade list on the stage, every way out leaving an owned tank chosen, the user
// variable on leaving, and the purchase kept in the local store. Pictures of each card state and
// of an upgrade list are written to build/screens/garage_*.png.

#include "tests/game/MenuMapFixture.h"

#include "engine/camera/Camera.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/TextField.h"
#include "engine/runtime/LocalStore.h"
#include "engine/ui/ScrollList.h"
#include "game/data/Constants.h"
#include "game/data/UIData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/uistates/garage/BuyButtons.h"
#include "game/ui/uistates/garage/GarageSection.h"
#include "game/ui/uistates/garage/GarageTanks.h"
#include "game/ui/uistates/garage/TankStat.h"
#include "game/ui/uistates/garage/UpgradeItem.h"
#include "game/utils/Utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Phase = GarageSection::Phase;
using Card = GarageRules::TankCard;

class TestGarageSection : public QObject {
    Q_OBJECT
    MenuMapFixture f;
    QList<QVariantMap> published;

    GarageSection* garage() const {
        return dynamic_cast<GarageSection*>(f.ui()->state(UIStates::GARAGE_SECTION_STATE));
    }
    GarageTanks* panel() const { return garage()->panel(); }
    kf::Button* button(const QString& name) const { return f.layer()->getButton(name); }

    // A profile with these stars, balances and owned tanks (and the tank chosen among them).
    static void profile(quint32 stars, quint32 coins, quint32 chips = 0, QList<quint32> tanks = {0}, quint32 chosen = 0) {
        GameData::playerProfile = std::make_unique<UserProfile>();
        UserProfile& p = *GameData::playerProfile;
        p.singlePlayerLevels().clear();
        for (quint32 left = stars; left > 0; left -= std::min(left, 3u))
            p.singlePlayerLevels().append(std::min(left, 3u));
        p.setCoins(coins);
        p.setAiChips(chips);
        p.boughtTanks() = tanks;
        GameData::currentTankNum = chosen;
        GameData::primaryWeaponID = 0;
        GameData::secondaryWeaponID = GameData::armorID = -1;
    }

    bool ready() { return QTest::qWaitFor([this] { return garage()->phase() == Phase::Ready; }, 10000); }

    // Drives from the menu into the garage and waits for its store.
    bool enterFromMenu() {
        f.tapButton(Constants::BTN_GARAGE_CLOSED);
        f.run(MenuSection::TO_GARAGE + 0.1);
        return f.state() == UIStates::GARAGE_SECTION_STATE && ready();
    }
    // The lobby's way in: the tank jumped to the garage spot.
    bool enterFromLobby() {
        f.ui()->uiMachine().setState(UIStates::LOBBY_SECTION_STATE);
        const QPointF spot = UIData::startToGarage.last();
        f.map()->playerTank->setPosition(spot.x(), spot.y());
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        return ready();
    }
    void raise(const QString& type) {
        CustomSFXEvent event(type);
        f.map()->dispatchEvent(event);
    }
    // Shows tank n by the arrows.
    void showTank(quint32 n) {
        while (panel()->shownTank() < n)
            f.tap(panel()->rightArrow()), f.run(0.35);
        while (panel()->shownTank() > n)
            f.tap(panel()->leftArrow()), f.run(0.35);
    }
    // The card of an upgrade, its row scrolled into view.
    UpgradeItem* cardWithId(qint32 id) const {
        for (int row = 0; row < panel()->cardCount(); ++row)
            if (UpgradeItem* c = panel()->card(row); c && c->id() == id) {
                panel()->list()->scrollToIndex(row);
                return c;
            }
        return nullptr;
    }
    // The bubble's code of the last bubble shown, as its text.
    QString bubbleText() const {
        const auto& children = f.stage->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* bubble = dynamic_cast<BubbleNotifications*>(*it); bubble && !bubble->isLeaving())
                return bubble->text();
        return {};
    }
    // Lets the bubbles of the case before go (the repeat rule hides a bubble of the same kind).
    void clearBubbles() {
        for (int i = 0; i < 400 && !f.bubble().isEmpty(); ++i)
            f.frame();
    }
    void stubServer(bool udp) {
        published.clear();
        ServiceHooks::isUdpReady = [udp] { return udp; };
        ServiceHooks::ownUserObject = [] {
            return std::optional<QVariantMap>(QVariantMap{{"udn", "Old"}, {"lp", "LPG"}, {"utt", quint8(0)}});
        };
        ServiceHooks::sendUserObject = [this](const QVariantMap& uo) { published.append(uo); };
    }
    static QJsonObject storedProfile() {
        kf::LocalStore store(Utils::STORE_NAME);
        return QJsonDocument::fromJson(store.value("playerProfile").toString().toUtf8()).object();
    }

private slots:
    void initTestCase() { f.start(this); }
    void init() {
        profile(0, 2000);
        f.freshMenu();
        clearBubbles();
    }
    void cleanupTestCase() {
        kf::Application::setClock({});
        kf::NetworkInfo::setForcedAnswer(std::nullopt);
    }

    // --- entering

    void entryFromTheMenu() {
        QVERIFY(enterFromMenu());
        QVERIFY(!garage()->enteredFromLobby());
        QVERIFY(button(Constants::BTN_GARAGE_TO_START)->visible());
        QVERIFY(!button(Constants::BTN_GARAGE_TO_LOBBY)->visible());
        QVERIFY(f.ui()->stopUIUpdate());
        QVERIFY(!f.map()->playerTank->visible());
        QVERIFY(f.layer()->touchable());
        QCOMPARE(f.analytics->reports.size() > 0, true);
        bool viewed = false;
        for (const auto& r : f.analytics->reports)
            viewed |= r.pageView && r.page == GATracker::VIEW_GARAGE_SECTION;
        QVERIFY(viewed);

        // The panel stands in the map, the counters on the root above it.
        QVERIFY(panel() && panel()->visible());
        QCOMPARE(panel()->parent(), static_cast<kf::DisplayObject*>(f.layer()));
        QCOMPARE(QPointF(panel()->x(), panel()->y()), QPointF(1830, 1624));
        QCOMPARE(garage()->countersRow()->parent(), static_cast<kf::DisplayObject*>(f.root));
        QCOMPARE(QPointF(garage()->countersRow()->x(), garage()->countersRow()->y()), QPointF(420, 5));
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("2000"));
        QCOMPARE(garage()->counter(1)->label(), QStringLiteral("0"));
        QCOMPARE(garage()->counter(2)->label(), QStringLiteral("0"));
        BuyButtons* coins = garage()->counter(0);
        QCOMPARE(garage()->counter(1)->x(), coins->x() + coins->width() + 20);

        // A new profile: RUST shown and owned, the back button on, "Normal Bullets" selected.
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RUST"));
        QCOMPARE(panel()->shownCard(), Card::Owned);
        QVERIFY(button(Constants::BTN_GARAGE_TO_START)->enabled());
        QVERIFY(!panel()->leftArrow()->enabled());
        QVERIFY(panel()->rightArrow()->enabled());
        QCOMPARE(panel()->listTitle()->text(), QStringLiteral("PRIMARY WEAPONS"));
        QVERIFY(cardWithId(0)->isSelected());
        QCOMPARE(cardWithId(0)->requirementLabel()->text(), QStringLiteral("SELECTED"));
        f.save(QStringLiteral("garage_owned_rust.png"));
    }

    void entryFromTheLobby() {
        QVERIFY(enterFromLobby());
        QVERIFY(garage()->enteredFromLobby());
        f.run(GarageSection::BACK_POP_IN_SECONDS);
        QVERIFY(button(Constants::BTN_GARAGE_TO_LOBBY)->visible());
        QVERIFY(!button(Constants::BTN_GARAGE_TO_START)->visible());
    }

    void aChosenTankNotOwnedGivesWayToRust() {
        // A store that names a tank the profile does not own (written by an older build).
        profile(60, 0, 0, {0}, 2);
        QVERIFY(enterFromMenu());
        QCOMPARE(GameData::currentTankNum, 0u);
        QCOMPARE(panel()->shownTank(), 0u);
        QCOMPARE(f.map()->playerTank->tankType(), 0u);
        QVERIFY(button(Constants::BTN_GARAGE_TO_START)->enabled());
    }

    // --- the carousel

    void carouselCardsAndArrows() {
        QVERIFY(enterFromMenu());
        // RAVEN with fewer than 36 stars: the requirement, the lock and the price; no way out.
        f.tap(panel()->rightArrow());
        f.run(0.35);
        QCOMPARE(panel()->shownTank(), 1u);
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RAVEN"));
        QCOMPARE(panel()->shownCard(), Card::Locked);
        QCOMPARE(panel()->stateField()->text(), QStringLiteral("REQUIRE\n36 STARS"));
        QVERIFY(panel()->lockIcon()->visible());
        QVERIFY(panel()->priceField()->visible() && panel()->coinIcon()->visible());
        QCOMPARE(panel()->priceField()->text(), QStringLiteral("20000"));
        QCOMPARE(panel()->carouselTank(1)->alpha(), 0.5);
        kf::Button* home = button(Constants::BTN_GARAGE_TO_START);
        QVERIFY(!home->enabled());
        QCOMPARE(home->alphaWhenDisabled(), 0.5);
        QCOMPARE(panel()->stat(0)->filledBoxes(), 5);
        QCOMPARE(panel()->stat(1)->filledBoxes(), 2);
        QCOMPARE(panel()->stat(2)->filledBoxes(), 2);
        // Only the shown tank is inside the window.
        const QRectF window = panel()->carousel()->clipRect()->translated(panel()->carousel()->x(), 0);
        for (int i = 0; i < panel()->numTanks(); ++i) {
            const QPointF at = panel()->carouselTank(i)->bounds(panel()).center();
            QCOMPARE(window.contains(at), i == 1);
        }
        f.save(QStringLiteral("garage_locked_raven.png"));
        // The chosen tank is still the owned one.
        QCOMPARE(GameData::currentTankNum, 0u);
        // Its taps do nothing.
        f.tap(home);
        f.run(0.5);
        QCOMPARE(f.state(), UIStates::GARAGE_SECTION_STATE);
        QCOMPARE(garage()->phase(), Phase::Ready);

        // Back to RUST: the way out comes back.
        f.tap(panel()->leftArrow());
        f.run(0.35);
        QCOMPARE(panel()->shownCard(), Card::Owned);
        QVERIFY(home->enabled());

        // The arrows stop at both ends; WARDEN and HORNET are coming soon.
        for (int i = 0; i < 6; ++i)
            f.tap(panel()->rightArrow()), f.run(0.35);
        QCOMPARE(panel()->shownTank(), 4u);
        QVERIFY(!panel()->rightArrow()->enabled());
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("HORNET"));
        QCOMPARE(panel()->shownCard(), Card::ComingSoon);
        QVERIFY(panel()->comingSoonImage()->visible());
        QVERIFY(!panel()->priceField()->visible() && !panel()->lockIcon()->visible());
        QVERIFY(panel()->stateField()->text().isEmpty());
        QCOMPARE(panel()->carouselTank(4)->alpha(), 0.5);
        QVERIFY(!home->enabled());
        QCOMPARE(panel()->stat(2)->filledBoxes(), 3);
        f.save(QStringLiteral("garage_comingsoon_hornet.png"));
        showTank(3);
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("WARDEN"));
        QCOMPARE(panel()->shownCard(), Card::ComingSoon);
        for (int i = 0; i < 6; ++i)
            f.tap(panel()->leftArrow()), f.run(0.35);
        QCOMPARE(panel()->shownTank(), 0u);
        QVERIFY(!panel()->leftArrow()->enabled());

        // Each change is reported with the new tank; taps at an end report nothing.
        QCOMPARE(f.taps(QStringLiteral("TANKS_UP_BTN")), 5);
        QCOMPARE(f.taps(QStringLiteral("TANKS_DOWN_BTN")), 5);
    }

    void buyingATank() {
        profile(36, 20000);
        QVERIFY(enterFromMenu());
        // The server save is asked for with every purchase (its own guards decide whether it goes).
        int serverSaves = 0;
        const auto realSave = ServiceHooks::saveProfileToServer;
        ServiceHooks::saveProfileToServer = [&serverSaves, realSave] {
            ++serverSaves;
            if (realSave)
                realSave();
        };
        const double updateBefore = GameData::playerProfile->updateNum();
        showTank(1);
        QCOMPARE(panel()->shownCard(), Card::ForSale);
        QCOMPARE(panel()->stateField()->text(), QStringLiteral("TAP TO BUY"));
        QVERIFY(!panel()->lockIcon()->visible());
        f.save(QStringLiteral("garage_forsale_raven.png"));
        // The tank shrinks while pressed; the lift buys it.
        const QPointF at = panel()->tankTapArea()->bounds(nullptr).center();
        f.stage->injectTouch(0, kf::TouchPhase::Began, at);
        QCOMPARE(panel()->carouselTank(1)->scaleX(), 0.95);
        f.stage->injectTouch(0, kf::TouchPhase::Ended, at);
        QCOMPARE(panel()->carouselTank(1)->scaleX(), 1.0);
        QCOMPARE(panel()->shownCard(), Card::Owned);
        QCOMPARE(GameData::playerProfile->coins(), 0u);
        QCOMPARE(GameData::playerProfile->boughtTanks(), (QList<quint32>{0, 1}));
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("0"));
        QVERIFY(button(Constants::BTN_GARAGE_TO_START)->enabled());
        QCOMPARE(GameData::currentTankNum, 1u);
        QCOMPARE(f.map()->playerTank->tankType(), 1u);
        QCOMPARE(panel()->carouselTank(1)->alpha(), 1.0);
        // Kept at once: the local store holds the purchase.
        const QJsonObject stored = storedProfile();
        QCOMPARE(stored.value("coins").toDouble(), 0.0);
        QVERIFY(stored.value("boughtTanks").toArray().contains(1));
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value("playerVehicle").toDouble(), 1.0);
        // A newer update number: a later profile answer of the server does not overwrite it.
        QCOMPARE(GameData::playerProfile->updateNum(), updateBefore + 1);
        QCOMPARE(stored.value("updateNum").toDouble(), updateBefore + 1);
        QCOMPARE(serverSaves, 1);
        // A second tap on an owned tank buys nothing.
        f.tap(panel()->tankTapArea());
        QCOMPARE(GameData::playerProfile->boughtTanks().size(), 2);
        QCOMPARE(serverSaves, 1);
        ServiceHooks::saveProfileToServer = realSave;
    }

    void tankTooDearOrLocked() {
        profile(36, 19999);
        QVERIFY(enterFromMenu());
        showTank(1);
        f.tap(panel()->tankTapArea());
        QCOMPARE(f.bubble(), BubbleNotifications::CONNECTION_ERROR);
        QCOMPARE(bubbleText(), QStringLiteral("Not enough coins to buy this item !!"));
        QCOMPARE(GameData::playerProfile->coins(), 19999u);
        QCOMPARE(GameData::playerProfile->boughtTanks(), (QList<quint32>{0}));
        QCOMPARE(panel()->shownCard(), Card::ForSale);
        clearBubbles();
        // Locked (STING needs 56): no feedback but the press.
        showTank(2);
        f.tap(panel()->tankTapArea());
        QVERIFY(f.bubble().isEmpty());
        QCOMPARE(GameData::playerProfile->coins(), 19999u);
    }

    // --- the upgrade list

    void upgradeListOnTheStage() {
        QVERIFY(enterFromMenu());
        QVERIFY(!panel()->isListOpen());
        kf::Sprite* list = panel()->listLayer();
        QCOMPARE(list->parent(), static_cast<kf::DisplayObject*>(f.stage));
        QVERIFY(!list->visible());
        f.tap(panel()->slotButton(0));
        QVERIFY(panel()->isListOpen());
        f.run(0.55);
        QCOMPARE(list->alpha(), 1.0);
        QCOMPARE(f.taps(QStringLiteral("PRIMARY_WEAPON_BTN")), 1);
        // In screen coordinates, wherever the map's camera stands: the panel fits the stage.
        const QRectF shown = panel()->listBackdrop()->bounds(nullptr);
        QCOMPARE(shown, QRectF(0, 0, 1280, 720));
        const QRectF rows = panel()->list()->bounds(nullptr);
        QVERIFY(QRectF(0, 0, 1280, 720).contains(rows));
        f.map()->sections->setPosition(-300, -900);
        f.frame();
        QCOMPARE(panel()->list()->bounds(nullptr), rows);
        // The cards of the slot, in the file's order.
        QCOMPARE(panel()->cardCount(), 4);
        QCOMPARE(panel()->card(0)->id(), 0);
        QCOMPARE(panel()->card(3)->id(), 3);
        QVERIFY(panel()->card(3)->isComingSoon());
        f.save(QStringLiteral("garage_upgrade_list_primary.png"));

        // The backdrop covers the stage: the carousel and the slots take no taps.
        f.tap(panel()->rightArrow());
        QCOMPARE(panel()->shownTank(), 0u);
        // A touch ending on the backdrop closes the list.
        f.tapAt(QPointF(1200, 600));
        QVERIFY(!panel()->isListOpen());
        f.run(0.35);
        QVERIFY(!list->visible());
        f.tap(panel()->rightArrow());
        f.run(0.35);
        QCOMPARE(panel()->shownTank(), 1u);

        // Each slot opens its own list with its title.
        const QStringList titles{"PRIMARY WEAPONS", "SECONDARY WEAPONS", "ARMORS", "EXPLOSIVES", "AI BOTS"};
        const QList<int> counts{4, 3, 2, 7, 8};
        for (int slot = 0; slot < 5; ++slot) {
            f.tap(panel()->slotButton(slot));
            QCOMPARE(panel()->currentSlot(), slot);
            QCOMPARE(panel()->listTitle()->text(), titles[slot]);
            QCOMPARE(panel()->cardCount(), counts[slot]);
            f.tapAt(QPointF(1200, 600));
            f.run(0.35);
        }
        f.tap(panel()->slotButton(4));
        f.run(0.55);
        f.save(QStringLiteral("garage_upgrade_list_bots.png"));
    }

    void buyingUpgrades() {
        // ONE SHOT with 99 chips: the chips bubble.
        profile(30, 10000, 99);
        QVERIFY(enterFromMenu());
        f.tap(panel()->slotButton(0));
        f.run(0.55);
        f.tap(cardWithId(1)->buyButton());
        QCOMPARE(bubbleText(), QStringLiteral("Not enough chips to buy this item !!"));
        QCOMPARE(GameData::playerProfile->coins(), 10000u);
        clearBubbles();
        // One coin short and no chips: the coins come first.
        GameData::playerProfile->setCoins(9999);
        GameData::playerProfile->setAiChips(0);
        f.tap(cardWithId(1)->buyButton());
        QCOMPARE(bubbleText(), QStringLiteral("Not enough coins to buy this item !!"));
        clearBubbles();
        // 3 SHOT below 60 stars: its requirement and a grey button that says so.
        UpgradeItem* three = cardWithId(2);
        QVERIFY(three->requirementStar()->visible());
        QCOMPARE(three->requirementNumber()->text(), QStringLiteral("60"));
        QVERIFY(three->buyButton()->filter().has_value());
        f.tap(three->buyButton());
        QCOMPARE(bubbleText(), QStringLiteral("Item not unlocked yet !!"));
        clearBubbles();

        // ONE SHOT with 10000 coins and 100 chips: bought, selected and on both tanks.
        GameData::playerProfile->setCoins(10000);
        GameData::playerProfile->setAiChips(100);
        f.tap(cardWithId(1)->buyButton());
        QVERIFY(f.bubble().isEmpty());
        QCOMPARE(GameData::playerProfile->coins(), 0u);
        QCOMPARE(GameData::playerProfile->aiChips(), 0u);
        QVERIFY(GameData::playerProfile->boughtUpgradeIDs().contains(1u));
        QCOMPARE(GameData::primaryWeaponID, 1);
        QVERIFY(cardWithId(1)->isBought() && cardWithId(1)->isSelected());
        QVERIFY(!cardWithId(0)->isSelected());
        QCOMPARE(cardWithId(0)->requirementLabel()->text(), QStringLiteral("TAP TO SELECT"));
        QCOMPARE(garage()->counter(0)->label(), QStringLiteral("0"));
        QCOMPARE(garage()->counter(1)->label(), QStringLiteral("0"));
        QCOMPARE(f.map()->playerTank->primaryWeaponID, 1);
        const kf::Texture turret = Root::assets()->getTexture(QStringLiteral("Turret/turret_0_1"));
        QCOMPARE(f.map()->playerTank->turret()->texture().width(), turret.width());
        QCOMPARE(panel()->carouselTank(0)->primaryWeaponID, 1);
        QVERIFY(storedProfile().value("boughtUpgrades").toArray().contains(1));
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value("primaryWeapon").toDouble(), 1.0);
        f.save(QStringLiteral("garage_upgrade_bought.png"));

        // Equipping back: "Normal Bullets" is bought, a tap on its card selects it.
        f.tap(cardWithId(0)->background());
        QCOMPARE(GameData::primaryWeaponID, 0);
        QVERIFY(cardWithId(0)->isSelected() && !cardWithId(1)->isSelected());
        QCOMPARE(f.map()->playerTank->primaryWeaponID, 0);
        QCOMPARE(GameData::playerProfile->coins(), 0u);

        // Leaving publishes the new weapon.
        f.tap(cardWithId(1)->background());
        stubServer(true);
        f.tapAt(QPointF(1200, 600));
        f.run(0.35);
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        QCOMPARE(published.size(), 1);
        QCOMPARE(published[0].value("utpw"), QVariant::fromValue(quint8(1)));
    }

    void boughtButLockedShowsNotBought() {
        profile(0, 0);
        GameData::playerProfile->boughtUpgradeIDs() = {0, 2};
        QVERIFY(enterFromMenu());
        f.tap(panel()->slotButton(0));
        QVERIFY(!cardWithId(2)->isBought());
        QVERIFY(cardWithId(2)->buyButton()->visible());
        f.tap(cardWithId(2)->buyButton());
        QCOMPARE(bubbleText(), QStringLiteral("Item not unlocked yet !!"));
    }

    void secondaryWeaponAndArmourAreEquipped() {
        // A data file in which the missile and the basic armour are on offer.
        QSignalSpy loaded(Root::assets(), &kf::AssetManager::completed);
        Root::assets()->enqueue(QStringLiteral(KF_FIXTURES_DIR "/garage/GarageData.xml"));
        Root::assets()->loadQueue();
        QVERIFY(!loaded.isEmpty() || loaded.wait(5000));
        profile(0, 1000, 20);
        QVERIFY(enterFromMenu());
        f.tap(panel()->slotButton(1));
        f.tap(cardWithId(4)->buyButton());
        QCOMPARE(GameData::secondaryWeaponID, 4);
        QCOMPARE(f.map()->playerTank->secondaryWeaponID, 4);
        QCOMPARE(GameData::playerProfile->coins(), 500u);
        QCOMPARE(GameData::playerProfile->aiChips(), 10u);
        f.tapAt(QPointF(1200, 600));
        f.run(0.35);
        f.tap(panel()->slotButton(2));
        f.tap(cardWithId(7)->buyButton());
        QCOMPARE(GameData::armorID, 7);
        QCOMPARE(f.map()->playerTank->armorID, 7);
        // Explosives take no taps: every card is coming soon.
        f.tapAt(QPointF(1200, 600));
        f.run(0.35);
        f.tap(panel()->slotButton(3));
        f.tap(panel()->card(0)->buyButton());
        QCOMPARE(GameData::playerProfile->coins(), 200u);

        Root::assets()->enqueue(QStringLiteral("assets/data/GarageData.xml"));
        QSignalSpy back(Root::assets(), &kf::AssetManager::completed);
        Root::assets()->loadQueue();
        QVERIFY(!back.isEmpty() || back.wait(5000));
    }

    // --- the ways out

    void homeButtonDrivesBackAndPublishes() {
        profile(60, 0, 0, {0, 2});
        stubServer(true);
        QVERIFY(enterFromMenu());
        showTank(2);
        QCOMPARE(GameData::currentTankNum, 2u);
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        QCOMPARE(garage()->phase(), Phase::Leaving);
        // The leaving steps, at once.
        QCOMPARE(published.size(), 1);
        QCOMPARE(published[0].value("utt"), QVariant::fromValue(quint8(2)));
        QCOMPARE(published[0].value("utpw"), QVariant::fromValue(quint8(0)));
        QCOMPARE(published[0].value("udn").toString(), GameData::playerProfile->displayName());
        QCOMPARE(published[0].value("lp").toString(), QStringLiteral("LPG")); // the other keys stay
        QVERIFY(!panel()->visible());
        QVERIFY(!garage()->countersRow()->parent());
        QVERIFY(f.map()->playerTank->visible());
        QVERIFY(!f.ui()->stopUIUpdate());
        QCOMPARE(f.map()->playerTank->tankGlowType(), Tank::DUMMY);
        QCOMPARE(f.map()->playerTank->tankType(), 2u);
        QVERIFY(!f.layer()->touchable());
        // A second tap while leaving changes nothing.
        f.layer()->enableLayer();
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        QCOMPARE(published.size(), 1);
        f.run(GarageSection::HOME_DRIVE_SECONDS + 0.1);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
        QCOMPARE(f.tankPos(), UIData::playerStartPos);
        QCOMPARE(f.map()->dummyCamera->x(), 645.0);
        QCOMPARE(f.ui()->uiCamera()->focusTarget(), static_cast<kf::DisplayObject*>(f.map()->playerTank));
        // The exit freed the garage and closed its gate.
        QVERIFY(!garage()->panel());
        QVERIFY(!GarageSection::garageAssets);
        QVERIFY(button(Constants::BTN_GARAGE_CLOSED)->visible());
        QVERIFY(!f.layer()->getImage(Constants::BTN_GARAGE_OPEN)->visible());
    }

    void noUdpNothingPublished() {
        stubServer(false);
        QVERIFY(enterFromMenu());
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        QVERIFY(published.isEmpty());
        // UDP up but no user variable: reported, and the way out goes on.
        f.run(3.2);
        stubServer(true);
        ServiceHooks::ownUserObject = [] { return std::optional<QVariantMap>(); };
        QVERIFY(enterFromMenu());
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        QVERIFY(published.isEmpty());
        f.run(3.2);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
    }

    void lobbyButtonJumpsBack() {
        profile(60, 0, 0, {0, 1});
        stubServer(true);
        QVERIFY(enterFromLobby());
        showTank(1);
        f.tapButton(Constants::BTN_GARAGE_TO_LOBBY);
        QCOMPARE(published.size(), 1);
        QCOMPARE(published[0].value("utt"), QVariant::fromValue(quint8(1)));
        f.run(0.1);
        QVERIFY(f.map()->playerTank->alpha() < 1);
        f.run(0.8);
        QCOMPARE(f.state(), UIStates::LOBBY_SECTION_STATE);
        QCOMPARE(f.tankPos(), QPointF(452, 313));
        QCOMPARE(f.map()->playerTank->alpha(), 1.0);
        QCOMPARE(f.map()->playerTank->rotation(), 0.0);
        QCOMPARE(f.map()->playerTank->tankType(), 1u);
    }

    // Every way out with an unowned or coming-soon tank shown leaves the last owned one chosen.
    void lostConnectionFromTheLobbyLeavesOwnedTank() {
        profile(60, 0, 0, {0, 2});
        QVERIFY(enterFromLobby());
        showTank(2);
        showTank(4); // HORNET, coming soon
        QCOMPARE(GameData::currentTankNum, 2u);
        f.map()->playerTank->setRotation(1.0);
        raise(CustomSFXEvent::CONNECTION_LOST);
        QCOMPARE(garage()->phase(), Phase::Leaving);
        QCOMPARE(f.map()->playerTank->rotation(), 0.0);
        QCOMPARE(f.map()->playerTank->tankType(), 2u);
        QCOMPARE(f.map()->playerTank->tankGlowType(), Tank::DUMMY);
        // The camera's target stays at the garage during the drive.
        const double cameraX = f.map()->dummyCamera->x();
        raise(CustomSFXEvent::CONNECTION_LOST); // a second one is ignored
        f.run(GarageSection::HOME_DRIVE_SECONDS + 0.1);
        QCOMPARE(f.map()->dummyCamera->x(), cameraX);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
        QCOMPARE(GameData::currentTankNum, 2u);
        QCOMPARE(f.tankPos(), UIData::playerStartPos);
    }

    void lostConnectionFromTheMenuChangesNothing() {
        QVERIFY(enterFromMenu());
        raise(CustomSFXEvent::CONNECTION_LOST);
        f.run(1);
        QCOMPARE(garage()->phase(), Phase::Ready);
        QCOMPARE(f.state(), UIStates::GARAGE_SECTION_STATE);
    }

    void sleepWhileAnUnownedTankIsShown() {
        profile(60, 0, 0, {0, 2});
        QVERIFY(enterFromLobby());
        showTank(2);
        showTank(1); // RAVEN, not owned
        kf::Event sleep(QStringLiteral("deactivate"));
        f.root->onSleep(sleep);
        // The store holds the owned tank; the shown and the chosen tank are still apart.
        QCOMPARE(kf::LocalStore(Utils::STORE_NAME).value("playerVehicle").toDouble(), 2.0);
        QCOMPARE(GameData::currentTankNum, 2u);
        QCOMPARE(panel()->shownTank(), 1u);
        QCOMPARE(panel()->tankNameField()->text(), QStringLiteral("RAVEN"));
        QCOMPARE(f.map()->playerTank->tankType(), 2u);
        // Waking without a connection: the lost connection takes the tank home with tank 2.
        Root::clientConnected = [] { return false; };
        kf::Event wake(QStringLiteral("activate"));
        f.root->onWake(wake);
        QCOMPARE(garage()->phase(), Phase::Leaving);
        f.run(GarageSection::HOME_DRIVE_SECONDS + 0.1);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
        QCOMPARE(f.map()->playerTank->tankType(), 2u);
    }

    // --- the phases

    void lostConnectionWhileLoading() {
        f.ui()->uiMachine().setState(UIStates::LOBBY_SECTION_STATE);
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        QCOMPARE(garage()->phase(), Phase::Loading);
        QPointer<kf::AssetManager> store = GarageSection::garageAssets;
        QVERIFY(store);
        // A tap on the back button waits for the load.
        f.tapButton(Constants::BTN_GARAGE_TO_LOBBY);
        QCOMPARE(garage()->phase(), Phase::Loading);
        // The lost connection cancels it and leaves at once.
        raise(CustomSFXEvent::CONNECTION_LOST);
        QCOMPARE(garage()->phase(), Phase::Leaving);
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
        QVERIFY(f.map()->playerTank->visible());
        // Nothing is built, however long the event loop runs.
        QTest::qWait(200);
        QVERIFY(!garage()->panel());
        QVERIFY(!garage()->countersRow());
        f.run(GarageSection::HOME_DRIVE_SECONDS + 0.1);
        QCOMPARE(f.state(), UIStates::MENU_SECTION_STATE);
        QTest::qWait(100);
        QVERIFY(!garage()->panel());
        QVERIFY(!GarageSection::garageAssets);
        QVERIFY(f.layer()->getChildByName(QStringLiteral("garageTanks")) == nullptr);
    }

    void eachEntryLoadsItsStoreAgain() {
        QVERIFY(enterFromMenu());
        QPointer<kf::AssetManager> first = GarageSection::garageAssets;
        QVERIFY(first && first->getTexture(QStringLiteral("Panel_bg")).width() > 0);
        f.tapButton(Constants::BTN_GARAGE_TO_START);
        f.run(3.2);
        QVERIFY(!GarageSection::garageAssets);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(enterFromMenu());
        QVERIFY(GarageSection::garageAssets);
        QVERIFY(panel()->visible());
    }

    void exitWhileLoadingBuildsNothing() {
        f.ui()->uiMachine().setState(UIStates::LOBBY_SECTION_STATE);
        f.ui()->uiMachine().setState(UIStates::GARAGE_SECTION_STATE);
        QCOMPARE(garage()->phase(), Phase::Loading);
        // Another section takes over before the store has loaded.
        f.ui()->uiMachine().setState(UIStates::MENU_SECTION_STATE);
        QCOMPARE(garage()->phase(), Phase::Idle);
        QTest::qWait(300);
        QVERIFY(!garage()->panel());
        QVERIFY(!garage()->countersRow());
        QVERIFY(!PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP));
    }
};

QTEST_MAIN(TestGarageSection)
#include "tst_garagesection.moc"
