#pragma once

// One state of a StateMachine. The machine calls enter when the state becomes current, update once
// per tick while it is current, and exit when another state takes over.
class IState {
public:
    virtual ~IState() = default;

    // The state becomes current: build what it needs and subscribe to what it listens to.
    virtual void enter() = 0;
    // One tick. UI states get the frame's elapsed seconds; tank and bot states a fixed 0.06.
    virtual void update(double elapsed) = 0;
    // The state stops being current: unsubscribe and release what enter built.
    virtual void exit() = 0;
};
