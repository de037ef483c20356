#pragma once

#include "game/objects/tank/TankState.h"

#include <QPointer>

namespace kf {
class DelayedCall;
}

// A state that lasts ten ticks of one second on the main juggler (the shield and the freeze), then
// goes back to idle.
class TankTimedState : public TankState {
public:
    static constexpr double TICK_SECONDS = 1;
    static constexpr int TICKS = 10;

    using TankState::TankState;

protected:
    void startTimer();
    void stopTimer();
    bool timeIsUp() const;

private:
    QPointer<kf::DelayedCall> m_timer;
    bool m_running = false;
};
