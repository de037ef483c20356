#pragma once

#include <QString>
#include <QtGlobal>

// Bullet speeds, the own-bullet limit and the unit of damage.
class BulletData {
public:
    BulletData() = delete;

    // Own bullets that may be flying when another shot is allowed (the check counts the bullets
    // before the shot, so one more can leave).
    static constexpr quint32 bulletsOnScreen = 10;
    static constexpr double BULLET_SPEED = 1200;
    static constexpr double ONE_SHOT_BULLET_SPEED = 1800;
    static constexpr double THREE_SHOT_BULLET_SPEED = 900;
    static constexpr double SHOT_GUN_BULLET_SPEED = 1200;
    static constexpr qint32 NORMAL_BULLET_DAMAGE = 5;
    // The missile: launch speed, damage before a damage-up.
    static constexpr double MISSILE_SPEED = 200;
    static constexpr qint32 MISSILE_DAMAGE = 20;
    // Size of the pool every bullet of one battle comes from.
    static constexpr int POOL_SIZE = 50;

    // One primary weapon: its bullet picture and scale, damage, launch speed, the factor on the
    // tank's rate of fire, and the wall contacts that end a bullet.
    struct Weapon {
        const char* picture;
        double scale;
        quint32 damage;
        double speed;
        double delayFactor;
        quint32 reflections;
        int bullets; // bullets per shot
    };
    static constexpr int PRIMARY_WEAPONS = 4;
    static constexpr Weapon WEAPONS[PRIMARY_WEAPONS] = {
        {"GunBullet", 1, NORMAL_BULLET_DAMAGE, BULLET_SPEED, 1, 1, 1},             // "Normal Bullets"
        {"GunBullet", 1, 2 * NORMAL_BULLET_DAMAGE, ONE_SHOT_BULLET_SPEED, 2, 2, 1}, // "ONE SHOT"
        {"GunBullet", 0.8, NORMAL_BULLET_DAMAGE, THREE_SHOT_BULLET_SPEED, 1.2, 1, 3}, // "3 SHOT"
        {"Shotgun_bullet_blue", 1, 4 * NORMAL_BULLET_DAMAGE, SHOT_GUN_BULLET_SPEED, 2.5, 1, 1}, // "SHOT GUN"
    };
    static constexpr qint32 MISSILE_ID = 4;
    // The spread of the three-way weapon, degrees.
    static constexpr double THREE_SHOT_SPREAD = 5;
};
