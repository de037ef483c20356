// The garage's records and decisions: what a tank or upgrade element reads as, what a tank's card
// shows, what a tap on the carousel tank buys and what an upgrade card's "select" does.

#include "game/data/userprofile/UserProfile.h"
#include "game/ui/uistates/garage/GarageRules.h"
#include "game/ui/uistates/garage/GarageTank.h"
#include "game/ui/uistates/garage/GarageUpgrade.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

#include <limits>

// These checks feed small XML snippets, the shipped garage data and hand-made profiles straight
// into the record readers and the rule functions, with no stage or garage screen involved. The
// helpers in the unnamed namespace build the inputs, the _data slots list the cases, and the slots
// of the same name without _data run once per row. Registering the three outcome enums with the
// meta-type system lets them travel as table columns, so a row can name the decision it expects.
// The only thing kept between cases is the parsed shipped file; profiles and records are built
// anew wherever they are used.
Q_DECLARE_METATYPE(GarageRules::TankCard)
Q_DECLARE_METATYPE(GarageRules::TankBuy)
Q_DECLARE_METATYPE(GarageRules::UpgradeSelect)

namespace {
// The returned element holds a reference to its node, so it and the children below it stay usable
// after the local document is gone.
QDomElement element(const QString& xml) {
    QDomDocument doc;
    doc.setContent(xml);
    return doc.documentElement();
}

// Looks at direct children only and keeps document order, which the id checks on the shipped file
// depend on. A null parent gives an empty list, so a missing section shows up as a size of 0.
QList<QDomElement> elementsOf(const QDomElement& parent, const QString& tag) {
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list << e;
    return list;
}

QDomElement shippedGarage() {
    // The lambda runs on the first call only; later calls return the root of the same parsed
    // document, so callers should read it and not change it.
    static QDomDocument doc = [] {
        QFile f(QStringLiteral(KF_SOURCE_DIR "/assets/data/GarageData.xml"));
        f.open(QIODevice::ReadOnly);
        QDomDocument d;
        d.setContent(&f);
        return d;
    }();
    return doc.documentElement();
}

// A profile with `stars` stars (spread over levels of three), these balances and owned tanks.
UserProfile profile(quint32 stars, quint32 coins, quint32 chips = 0, QList<quint32> tanks = {0}) {
    UserProfile p;
    // A new profile may already hold levels, so they are dropped first; otherwise their stars
    // would add to the requested total.
    p.singlePlayerLevels().clear();
    // For 35 stars this appends eleven levels of 3 and one of 2. Taking the smaller of the rest
    // and 3 keeps the unsigned counter from passing below zero.
    for (quint32 left = stars; left > 0; left -= std::min(left, 3u))
        p.singlePlayerLevels().append(std::min(left, 3u));
    p.setCoins(coins);
    p.setAiChips(chips);
    // Replaces the whole list, so a caller who passes an empty one gets a profile that does not
    // own even tank 0.
    p.boughtTanks() = tanks;
    return p;
}

// Sets just the fields the card and purchase cases vary. The id stays at its default, because the
// rule calls take the tank's number as a separate argument.
GarageTank tank(qint32 stars, quint32 cost, bool comingSoon = false) {
    GarageTank t;
    t.isComingSoon = comingSoon;
    t.tankName = QStringLiteral("T");
    t.unlocksAtLevel = stars;
    t.cost = cost;
    return t;
}
} // namespace

// Qt Test calls the private slots in the order they are declared and pairs a slot with its table
// by the _data suffix, so renaming one of a pair means renaming the other.
class TestGarageRules : public QObject {
    Q_OBJECT

private slots:
    // --- the records

