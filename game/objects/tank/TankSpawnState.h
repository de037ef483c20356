#pragma once

#include "game/objects/tank/TankState.h"

// Coming in: the spawn clip plays once over the tank; at its end the tank fades in and idles.
class TankSpawnState : public TankState {
public:
    static inline const QString CLIP_PREFIX = QStringLiteral("anims/vehicle/Spawning/Sporning_000");
    static constexpr double FPS = 25;

    using TankState::TankState;
    void enter() override;
    void update(double tick) override;
    void exit() override;
};
