#pragma once

#include "game/fsm/IState.h"
#include "game/utils/Log.h"

#include <QString>

// A UI section that is not built yet: entering and leaving it is traced, nothing else happens.
class PlaceholderState : public IState {
public:
    explicit PlaceholderState(QString name) : m_name(std::move(name)) {}
    void enter() override {
        ++m_entries;
        log("PlaceholderState", "entered", m_name);
    }
    void update(double) override {}
    void exit() override { log("PlaceholderState", "left", m_name); }
    int entries() const { return m_entries; }

private:
    QString m_name;
    int m_entries = 0;
};
