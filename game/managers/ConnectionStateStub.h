#pragma once

#include "game/fsm/IState.h"

// What the three connection states do while nothing connects: they only mark where the
// connection machine stands (and count their entries); the online services give them their
// handlers.
class ConnectionStateStub : public IState {
public:
    void enter() override { ++m_entries; }
    void update(double) override {}
    void exit() override {}
    int entries() const { return m_entries; }

private:
    int m_entries = 0;
};
