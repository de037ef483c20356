#pragma once

#include <QString>

// One tank model of the garage data. armor is the model's full health; speed times 100 is its
// speed limit; rateOfFire the seconds between shots before the weapon's delay factor.
struct TankData {
    double id = 0;
    QString baseImgPrefix; // common prefix of the hull animation's frame names
    double fps = 0;
    QString turretImg; // empty: the tank builds the turret picture from model and weapon numbers
    double turretPivotX = 0;
    double turretPivotY = 0;
    double speed = 0;
    double armor = 0;
    double rateOfFire = 0;
};
