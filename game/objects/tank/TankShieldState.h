#pragma once

#include "game/objects/tank/TankTimedState.h"

// Shielded for 10 s, or until the shield health is gone: hits wear the shield only. The clip's
// opacity shows the shield health left of its capacity.
class TankShieldState : public TankTimedState {
public:
    static inline const QString CLIP_PREFIX = QStringLiteral("anims/vehicle/Shield/Shield_000");
    static inline const QString ARMOUR_CLIP_PREFIX = QStringLiteral("Shield_01/Shield_01_000");
    static constexpr double FPS = 15;

    using TankTimedState::TankTimedState;
    void enter() override;
    void update(double tick) override;
    void exit() override;

    // The clip for an armour id: the armoured look for 7 and 8, the plain one otherwise.
    static QString clipPrefixFor(qint32 armorID);

private:
    void showStrength();
};
