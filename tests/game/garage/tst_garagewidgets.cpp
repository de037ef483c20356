// The garage's small pictures: the upgrade card in each of its states (with a picture of each),
// the stat bar and the counter badge.

#include "GarageStores.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "game/data/GameData.h"
#include "game/ui/uistates/garage/BuyButtons.h"
#include "game/ui/uistates/garage/GarageLook.h"
#include "game/ui/uistates/garage/TankStat.h"
#include "game/ui/uistates/garage/UpgradeItem.h"

#include <QtTest>

namespace {
// Replaces the player's level list with entries of at most three stars that add up to the wanted
// total: 24 gives eight entries of 3, and 7 gives 3, 3 and 1. Zero leaves the list empty. It
// writes to GameData::playerProfile, so init() must have run first.
void setStars(quint32 stars) {
    auto& levels = GameData::playerProfile->singlePlayerLevels();
    levels.clear();
    // The step subtracts the same amount that was appended, so the unsigned counter lands exactly
    // on 0. Taking off a flat 3 would wrap round from 1 to a huge number.
    for (quint32 left = stars; left > 0; left -= std::min(left, 3u))
        levels.append(std::min(left, 3u));
}

// Walks from the object up through its parents, since a part whose own flag is set is still hidden
// when a container above it is not visible. A null pointer gives true, because the loop never
// runs.
bool shown(const kf::DisplayObject* o) {
    for (; o; o = o->parent())
        if (!o->visible())
            return false;
    return true;
}
} // namespace

// Checks the garage widgets on a bare stage, without the screen around them. Each test gets a new
// profile and a new stage from init(), and cleanup() drops the stage again, so stars, cards and
// touches do not carry over. Cards are driven through their setters or through touches injected
// into the stage, then judged by their visible parts, texts and SELECT events.
class TestGarageWidgets : public QObject {
    Q_OBJECT

    kf::Stage* stage = nullptr;

    // Presses and lifts one finger at the middle of the object, in stage coordinates. The touch
    // goes to the stage and not to the object, so cards to be tapped must not overlap. The point
    // is taken once, before the press, because a pressed card changes its size.
    void tap(const kf::DisplayObject* o) {
        const QPointF at = o->bounds(nullptr).center();
        stage->injectTouch(0, kf::TouchPhase::Began, at);
        stage->injectTouch(0, kf::TouchPhase::Ended, at);
    }

    // The arguments that vary between tests come first, so their order differs from the
    // constructor's. The card is left at its default position; a test with several cards has to
    // spread them out.
    UpgradeItem* card(qint32 id, bool comingSoon, qint32 stars, double cost = 10000, quint32 chips = 100,
                      const QString& name = QStringLiteral("ONE SHOT"), const QString& img = QStringLiteral("upgrades/ONESHOT")) {
        auto* item = new UpgradeItem(id, name, img, comingSoon, cost, chips, stars);
        stage->addChild(item);
        return item;
    }

private slots:
    // Runs once before the tests. If a picture cannot be found here, QtTest skips all the tests,
    // which is easier to read than a failure in each.
    void initTestCase() {
        GarageStores::install();
        QVERIFY(!GarageLook::garage(QStringLiteral("Tank Upgrade slots _icons/Bg")).isNull());
        QVERIFY(!GarageLook::shared(QStringLiteral("profile/Chips")).isNull());
    }
    void init() {
        GameData::playerProfile = std::make_unique<UserProfile>();
        stage = new kf::Stage(this);
        stage->setColor(QColor(0xF5ECD7));
    }
    void cleanup() {
        // QtTest calls cleanup() after a failed test too, so the stage is released either way.
        delete stage;
        stage = nullptr;
    }

