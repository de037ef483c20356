/*
 * Keeps the registered states by name and carries out the checked moves between them, passing each
 * tick to the current one.
 */
#include "game/fsm/StateMachine.h"

#include "game/utils/Log.h"

void StateMachine::addState(const QString& name, IState* state, const QStringList& fromStates) {
    m_states.insert(name, Entry{state, fromStates});
}

void StateMachine::setState(const QString& name) {
    const auto it = m_states.constFind(name);
    if (it == m_states.constEnd() || !it->state) {
        log(this, "no state is registered as " + name + ".");
        return;
    }
    if (current.isNull()) {
        current = name;
        it->state->enter();
        return;
    }
    if (name == current) {
        log(this, "this object is already in the " + name + " state.");
        return;
    }
    if (!it->from.contains(current)) {
        log(this, "state " + name + " cannot be used while in the " + current + " state.");
        return;
    }
    // Copied before exit runs: if exit registers a state, the hash may change and `it` would no
    // longer be valid.
    IState* target = it->state;
    if (IState* old = getState(current))
        old->exit();
    // Both names change before enter, so the new state sees itself as current and may call
    // setState from its own enter.
    previous = current;
    current = name;
    target->enter();
}

void StateMachine::update(double elapsed) {
    if (IState* state = getState(current))
        state->update(elapsed);
}

IState* StateMachine::getState(const QString& name) const {
    const auto it = m_states.constFind(name);
    return it == m_states.constEnd() ? nullptr : it->state;
}
