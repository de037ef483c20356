#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace kf {

// The frame clock: emits frame(seconds) once a frame with the time since the last one.
//
// A real clock ticks from a precise timer near 60 Hz and measures the time that really passed,
// clamped to maxStep() so that a long stall (a debugger, a swapped-out process) arrives as one
// ordinary long frame. A manual clock (tests, tools) ticks only when advance() is called. Both run
// from construction; stop() halts the clock while the application is asleep and start() resumes
// it without counting the time it was stopped.
//
//     connect(&clock, &FrameClock::frame, &Juggler::main(), &Juggler::advanceTime);
class FrameClock : public QObject {
    Q_OBJECT
public:
    enum class Mode { Real, Manual };
    using TimeSource = std::function<qint64()>; // nanoseconds on any steady scale

    static constexpr int kIntervalMs = 16;
    static constexpr double maxStep() { return 0.25; }

    explicit FrameClock(Mode mode = Mode::Real, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Emits one frame of `seconds` (not clamped) when running. Negative or non-finite values
    // are ignored.
    void advance(double seconds);
    // A real clock's frame: measures the time since the last one and emits it. The timer calls it.
    void tick();
    // Replaces the real clock's time source (tests).
    void setTimeSource(TimeSource source);

    // Seconds emitted so far, and frames emitted so far.
    double elapsed() const { return m_elapsed; }
    quint64 frameCount() const { return m_frames; }

signals:
    void frame(double seconds);

private:
    qint64 now() const;

    Mode m_mode;
    QTimer m_timer;
    QElapsedTimer m_steady;
    TimeSource m_source;
    qint64 m_last = 0;
    double m_elapsed = 0.0;
    quint64 m_frames = 0;
    bool m_running = false;
};

} // namespace kf
