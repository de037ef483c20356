#include "game/objects/tank/TankIdleState.h"

#include "engine/display/MovieClip.h"
#include "game/data/TankStates.h"
#include "game/objects/tank/Tank.h"

void TankIdleState::enter() {
    buildClip(CLIP_PREFIX, FPS, true, false);
}

void TankIdleState::update(double) {
    // A lethal hit taken while spawning or frozen is carried out as soon as the tank idles.
    if (m_tank->isDeathPending()) {
        m_tank->tankStates().setState(TankStates::DEMOLISH_STATE);
        return;
    }
    if (m_clip)
        m_clip->setRotation(m_tank->getBaseDirection());
}

void TankIdleState::exit() {
    freeClip();
}
