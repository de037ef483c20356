#pragma once

#include "game/fsm/IState.h"

#include <QPointer>

namespace kf {
class Button;
class Sprite;
} // namespace kf
class UIManager;

// The menu section until the menu map exists: two plain buttons on the menu root, "PRACTICE"
// (match type 2) and "INFILTRATION" (match type 4, level 1), each entering the single-player
// section. Every entry restarts the root's frame loop.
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

private:
    void build();
    UIManager* m_ui;
    QPointer<kf::Sprite> m_layer;
    QPointer<kf::Button> m_practice;
    QPointer<kf::Button> m_infiltration;
};
