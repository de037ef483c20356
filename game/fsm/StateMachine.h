#pragma once

#include "game/fsm/IState.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A machine of named states. Each state is registered with the names of the states it may be
// entered from. The first setState enters its target unchecked; after that a move to the current
// state, or from a state the target's list does not name, is refused with a trace line and changes
// nothing. Otherwise the current state exits (while `current` still names it), becomes `previous`,
// and the new state enters.
//
// The machine does not own its states; their owner keeps them alive as long as the machine.
// Unknown names: setState refuses them with a trace line, update with no current state does
// nothing, getState returns nullptr.
class StateMachine {
public:
    // Name of the current state; empty (null) until the first state has been set.
    QString current;
    // Name of the state current before the last change; empty (null) until the first change.
    QString previous;

    // Registers (or replaces) `state` under `name`. An empty list means the state can only be the
    // machine's first state.
    void addState(const QString& name, IState* state, const QStringList& fromStates = {});
    void setState(const QString& name);
    void update(double elapsed);
    IState* getState(const QString& name) const;

private:
    struct Entry {
        IState* state = nullptr;
        QStringList from;
    };
    QHash<QString, Entry> m_states;
};
