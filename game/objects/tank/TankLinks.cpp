/*
 * Reads the UI state through the HUD's link and tells whether it is a playing one.
 */
#include "game/objects/tank/TankLinks.h"

#include "game/data/UIStates.h"
#include "game/ui/hud/HudLinks.h"

QString TankLinks::uiState() {
    return HudLinks::uiState();
}

bool TankLinks::inPlayState() {
    const QString state = uiState();
    return state == UIStates::GAME_STATE || state == UIStates::SINGLEPLAYER_SECTION_STATE;
}
