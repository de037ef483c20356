/*
 * Shows a shield clip over the tank for the length of the inherited timer, fading it as the shield
 * wears. enter and update both refresh the opacity from the tank's shield values, and the timer's
 * end leads to idle.
 */
#include "game/objects/tank/TankShieldState.h"

#include "engine/display/MovieClip.h"
#include "game/data/GameData.h"
#include "game/data/TankStates.h"
#include "game/objects/tank/Tank.h"
#include "game/utils/Log.h"

QString TankShieldState::clipPrefixFor(qint32 armorID) {
    return armorID == 7 || armorID == 8 ? ARMOUR_CLIP_PREFIX : CLIP_PREFIX;
}

void TankShieldState::enter() {
    buildClip(clipPrefixFor(GameData::armorID), FPS, true, true);
    startTimer();
    showStrength();
    log("TankShieldState", "Entered Shield");
}

void TankShieldState::update(double) {
    showStrength();
    if (timeIsUp())
        m_tank->tankStates().setState(TankStates::IDLE_STATE);
}

void TankShieldState::exit() {
    log("TankShieldState", "Exit shield");
    if (m_clip)
        m_clip->setAlpha(0);
    stopTimer();
    freeClip();
}

void TankShieldState::showStrength() {
    if (!m_clip)
        return;
    // A shield of no capacity has nothing to show.
    const qint32 capacity = m_tank->shieldCapacity();
    // The cast avoids an integer division: 30 left of 40 gives 0.75, not 0.
    m_clip->setAlpha(capacity > 0 ? double(m_tank->shieldHealth()) / capacity : 0.0);
}
