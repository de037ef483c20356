/*
 * Decides what the garage shows and allows, from a tank or offer and the player's profile, without
 * changing either. The tests run in a fixed order and the first that applies gives the answer, so
 * callers can act on one value.
 */
#include "game/ui/uistates/garage/GarageRules.h"

#include "game/data/userprofile/UserProfile.h"
#include "game/ui/uistates/garage/GarageTank.h"

#include <algorithm>
#include <cmath>

GarageRules::TankCard GarageRules::tankCard(const GarageTank& tank, quint32 index, const UserProfile& profile) {
    if (tank.isComingSoon)
        return TankCard::ComingSoon;
    // Stars are tested before ownership: a bought tank that needs 10 stars reads Locked at 9 and
    // Owned at 10.
    if (!starsMet(tank.unlocksAtLevel, profile.getTotalStars()))
        return TankCard::Locked;
    if (profile.boughtTanks().contains(index))
        return TankCard::Owned;
    return TankCard::ForSale;
}

GarageRules::TankBuy GarageRules::tankBuy(const GarageTank& tank, quint32 index, const UserProfile& profile) {
    if (tankCard(tank, index, profile) != TankCard::ForSale)
        return TankBuy::Nothing;
    if (!affords(tank.cost, profile.coins()))
        return TankBuy::NotEnoughCoins;
    return TankBuy::Buy;
}

GarageRules::UpgradeSelect GarageRules::upgradeSelect(const Offer& offer, const UserProfile& profile) {
    if (offer.isComingSoon)
        return UpgradeSelect::Nothing;
    // A bought offer returns before stars and prices are looked at, so equipping it again costs
    // nothing.
    if (offer.isBought)
        return UpgradeSelect::Equip;
    if (!starsMet(offer.unlocksAtLevel, profile.getTotalStars()))
        return UpgradeSelect::NotUnlocked;
    if (!affords(offer.cost, profile.coins()))
        return UpgradeSelect::NotEnoughCoins;
    if (!affords(offer.aichips, profile.aiChips()))
        return UpgradeSelect::NotEnoughChips;
    return UpgradeSelect::Buy;
}

std::array<quint32, 3> GarageRules::statValues(const GarageTank& tank) {
    auto whole = [](double value) -> quint32 {
        // NaN, infinity and negatives become 0: a rate of 0.6 gives 5 - 6 = -1, hence 0. The upper
        // bound keeps the cast within 32 bits.
        if (!std::isfinite(value) || value <= 0)
            return 0;
        // 5 - 10 * 0.3 is 1.9999999999999996 in binary reals: the cut must still give 2.
        return quint32(std::min(std::floor(value + 1e-9), 4294967295.0));
    };
    return {tank.armor, tank.speed, whole(5 - 10 * tank.rateOfFire)};
}
