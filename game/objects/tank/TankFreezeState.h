#pragma once

#include "game/objects/tank/TankTimedState.h"

// Frozen for 10 s: the tank's velocity is multiplied by 0.05 at every update.
class TankFreezeState : public TankTimedState {
public:
    static inline const QString CLIP_PREFIX = QStringLiteral("anims/vehicle/Freeze/Freeze_000");
    static constexpr double FPS = 15;

    using TankTimedState::TankTimedState;
    void enter() override;
    void update(double tick) override;
    void exit() override;
};
