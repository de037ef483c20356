#pragma once

#include "game/fsm/IState.h"

class BasicEnemyBot;

// A turret bot's watch: while the tank is out of range the gun sweeps one degree a tick (a full
// turn in 360 ticks); while it is in range the sweep angle follows wherever the aim has turned the
// gun, so the sweep resumes from there.
class EnemyStandNSeekState : public IState {
public:
    explicit EnemyStandNSeekState(BasicEnemyBot* bot) : m_bot(bot) {}

    void enter() override;
    void update(double elapsed) override;
    void exit() override {}

    // Degrees.
    double sweepAngle() const { return m_sweepAngle; }

private:
    BasicEnemyBot* m_bot;
    double m_sweepAngle = 0;
};
