#pragma once

#include <QPointer>

namespace kf {
class AssetManager;
class Button;
class Stage;
} // namespace kf
class Tank;

// The buttons of the equipped upgrades over a battle, on the stage at its bottom edge, pivots at
// their centres, pictures from the battle's store:
//  - "Hud/SecondaryWeapon" while GameData::secondaryWeaponID is not -1, at the stage's middle: a tap
//    raises "upgradeTriggered" with the data {id: "1"} on the root object, on which the bullet
//    manager fires the secondary weapon (the missile);
//  - "Hud/Armors" while GameData::armorID is not -1, 40 points right of the weapon button (at the
//    middle without one): a tap puts the tank into its shield state.
// The caller adds nothing more and disposes the buttons with its screen.
class UpgradeButtons {
public:
    UpgradeButtons() = delete;

    struct Buttons {
        QPointer<kf::Button> weapon;
        QPointer<kf::Button> armor;
    };
    static Buttons make(kf::AssetManager* store, kf::Stage* stage, Tank* tank);
};
