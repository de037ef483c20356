#pragma once

// Joins the single-player modes to the start-up: the pop-ups of the levels (result, level
// selection, tutorial, objectives) get their makers, the onboarding step is read and written with
// the local store, the world screen makes the real enemy bots, and the result books the practice
// step. Root runs install() once, before the local store is read. Static only.
class SinglePlayerWiring {
public:
    SinglePlayerWiring() = delete;

    static void install();
};
