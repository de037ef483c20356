#pragma once

// The tank's movement numbers.
class TankProp {
public:
    TankProp() = delete;
    static constexpr double START_POS_X_OFFSET = 40; // player 1 starts 40 right of its map object
    static constexpr double START_POS_Y_OFFSET = 40; // ... and 40 up
    static constexpr double TANK_FORCE_FACTOR = 5000;
    static constexpr double TANK_MASS = 1;
    static constexpr double TANK_MAX_SPEED = 300;
    static constexpr double tankSpeedUpValue = 150;
    static constexpr double FREEZE_DAMP = 0.05;
    static constexpr double MAX_ARROW_DIST = 80;
};