    void everyPictureOfTheCardIsThere() {
        UpgradeItem* item = card(1, false, 24);
        for (const kf::Image* part : {item->background(), item->picture(), item->comingSoonOverlay(),
                                      item->requirementBackground(), item->requirementStar()})
            QVERIFY(!part->texture().isNull());
        QCOMPARE(item->buyButton()->name(), QStringLiteral("1"));
        // Measured in the card's own coordinates and rounded to whole units before the comparison.
        QCOMPARE(item->buyButton()->bounds(item).size().toSize(), QSize(280, 87));
        // Every upgrade picture named by the data file is in the garage store.
        QDomDocument doc = GarageStores::shared()->getXml(QStringLiteral("GarageData"));
        // Raised in the inner loop's step, so a weapon counts only after its picture was found.
        int pictures = 0;
        for (QDomElement slot = doc.documentElement().firstChildElement("weapons").firstChildElement("slot"); !slot.isNull();
             slot = slot.nextSiblingElement("slot"))
            for (QDomElement w = slot.firstChildElement("weapon"); !w.isNull(); w = w.nextSiblingElement("weapon"), ++pictures)
                QVERIFY2(!GarageLook::garage(w.attribute("img")).isNull(), qPrintable(w.attribute("img")));
        // Without this count a missing "weapons" element would pass unnoticed: both loops would
        // simply run zero times.
        QCOMPARE(pictures, 24);
    }

    // Each state as the player sees it, with a picture of each.
    void cardStates() {
        // 30 lies between the requirements used below: the card asking for 24 is unlocked, the one
        // asking for 60 is locked.
        setStars(30);
        UpgradeItem* soon = card(4, true, 600, 0, 0, QStringLiteral("Missiles"), QStringLiteral("upgrades/Missiles"));
        UpgradeItem* locked = card(2, false, 60, 10000, 100, QStringLiteral("3 SHOT"), QStringLiteral("upgrades/3SHOT"));
        UpgradeItem* forSale = card(1, false, 24);
        UpgradeItem* bought = card(0, false, 0, 0, 120, QStringLiteral("Normal Bullets"), QStringLiteral("upgrades/NormalBullets"));
        UpgradeItem* selected = card(0, false, 0, 0, 120, QStringLiteral("Normal Bullets"), QStringLiteral("upgrades/NormalBullets"));
        bought->setIsBought(true);
        selected->setIsBought(true);
        // The bought mark has to come first, since a card that is not bought ignores the selected
        // mark.
        selected->setIsSelected(true);
        QList<UpgradeItem*> all{soon, locked, forSale, bought, selected};
        // Puts the cards side by side at x = 10, 262, 514, 766 and 1018, in the order used in the
        // saved picture's name.
        for (int i = 0; i < all.size(); ++i)
            all[i]->setPosition(10 + i * 252, 200);
        // At 0.8 the 280 wide buy button takes 224, which fits the step of 252.
        for (UpgradeItem* item : all)
            item->setScale(0.8);

        // Coming soon: grey, deaf, no label, the overlay over a lower picture.
        QVERIFY(soon->isComingSoon());
        QVERIFY(!soon->requirementLabel()->visible());
        QVERIFY(shown(soon->comingSoonOverlay()));
        QVERIFY(!shown(forSale->comingSoonOverlay()));
        // Compared with a normal card, so the check holds the shift between the two layouts and
        // not the absolute positions.
        QCOMPARE(soon->picture()->y() - forSale->picture()->y(), 10.0);
        QCOMPARE(soon->comingSoonOverlay()->y() - forSale->comingSoonOverlay()->y(), 30.0);

        // Locked: the background, star and number of the requirement, a grey buy button.
        QVERIFY(!locked->isUnlocked());
        QVERIFY(shown(locked->requirementBackground()) && shown(locked->requirementStar()) &&
                shown(locked->requirementNumber()));
        QCOMPARE(locked->requirementNumber()->text(), QStringLiteral("60"));
        QCOMPARE(locked->requirementLabel()->text(), QStringLiteral("REQUIRE"));
        // The grey look is a filter on the button; the button itself stays visible.
        QVERIFY(shown(locked->buyButton()) && locked->buyButton()->filter().has_value());

        // For sale: the prices on a coloured button, no requirement row.
        QVERIFY(forSale->isUnlocked());
        QVERIFY(!shown(forSale->requirementBackground()) && !shown(forSale->requirementStar()) &&
                !shown(forSale->requirementNumber()));
        QVERIFY(shown(forSale->buyButton()) && !forSale->buyButton()->filter().has_value());
        QCOMPARE(forSale->coinPrice()->text(), QStringLiteral("10000"));
        QCOMPARE(forSale->chipPrice()->text(), QStringLiteral("100"));

        // Bought: no buy button; "TAP TO SELECT" in ink without the background.
        QVERIFY(!shown(bought->buyButton()));
        // One label serves several states: "REQUIRE", "TAP TO SELECT" and "SELECTED" are all read
        // from requirementLabel().
        QCOMPARE(bought->requirementLabel()->text(), QStringLiteral("TAP TO SELECT"));
        QCOMPARE(bought->requirementLabel()->color(), GarageLook::INK);
        QVERIFY(!shown(bought->requirementBackground()));

        // Selected: "SELECTED" in white on the background; never the star or the number.
        QCOMPARE(selected->requirementLabel()->text(), QStringLiteral("SELECTED"));
        QCOMPARE(selected->requirementLabel()->color(), GarageLook::WHITE);
        QVERIFY(shown(selected->requirementBackground()));
        QVERIFY(!shown(selected->requirementStar()) && !shown(selected->requirementNumber()));

        // A locked card ignores the bought mark; an unbought one the selected mark.
        locked->setIsBought(true);
        QVERIFY(!locked->isBought());
        forSale->setIsSelected(true);
        QVERIFY(!forSale->isSelected());
        selected->setIsSelected(false);
        QCOMPARE(selected->requirementLabel()->text(), QStringLiteral("TAP TO SELECT"));
        // Selected again so that the picture saved below shows this state.
        selected->setIsSelected(true);

        GarageStores::save(*stage, QStringLiteral("cards_soon_locked_forsale_bought_selected"));
    }

