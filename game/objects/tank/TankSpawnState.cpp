/*
 * Plays the spawn clip once, then lets the tank appear and go idle; update polls for the clip's
 * end.
 */
#include "game/objects/tank/TankSpawnState.h"

#include "game/data/TankStates.h"
#include "game/objects/tank/Tank.h"
#include "game/objects/tank/TankLinks.h"

void TankSpawnState::enter() {
    // Only a return from destruction calls enableHealth; a spawn from another state leaves it out.
    if (m_tank->tankStates().previous == TankStates::DEMOLISH_STATE)
        m_tank->enableHealth();
    buildClip(CLIP_PREFIX, FPS, false, true);
    TankLinks::fx(QStringLiteral("spwaning"));
}

void TankSpawnState::update(double) {
    if (!clipEnded())
        return;
    m_tank->appear();
    m_tank->tankStates().setState(TankStates::IDLE_STATE);
}

void TankSpawnState::exit() {
    freeClip();
}
