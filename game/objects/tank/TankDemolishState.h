#pragma once

#include "game/events/GamePlayEvent.h"
#include "game/objects/tank/TankState.h"

#include <QPointF>

// Destroyed: hull and turret vanish, the destroy clip plays; 0.5 s after its end the own tank
// sends "tankSpawn", moves to a random spawn point of its side and spawns again. The opponent's
// tank in a match waits for its owner's message instead.
class TankDemolishState : public TankState {
public:
    static inline const QString CLIP_PREFIX = QStringLiteral("anims/vehicle/Destroy/Destroy_00");
    static constexpr double FPS = 25;
    static constexpr double CLIP_RISE = 40;
    static constexpr double RESPAWN_DELAY = 0.5;

    using TankState::TankState;
    void enter() override;
    void update(double tick) override;
    void exit() override;

    QPointF spawnPoint() const { return m_spawnPoint; }

private:
    void scheduleRespawn(const QList<QPointF>& points);
    void respawn();

    GamePlayEvent m_spawnEvent{GamePlayEvent::TANK_SPAWN};
    QPointF m_spawnPoint;
    bool m_once = false;
};