    void cardTaps() {
        setStars(30);
        UpgradeItem* soon = card(4, true, 600, 0, 0, QStringLiteral("Missiles"), QStringLiteral("upgrades/Missiles"));
        UpgradeItem* locked = card(2, false, 60);
        UpgradeItem* forSale = card(1, false, 24);
        UpgradeItem* bought = card(0, false, 0);
        bought->setIsBought(true);
        // At full scale a step of 320 keeps the 280 wide buttons apart, so each tap reaches one
        // card.
        soon->setPosition(0, 0);
        locked->setPosition(320, 0);
        forSale->setPosition(640, 0);
        bought->setPosition(960, 0);

        // Collects the card's id and the event's data in the order of the taps. The id comes from
        // the listener's own card, so it can be checked against the id inside the data.
        QList<QPair<qint32, QVariant>> selects;
        for (UpgradeItem* item : {soon, locked, forSale, bought})
            item->addEventListener(UpgradeItem::SELECT, [&selects, item](kf::Event& e) {
                selects.append({item->id(), e.data()});
            });

        tap(soon->buyButton());
        tap(soon->background());
        QVERIFY2(selects.isEmpty(), "a coming-soon card takes no taps");

        // The buy button speaks with the card's id, also when it is grey.
        tap(locked->buyButton());
        tap(forSale->buyButton());
        QCOMPARE(selects.size(), 2);
        QCOMPARE(selects[0].first, 2);
        QCOMPARE(selects[0].second.toMap().value("id").toInt(), 2);
        QCOMPARE(selects[1].second.toMap().value("id").toInt(), 1);

        // A tap on a card that is not bought does nothing; on a bought one it selects, without data.
        tap(forSale->background());
        QCOMPARE(selects.size(), 2);
        tap(bought->background());
        QCOMPARE(selects.size(), 3);
        QCOMPARE(selects[2].first, 0);
        // The missing data is what tells a selection from a tap on the buy button, which sends a
        // map with "id".
        QVERIFY(!selects[2].second.isValid());

        // The card shrinks to 0.9 while pressed; a finger lifted elsewhere does nothing.
        const QPointF on = bought->background()->bounds(nullptr).center();
        // Sent by hand instead of through tap(), to look at the card between press and lift. The
        // scale sits on the background's parent.
        stage->injectTouch(0, kf::TouchPhase::Began, on);
        QCOMPARE(bought->background()->parent()->scaleX(), 0.9);
        // The finger leaves the card, which stands at x = 960, before it is lifted; the scale must
        // return to 1 without a fourth event.
        stage->injectTouch(0, kf::TouchPhase::Moved, QPointF(5, 700));
        stage->injectTouch(0, kf::TouchPhase::Ended, QPointF(5, 700));
        QCOMPARE(bought->background()->parent()->scaleX(), 1.0);
        QCOMPARE(selects.size(), 3);

        // While the list scrolls under the finger, taps are refused.
        forSale->tapFilter = [] { return false; };
        tap(forSale->buyButton());
        QCOMPARE(selects.size(), 3);
    }

