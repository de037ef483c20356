#pragma once

#include "game/fsm/StateMachine.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kf {
class Sprite;
}
class IState;

// The UI manager: owner of the UI state machine and of the menu UI root, the bus on which the
// active section hears connection and lobby events. This form builds a plain menu root (the
// player's caption and the two single-player buttons of the temporary menu) until the menu map
// takes its place; the sections other than the menu are placeholders.
//
// Construction runs before Root::uiManager() is set: whatever it builds takes Root::assets().
class UIManager : public QObject {
    Q_OBJECT
public:
    UIManager();
    ~UIManager() override;

    // Registers the five UI states with their from-lists; enters none.
    void initUIStateMachine();
    // The menu camera; the plain menu has none.
    void setupCamera() {}

    StateMachine& uiMachine() { return m_uiMachine; }
    // The menu UI root, or null while the menu is disposed.
    kf::Sprite* gameUI() const { return m_gameUI; }

    // Once a frame, from the root's frame handler: the menu camera and the display tanks' headings
    // (nothing to do on the plain menu).
    void updateUICamera() {}
    void dummyUpdate() {}

    // Hides the menu root; with `disposeMenu` it is taken off and disposed.
    void hideUIMap(bool disposeMenu = true);

    // After a lost connection: the menu section's buttons enabled and touchable, the three gates
    // shown closed (children found by name).
    void closeGatesAndEnableMenu();

    IState* state(const QString& name) const;

private:
    StateMachine m_uiMachine;
    QPointer<kf::Sprite> m_gameUI;
    std::vector<std::unique_ptr<IState>> m_states;
};
