#pragma once
#include <QObject>
#include <QTimer>

// A repeating timer of whole intervals that does not depend on the frame loop: it ticks `repeatCount`
// times (0 = for ever), then stops. stop() halts it; start() runs it on from the count it had, with a
// fresh interval, so the part of an interval that ran before a stop is lost.
//
// A real ticker rides on a QTimer. A manual ticker (tests, tools) only moves when advance(ms) is
// called, which makes every tick that falls due in that time.
class MatchTicker : public QObject {
    Q_OBJECT
public:
    enum class Mode { Real, Manual };

    // The mode new tickers take (tests switch it to Manual).
    static inline Mode defaultMode = Mode::Real;

    MatchTicker(int intervalMs, int repeatCount, Mode mode = defaultMode, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    int intervalMs() const { return m_intervalMs; }
    int repeatCount() const { return m_repeatCount; }
    int currentCount() const { return m_count; }
    bool isRunning() const { return m_running; }
    // Whether every tick has been made.
    bool isDone() const { return m_repeatCount > 0 && m_count >= m_repeatCount; }

    void start();
    void stop();

    // Manual tickers: lets `ms` milliseconds of running time pass.
    void advance(int ms);

signals:
    void tick();
    // After the last tick of a bounded ticker.
    void finished();

private:
    void fire();

    Mode m_mode;
    int m_intervalMs;
    int m_repeatCount;
    int m_count = 0;
    int m_phaseMs = 0;
    bool m_running = false;
    QTimer m_timer;
};