    void statBar() {
        auto* bar = new TankStat(QStringLiteral("SPEED"));
        stage->addChild(bar);
        // A new bar starts with all five boxes lit, before any value is set.
        QCOMPARE(bar->filledBoxes(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(bar->filledBox(i) && bar->filledBox(i)->name() == QString::number(i));
        // Pairs of value and expected lit boxes; values above 5 stay at 5. The last is the largest
        // quint32, which would turn into -1 if it were converted to a signed int before the limit
        // is applied.
        const QList<QPair<quint32, int>> table{{0, 0}, {1, 1}, {3, 3}, {5, 5}, {7, 5}, {4294967295u, 5}};
        for (const auto& [value, boxes] : table) {
            bar->setStatValue(value);
            QCOMPARE(bar->filledBoxes(), boxes);
            // The lit boxes are the first ones.
            for (int i = 0; i < 5; ++i)
                QCOMPARE(bar->filledBox(i)->visible(), i < boxes);
        }
        QCOMPARE(bar->nameField()->text(), QStringLiteral("SPEED"));
        QVERIFY(bar->filledBox(0)->y() >= bar->nameField()->height());
        // Neighbouring boxes stand one box width plus a gap of 2 apart.
        QCOMPARE(bar->filledBox(1)->x() - bar->filledBox(0)->x(), bar->filledBox(0)->width() + 2);
    }

    void counters() {
        BuyButtons coins(BuyButtons::BUY_COINS), chips(BuyButtons::BUY_CHIPS), stars(BuyButtons::STARS);
        for (BuyButtons* b : {&coins, &chips, &stars}) {
            QVERIFY(!b->background()->texture().isNull());
            QVERIFY(!b->icon()->texture().isNull());
            QCOMPARE(b->labelField()->fontSize(), 25.0);
            QCOMPARE(b->labelField()->hAlign(), Qt::AlignLeft);
            // The label starts at or beyond the icon's right edge, so the number does not run over
            // the picture.
            QVERIFY(b->labelField()->x() >= b->icon()->x() + b->icon()->width());
        }
        QCOMPARE(stars.icon()->scaleX(), 0.6);
        QCOMPARE(coins.icon()->texture().width(), GarageLook::shared("profile/Coin").width());
        coins.setLabel(QStringLiteral("123456"));
        QCOMPARE(coins.label(), QStringLiteral("123456"));
    }
};

// Supplies main(), which runs the private slots in the order they are declared. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestGarageWidgets)
#include "tst_garagewidgets.moc"
