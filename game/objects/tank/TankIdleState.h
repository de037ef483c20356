#pragma once

#include "game/objects/tank/TankState.h"

// The normal state: a looping clip under the tank that turns with the hull. The only state from
// which a shield, a freeze or a destruction can start.
class TankIdleState : public TankState {
public:
    static inline const QString CLIP_PREFIX = QStringLiteral("anims/vehicle/Idle/Idle_000");
    static constexpr double FPS = 25;

    using TankState::TankState;
    void enter() override;
    void update(double tick) override;
    void exit() override;
};
