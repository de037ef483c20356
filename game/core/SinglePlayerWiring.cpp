/*
 * Fills static makers and hooks of the single-player screens and pop-ups in one pass. Nothing is
 * kept here, and the lambdas capture nothing, so they stay usable after install() returns.
 */
#include "game/core/SinglePlayerWiring.h"

#include "game/managers/PracticeManager.h"
#include "game/objects/enemybot/BasicEnemyBot.h"
#include "game/ui/levelselection/LevelSelectionPopUp.h"
#include "game/ui/objectives/ObjectivesPopUp.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/ui/singleplayergameover/GameOverScreen.h"
#include "game/ui/tutorial/TutorialPopUp.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"

void SinglePlayerWiring::install() {
    GameOverScreen::registerPopUp();
    LevelSelectionPopUp::registerPopUp();
    TutorialPopUp::registerPopUp();
    ObjectivesPopUp::registerMaker();
    // Before the store is read, so that the onboarding step comes back with it.
    PracticeManager::connectStore();

    // The screen receives each bot as a ScreenBot, so BasicEnemyBot::fromRecord's result is handed
    // on as that base type.
    SinglePlayerScreen::botMaker = [](const std::shared_ptr<BasicEnemyBotData>& record,
                                      GameMap& map) -> ScreenBot* { return BasicEnemyBot::fromRecord(record, map); };
    GameOverLinks::setCompletedObjective = [](quint32 objective) {
        PracticeManager::setCompletedObjective(objective);
    };
}
