#pragma once

#include "engine/event/EventDispatcher.h"
#include "game/fsm/IState.h"

#include <QPointer>

namespace kf {
class Button;
class Sprite;
} // namespace kf
class UIManager;

// The menu section until the menu map exists: two plain buttons on the menu root. "PRACTICE" sets
// match type 2 and enters the single-player section. "INFILTRATION" sets match type 4 and opens
// the level selection; on "levelSelected" (on the root object) the selection is destroyed and the
// section entered with the chosen level in GameData::currentMapNumber, 0.4 s later (the
// selection's own hide runs on meanwhile). Every entry restarts the root's frame loop.
class TemporaryMenuState : public IState {
public:
    explicit TemporaryMenuState(UIManager* ui);

    void enter() override;
    void update(double) override {}
    void exit() override;

    kf::Button* practiceButton() const { return m_practice; }
    kf::Button* infiltrationButton() const { return m_infiltration; }

    // What the two buttons do.
    void choosePractice();
    void chooseInfiltration();
    // The step after a level was chosen in the selection.
    void onLevelSelected();
    static constexpr double LEVEL_SELECTED_DELAY = 0.4;

private:
    void build();
    void stopListening();
    UIManager* m_ui;
    bool m_listening = false;
    kf::EventDispatcher::ListenerId m_levelSelectedId = 0;
    QPointer<kf::Sprite> m_layer;
    QPointer<kf::Button> m_practice;
    QPointer<kf::Button> m_infiltration;
};
