/*
 * Points two static hooks at DBManager, so that the code calling them need not depend on it.
 */
#include "game/core/OnlineWiring.h"

#include "game/core/ServiceHooks.h"
#include "game/managers/DBManager.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"

void OnlineWiring::install() {
    ServiceHooks::saveProfileToServer = [] { DBManager::saveProfileToServer(); };
    GameOverLinks::getPlayerActivity = [] { DBManager::getPlayerActivity(); };
}
