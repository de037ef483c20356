#pragma once

#include <QtGlobal>

#include <array>

class UserProfile;
struct GarageTank;

// The garage's decisions, apart from its pictures. Every comparison of a star requirement with the
// player's total of stars, and of a price with a balance, is made in a wide signed type: a
// requirement of -1 (none) is met by every total, and no price or balance wraps.
class GarageRules {
public:
    GarageRules() = delete;

    // The total meets the requirement (-1 or anything up to the total).
    static bool starsMet(qint64 starsRequired, qint64 totalStars) { return totalStars >= starsRequired; }
    static bool affords(double price, qint64 balance) { return double(balance) >= price; }

    // What the card of a tank shows, the first that holds.
    enum class TankCard { ComingSoon, Locked, Owned, ForSale };
    static TankCard tankCard(const GarageTank& tank, quint32 index, const UserProfile& profile);

    // What a tap on the carousel tank does. A tank that is owned, coming soon or locked takes no
    // purchase.
    enum class TankBuy { Nothing, NotEnoughCoins, Buy };
    static TankBuy tankBuy(const GarageTank& tank, quint32 index, const UserProfile& profile);

    // What the "select" of an upgrade card does: a bought card is equipped; an unlocked one is
    // bought and equipped when both balances suffice, the coins being tested first; a locked one
    // says so. A coming-soon card does nothing.
    enum class UpgradeSelect { Nothing, Equip, Buy, NotEnoughCoins, NotEnoughChips, NotUnlocked };
    struct Offer {
        bool isComingSoon = false;
        bool isBought = false; // as the card shows it: a locked card never shows bought
        double cost = 0;
        quint32 aichips = 0;
        qint32 unlocksAtLevel = -1;
    };
    static UpgradeSelect upgradeSelect(const Offer& offer, const UserProfile& profile);

    // The three stat bars of a tank, "HEALTH", "SPEED" and "RATE OF FIRE": the armour, the speed
    // and 5 minus ten times the rate of fire, each cut to a whole number not below 0 (a rate of
    // 0.3 gives 2, 0.2 gives 3: the cut ignores the last bits of the real number's error).
    static std::array<quint32, 3> statValues(const GarageTank& tank);
};