    void tankRecord_data() {
        // Values streamed into a row must follow the order of these columns and match their types,
        // hence the u suffix on the unsigned numbers.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("stars");
        QTest::addColumn<uint>("cost");
        QTest::addColumn<uint>("armor");
        QTest::addColumn<uint>("speed");
        QTest::addColumn<double>("rate");

        // The speed of 3.5 is expected as 3, because the record holds speed as a whole number
        // while the rate of fire keeps its fraction.
        QTest::newRow("all given") << R"(<tank comingSoon="false" name="RUST" id="0" unlocksAtLevel="-1" cost="20000">
                                         <armor value="80"/><speed value="3.5"/><rateOfFire value="0.3"/></tank>)"
                                   << false << "RUST" << 0 << -1 << 20000u << 80u << 3u << 0.3;
        // An absent comingSoon reads as true, so an incomplete entry is not put on sale by
        // accident of its defaults.
        QTest::newRow("nothing given: the defaults") << "<tank/>" << true << "-" << -1 << -1 << 0u << 0u << 0u << 0.0;
        // 036 must read as decimal 36; taken as octal it would be 30 and the tank would unlock too
        // early.
        QTest::newRow("leading zeros") << R"(<tank comingSoon="false" id="01" unlocksAtLevel="036" cost="0120"/>)"
                                       << false << "-" << 1 << 36 << 120u << 0u << 0u << 0.0;
        // An attribute that is present but not a number gives 0, unlike an absent one, which keeps
        // -1. Likewise an empty name stays empty instead of becoming "-", and "yes" does not count
        // as true.
        QTest::newRow("no numbers read as 0") << R"(<tank comingSoon="yes" name="" id="-" unlocksAtLevel="-" cost="-">
                                                 <armor value="-"/><speed value="fast"/></tank>)"
                                              << false << "" << 0 << 0 << 0u << 0u << 0u << 0.0;
        QTest::newRow("a child without a value keeps the default")
            << R"(<tank comingSoon="true"><armor/><rateOfFire value="0.25"/></tank>)" << true << "-" << -1 << -1
            << 0u << 0u << 0u << 0.25;
        // The fraction is dropped, not rounded: 149.9 gives 149 and 4.99 gives 4.
        QTest::newRow("whole numbers are cut") << R"(<tank><armor value="149.9"/><speed value="4.99"/></tank>)" << true
                                               << "-" << -1 << -1 << 0u << 149u << 4u << 0.0;
    }
    void tankRecord() {
        QFETCH(QString, xml);
        const GarageTank t = GarageTank::fromElement(element(xml));
        QTEST(t.isComingSoon, "comingSoon");
        QTEST(t.tankName, "name");
        // QTEST compares against the column by its exact type, so the record's integers are cast
        // to the int and uint used in the table.
        QTEST(int(t.id), "id");
        QTEST(int(t.unlocksAtLevel), "stars");
        QTEST(uint(t.cost), "cost");
        QTEST(uint(t.armor), "armor");
        QTEST(uint(t.speed), "speed");
        QFETCH(double, rate);
        // qFuzzyCompare works with a relative tolerance and is unreliable when one side is 0.
        // Adding 1 to both sides keeps the rows with a rate of 0.0 meaningful.
        QVERIFY(qFuzzyCompare(t.rateOfFire + 1, rate + 1));
    }

    void upgradeRecord_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("img");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<double>("cost");
        QTest::addColumn<uint>("chips");
        QTest::addColumn<int>("stars");

        // A price of "-" means nothing to pay in that currency: cost becomes 0.0 while the chips
        // are still read, 0120 as 120.
        QTest::newRow("normal bullets") << R"(<weapon comingSoon="false" name="Normal Bullets" id="0" unlocksAtLevel="0"
                                              cost="-" aichips="0120" img="upgrades/NormalBullets"/>)"
                                        << 0 << "Normal Bullets" << "upgrades/NormalBullets" << false << 0.0 << 120u
                                        << 0;
        // The default name here is empty, whereas a tank without a name reads as "-".
        QTest::newRow("nothing given") << "<weapon/>" << -1 << "" << "" << true << 0.0 << 0u << -1;
        QTest::newRow("coming soon, prices '-'")
            << R"(<weapon comingSoon="true" name="Mines" id="12" unlocksAtLevel="600" cost="-" aichips="-" img="upgrades/Mines"/>)"
            << 12 << "Mines" << "upgrades/Mines" << true << 0.0 << 0u << 600;
    }
    void upgradeRecord() {
        QFETCH(QString, xml);
        const GarageUpgrade u = GarageUpgrade::fromElement(element(xml));
        QTEST(int(u.id), "id");
        QTEST(u.name, "name");
        QTEST(u.img, "img");
        QTEST(u.isComingSoon, "comingSoon");
        QTEST(u.cost, "cost");
        QTEST(uint(u.aichips), "chips");
        QTEST(int(u.unlocksAtLevel), "stars");
    }

    // The rows of the shipped data file that the garage relies on.
    void shippedTanks() {
        const QList<QDomElement> tanks = elementsOf(shippedGarage().firstChildElement("tanks"), "tank");
        // A failed QCOMPARE leaves the slot at once, so the loop below cannot index past the end
        // of a shorter list.
        QCOMPARE(tanks.size(), 5);
        struct Row {
            const char* name;
            int stars;
            uint cost;
            bool soon;
            uint armor, speed;
            double rate;
        };
        const Row rows[] = {{"RUST", -1, 20000, false, 80, 3, 0.3},   {"RAVEN", 36, 20000, false, 150, 2, 0.3},
                            {"STING", 56, 20000, false, 50, 5, 0.3},  {"WARDEN", 600, 220, true, 50, 5, 0.3},
                            {"HORNET", 600, 2000, true, 100, 5, 0.2}};
        for (int i = 0; i < 5; ++i) {
            const GarageTank t = GarageTank::fromElement(tanks[i]);
            QCOMPARE(t.tankName, QString::fromLatin1(rows[i].name));
            // Ids must equal the position in the file, so moving a tank in the data without
            // renumbering it fails here.
            QCOMPARE(t.id, i);
            QCOMPARE(t.unlocksAtLevel, rows[i].stars);
            QCOMPARE(t.cost, rows[i].cost);
            QCOMPARE(t.isComingSoon, rows[i].soon);
            QCOMPARE(t.armor, rows[i].armor);
            QCOMPARE(t.speed, rows[i].speed);
            QCOMPARE(t.rateOfFire, rows[i].rate);
        }
    }

    void shippedSlots() {
        // The variable cannot be called slots, since Qt defines that word as a macro.
        const QList<QDomElement> slotList = elementsOf(shippedGarage().firstChildElement("weapons"), "slot");
        QCOMPARE(slotList.size(), 5);
        const QStringList names{"PRIMARY WEAPONS", "SECONDARY WEAPONS", "ARMORS", "EXPLOSIVES", "AI BOTS"};
        const QList<QList<int>> ids{{0, 1, 2, 3}, {4, 5, 6}, {7, 8}, {9, 10, 11, 12, 13, 14, 15},
                                    {16, 17, 18, 19, 20, 21, 22, 23}};
        // Kept across the slots on purpose: the profile stores bought upgrades as one list of ids
        // without a slot, so an id used twice could not be told apart there.
        QSet<int> seen;
        for (int s = 0; s < 5; ++s) {
            QCOMPARE(slotList[s].attribute("name"), names[s]);
            QList<int> got;
            for (const QDomElement& w : elementsOf(slotList[s], "weapon")) {
                const GarageUpgrade u = GarageUpgrade::fromElement(w);
                got << u.id;
                QVERIFY2(!seen.contains(u.id), "upgrade ids are unique over all slotList");
                seen << u.id;
                QVERIFY(!u.img.isEmpty());
                // Only the first three primary weapons are offered.
                QCOMPARE(u.isComingSoon, !(s == 0 && u.id <= 2));
            }
            // Compares the order as well as the contents, because the cards of a slot are shown in
            // the file's order.
            QCOMPARE(got, ids[s]);
        }
        const QList<QDomElement> primary = elementsOf(slotList[0], "weapon");
        // Positions 1 and 2 are known to carry ids 1 and 2, since the list of ids was compared in
        // the loop above.
        const GarageUpgrade one = GarageUpgrade::fromElement(primary[1]), three = GarageUpgrade::fromElement(primary[2]);
        QCOMPARE(one.unlocksAtLevel, 24);
        QCOMPARE(one.cost, 10000.0);
        QCOMPARE(one.aichips, 100u);
        QCOMPARE(three.unlocksAtLevel, 60);
        QCOMPARE(GarageUpgrade::fromElement(primary[0]).aichips, 120u);
    }

    // --- a tank's card

    void tankCard_data() {
        QTest::addColumn<int>("required");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<uint>("stars");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<GarageRules::TankCard>("card");
        using C = GarageRules::TankCard;
        // The requirement is signed and the star count unsigned. A plain unsigned comparison would
        // turn -1 into 4294967295 and lock the starting tank.
        QTest::newRow("RUST, -1 stars, no stars, owned") << -1 << false << 0u << true << C::Owned;
        QTest::newRow("RUST, -1 stars, not owned: for sale") << -1 << false << 0u << false << C::ForSale;
        QTest::newRow("0 stars required, none earned") << 0 << false << 0u << true << C::Owned;
        // This row and the next fix the boundary: 35 of 36 is locked, and reaching exactly 36 is
        // enough.
        QTest::newRow("RAVEN, 35 of 36") << 36 << false << 35u << false << C::Locked;
        QTest::newRow("RAVEN, 36 of 36") << 36 << false << 36u << false << C::ForSale;
        QTest::newRow("RAVEN owned, 36") << 36 << false << 36u << true << C::Owned;
        // The star check comes before ownership, so a tank in the bought list still shows as
        // locked at 40 of 56 stars.
        QTest::newRow("owned but locked") << 56 << false << 40u << true << C::Locked;
        QTest::newRow("coming soon before all") << 600 << true << 60u << true << C::ComingSoon;
        QTest::newRow("coming soon with no requirement") << -1 << true << 0u << false << C::ComingSoon;
        QTest::newRow("requirement above every total") << std::numeric_limits<qint32>::max() << false << 60u << false
                                                      << C::Locked;
        QTest::newRow("a negative requirement is none") << std::numeric_limits<qint32>::min() << false << 0u << false
                                                       << C::ForSale;
    }
    void tankCard() {
        QFETCH(int, required);
        QFETCH(bool, comingSoon);
        QFETCH(uint, stars);
        QFETCH(bool, owned);
        // The profile has no coins although the tank costs 20000, and ForSale is still expected:
        // the card ignores the balance, which matters only on the tap. Ownership is looked up for
        // number 3.
        const UserProfile p = profile(stars, 0, 0, owned ? QList<quint32>{0, 3} : QList<quint32>{});
        QTEST(GarageRules::tankCard(tank(required, 20000, comingSoon), 3, p), "card");
    }

    void starsAndPricesDoNotWrap() {
        // The largest stored totals still compare as numbers, not as wrapped bits.
        QVERIFY(GarageRules::starsMet(-1, 0));
        QVERIFY(GarageRules::starsMet(-1, std::numeric_limits<quint32>::max()));
        QVERIFY(!GarageRules::starsMet(std::numeric_limits<qint32>::max(), 0));
        QVERIFY(GarageRules::affords(0, 0));
        // The price comes first and the balance second. One coin short at the top of the range
        // must still fail, where subtracting in 32 bits would wrap to a huge positive number.
        QVERIFY(!GarageRules::affords(std::numeric_limits<quint32>::max(), std::numeric_limits<quint32>::max() - 1));
        // A negative price counts as met even with an empty balance, just as a negative star
        // requirement does.
        QVERIFY(GarageRules::affords(-1, 0));
    }

    // --- the stat bars of a tank

    void statValues_data() {
        QTest::addColumn<uint>("armor");
        QTest::addColumn<uint>("speed");
        QTest::addColumn<double>("rate");
        QTest::addColumn<uint>("health");
        QTest::addColumn<uint>("speedBoxes");
        QTest::addColumn<uint>("fire");
        // A shorter firing interval fills more boxes. The rows fit (0.5 - rate) * 10, so 0.3 gives
        // 2 and 0.2 gives 3.
        QTest::newRow("RUST") << 80u << 3u << 0.3 << 80u << 3u << 2u;
        QTest::newRow("HORNET") << 100u << 5u << 0.2 << 100u << 5u << 3u;
        QTest::newRow("no rate") << 0u << 0u << 0.0 << 0u << 0u << 5u;
        // By the same sum 0.7 gives -2, which has to end as 0; stored unsigned it would be
        // 4294967294 boxes.
        QTest::newRow("slower than 0.5 s: none, not a wrapped count") << 50u << 2u << 0.7 << 50u << 2u << 0u;
        QTest::newRow("0.1") << 50u << 2u << 0.1 << 50u << 2u << 4u;
    }
    void statValues() {
        QFETCH(uint, armor);
        QFETCH(uint, speed);
        QFETCH(double, rate);
        GarageTank t;
        t.armor = armor;
        t.speed = speed;
        t.rateOfFire = rate;
        // The result is read by position: armor, then speed, then rate of fire.
        const auto values = GarageRules::statValues(t);
        QTEST(uint(values[0]), "health");
        QTEST(uint(values[1]), "speedBoxes");
        QTEST(uint(values[2]), "fire");
    }

    // --- a tap on the carousel tank

    void tankBuy_data() {
        QTest::addColumn<int>("required");
        QTest::addColumn<uint>("cost");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<uint>("stars");
        QTest::addColumn<uint>("coins");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<GarageRules::TankBuy>("outcome");
        using B = GarageRules::TankBuy;
        QTest::newRow("owned: nothing") << -1 << 20000u << false << 60u << 99999u << true << B::Nothing;
        QTest::newRow("locked: nothing") << 36 << 20000u << false << 35u << 99999u << false << B::Nothing;
        // With the next row this sets the price boundary: 19999 of 20000 is refused, and the exact
        // amount buys.
        QTest::newRow("one coin short") << 36 << 20000u << false << 36u << 19999u << false << B::NotEnoughCoins;
        QTest::newRow("exactly the price") << 36 << 20000u << false << 36u << 20000u << false << B::Buy;
        // The lock is judged before the price, so a player short of both stars and coins gets no
        // complaint about coins.
        QTest::newRow("locked and poor: still nothing") << 36 << 20000u << false << 0u << 0u << false << B::Nothing;
        QTest::newRow("coming soon with stars and coins") << 0 << 220u << true << 60u << 99999u << false << B::Nothing;
        QTest::newRow("free") << -1 << 0u << false << 0u << 0u << false << B::Buy;
    }
    void tankBuy() {
        QFETCH(int, required);
        QFETCH(uint, cost);
        QFETCH(bool, comingSoon);
        QFETCH(uint, stars);
        QFETCH(uint, coins);
        QFETCH(bool, owned);
        // Tank 0 is owned in both cases while the tap is on tank 1, so owning another tank must
        // not count as owning this one.
        const UserProfile p = profile(stars, coins, 0, owned ? QList<quint32>{0, 1} : QList<quint32>{0});
        QTEST(GarageRules::tankBuy(tank(required, cost, comingSoon), 1, p), "outcome");
    }

    // --- an upgrade card's "select"

    void upgradeSelect_data() {
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<bool>("bought");
        QTest::addColumn<int>("required");
        QTest::addColumn<double>("cost");
        QTest::addColumn<uint>("chipPrice");
        QTest::addColumn<uint>("stars");
        QTest::addColumn<uint>("coins");
        QTest::addColumn<uint>("chips");
        QTest::addColumn<GarageRules::UpgradeSelect>("outcome");
        using S = GarageRules::UpgradeSelect;
        // Equipping something already bought costs nothing, so empty balances do not matter here.
        QTest::newRow("bought: equip") << false << true << 24 << 10000.0 << 100u << 60u << 0u << 0u << S::Equip;
        // Both prices are due together and both balances match them exactly, so equality is enough
        // for coins and for chips.
        QTest::newRow("ONE SHOT with 10000 coins, 100 chips") << false << false << 24 << 10000.0 << 100u << 24u
                                                               << 10000u << 100u << S::Buy;
        QTest::newRow("ONE SHOT with 99 chips") << false << false << 24 << 10000.0 << 100u << 24u << 10000u << 99u
                                                << S::NotEnoughChips;
        // Both balances fall short here, and the coins are reported because they are checked
        // before the chips.
        QTest::newRow("ONE SHOT, 9999 coins and no chips: coins first")
            << false << false << 24 << 10000.0 << 100u << 24u << 9999u << 0u << S::NotEnoughCoins;
        QTest::newRow("3 SHOT below 60 stars") << false << false << 60 << 10000.0 << 100u << 59u << 99999u << 999u
                                               << S::NotUnlocked;
        QTest::newRow("locked and poor: the lock speaks") << false << false << 60 << 10000.0 << 100u << 0u << 0u << 0u
                                                          << S::NotUnlocked;
        // The coin price of 0 is met by 0 coins, so the check moves on to the chips and fails at
        // 119 of 120.
        QTest::newRow("Normal Bullets not owned: 0 coins, 120 chips")
            << false << false << 0 << 0.0 << 120u << 0u << 0u << 119u << S::NotEnoughChips;
        QTest::newRow("no requirement") << false << false << -1 << 0.0 << 0u << 0u << 0u << 0u << S::Buy;
        QTest::newRow("coming soon: nothing") << true << false << 600 << 0.0 << 0u << 60u << 99999u << 999u
                                              << S::Nothing;
        // Coming soon outranks ownership: a bought upgrade marked this way is not equipped.
        QTest::newRow("coming soon, even bought") << true << true << -1 << 0.0 << 0u << 60u << 0u << 0u << S::Nothing;
    }
    void upgradeSelect() {
        GarageRules::Offer offer;
        QFETCH(bool, comingSoon);
        QFETCH(bool, bought);
        QFETCH(int, required);
        QFETCH(double, cost);
        QFETCH(uint, chipPrice);
        QFETCH(uint, stars);
        QFETCH(uint, coins);
        QFETCH(uint, chips);
        offer.isComingSoon = comingSoon;
        // Whether it is bought is passed in with the offer and not looked up, so the profile below
        // needs just stars and the two balances.
        offer.isBought = bought;
        offer.unlocksAtLevel = required;
        offer.cost = cost;
        offer.aichips = chipPrice;
        QTEST(GarageRules::upgradeSelect(offer, profile(stars, coins, chips)), "outcome");
    }
};

// The Q_OBJECT class is defined in this source file, so the generated moc code is included after
// it; without that include the class would have no meta-object and the test would not link.
QTEST_MAIN(TestGarageRules)
#include "tst_garagerules.moc"
