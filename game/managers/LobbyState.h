#pragma once

#include "game/fsm/IState.h"

// A connection state. In this form nothing connects: the state only marks where the connection
// machine stands; the online services give it its handlers.
class LobbyState : public IState {
public:
    void enter() override { ++m_entries; }
    void update(double) override {}
    void exit() override {}
    int entries() const { return m_entries; }

private:
    int m_entries = 0;
};
