#pragma once

#include "game/fsm/IState.h"

#include <QString>

#include <functional>
#include <vector>

namespace kf {
class EventDispatcher;
class ServerClient;
} // namespace kf
class CustomSFXEvent;
class NotificationManager;
class StateMachine;

// What the three connection states share: the multiplayer client, the connection machine, the
// bubbles, the raising of events on the menu UI root while it exists, and work to do when the
// state exits.
class ConnectionState : public IState {
public:
    void update(double) override {}

    // Runs `work` once, when this state next exits: listeners that another state adds while this
    // one is current are removed this way.
    void onNextExit(std::function<void()> work);

    static kf::ServerClient* client();
    // The connection machine of the root object (null before start-up).
    static StateMachine* machine();
    static NotificationManager* notifications();
    // The menu UI root, or null while the menu map is disposed.
    static kf::EventDispatcher* gameUI();
    // Raises the event on the menu UI root; dropped while the root does not exist.
    static void raise(CustomSFXEvent& event);
    // Moves the connection machine (nothing before start-up).
    static void setConnectionState(const QString& name);
    // The name of the connection machine's current state (empty before start-up).
    static QString currentConnectionState();

protected:
    // Runs the work queued by onNextExit; each state's exit calls it.
    void runExitWork();

private:
    std::vector<std::function<void()>> m_exitWork;
};
