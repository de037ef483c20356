#include "game/objects/tank/TankTimedState.h"

#include "engine/anim/DelayedCall.h"
#include "engine/anim/Juggler.h"
#include "game/objects/tank/Tank.h"

void TankTimedState::startTimer() {
    stopTimer();
    m_timer = kf::Juggler::main().delayedCall(TICK_SECONDS, [] {}, m_tank, TICKS);
    m_running = true;
}

void TankTimedState::stopTimer() {
    if (m_timer)
        kf::Juggler::main().remove(m_timer);
    m_timer = nullptr;
    m_running = false;
}

bool TankTimedState::timeIsUp() const {
    // The juggler deletes a delayed call once it has made all its calls.
    return m_running && (!m_timer || m_timer->callCount() >= TICKS);
}
