/*
 * Holds the onboarding step, asks for the tutorial while steps remain, and lends the step to the
 * store through two hooks.
 */
#include "game/managers/PracticeManager.h"

#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/events/GameEvent.h"

void PracticeManager::checkForPracticeCheckpoint() {
    if (s_currentObjective >= TOTAL_OBJECTIVES)
        return;
    static GameEvent event(GameEvent::SHOW_TUTORIAL);
    if (Root* root = Root::root())
        root->dispatchEvent(event);
}

void PracticeManager::setCompletedObjective(quint32 id) {
    // Id 1 makes the step 2 whatever it was before; from 3 on, calls here change nothing.
    if (s_currentObjective < TOTAL_OBJECTIVES)
        s_currentObjective = id + 1;
}

void PracticeManager::connectStore() {
    ServiceHooks::practiceObjective = [] { return s_currentObjective; };
    ServiceHooks::setPracticeObjective = [](quint32 step) { s_currentObjective = step; };
}
