/*
 * Damps the tank's velocity while the inherited ten-tick timer runs, then returns it to idle; exit
 * sets the factor back to 1, however the freeze ends.
 */
#include "game/objects/tank/TankFreezeState.h"

#include "game/data/TankProp.h"
#include "game/data/TankStates.h"
#include "game/objects/tank/Tank.h"

void TankFreezeState::enter() {
    buildClip(CLIP_PREFIX, FPS, true, true);
    startTimer();
    m_tank->setFreezeDamp(TankProp::FREEZE_DAMP);
}

void TankFreezeState::update(double) {
    if (timeIsUp())
        m_tank->tankStates().setState(TankStates::IDLE_STATE);
}

void TankFreezeState::exit() {
    m_tank->setFreezeDamp(1);
    stopTimer();
    freeClip();
}
