#pragma once

#include <QtGlobal>

// The onboarding steps: welcome (0), finish a practice run (1), share and invite (2); 3 or more
// means the onboarding is done. The step is kept in the local store under "practiceObjective"
// (connectStore() lets the store read and write it). Static only.
class PracticeManager {
public:
    PracticeManager() = delete;

    static constexpr quint32 OBJECTIVE_WELCOME_MSG = 0;
    static constexpr quint32 OBJECTIVE_EXIT_PRACTICE = 1;
    static constexpr quint32 OBJECTIVE_SHOW_SHARE = 2;
    static constexpr quint32 TOTAL_OBJECTIVES = 3;

    static quint32 currentObjective() { return s_currentObjective; }
    static void setCurrentObjective(quint32 step) { s_currentObjective = step; }

    // While the onboarding is not done, sends "showTutorial" (GameEvent) on the root object.
    static void checkForPracticeCheckpoint();
    // While the onboarding is not done, the step becomes `id` + 1.
    static void setCompletedObjective(quint32 id);

    // Fills the store's hooks (ServiceHooks) so that the step is read and written with the store.
    static void connectStore();

private:
    static inline quint32 s_currentObjective = 0;
};
