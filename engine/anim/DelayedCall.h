#pragma once

#include "engine/anim/Animation.h"

#include <functional>

namespace kf {

// Calls a function after a number of seconds, and again every as many seconds `repeatCount`
// times in all (0 = for ever). An advance that spans several intervals makes every call that fell
// due in it; a call of no interval is made once per advance.
class DelayedCall : public Animation {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    DelayedCall(double seconds, Callback fn, int repeatCount = 1, QObject* parent = nullptr);

    double interval() const { return m_seconds; }
    int repeatCount() const { return m_repeatCount; }
    // The calls made so far.
    int callCount() const { return m_calls; }
    double currentTime() const { return m_elapsed; }

    bool isComplete() const override { return m_complete; }
    double totalDuration() const override;
    void seek(double time) override;
    void advanceTime(double seconds) override;

private:
    void moveTo(double time, bool stepped);

    Callback m_fn;
    double m_seconds;
    int m_repeatCount;
    double m_elapsed = 0.0;
    int m_calls = 0;
    bool m_complete = false;
};

} // namespace kf
