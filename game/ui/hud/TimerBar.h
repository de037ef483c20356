#pragma once
#include "engine/display/Sprite.h"
#include "engine/event/Lifetime.h"
#include "game/events/GamePlayEvent.h"

namespace kf {
class AssetManager;
class Image;
class TextField;
} // namespace kf
class MatchTicker;

// The match clock: counts a total of whole seconds down, shown as minutes and seconds ("03:00"),
// and sends "timeOver" (a bubbling GamePlayEvent) once when it has run out. It ticks from its own
// one-second ticker, not from the frame loop, and writes the elapsed seconds to
// GameData::currentGameTime at every tick.
//
// A clock started with a total of 0 (or with no usable total) has no end: it counts the elapsed
// seconds but never runs out, and its remaining time stays at 0.
class TimerBar : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double DefaultTotal = 180;

    explicit TimerBar(kf::AssetManager* assets, QObject* parent = nullptr);
    ~TimerBar() override;

    // Seconds for the next start. Fractions are cut; negative, infinite and NaN values give 0 (no
    // end); very long times are capped at the ticker's largest count.
    void setTotalTime(double seconds);
    double totalTime() const { return m_total; }

    void startTimer();
    // Stop and restart the ticking; nothing before the start or after the end.
    void pauseTimer();
    void resumeTimer();

    // The ticks so far: the elapsed whole seconds of running time (0 before the start).
    quint32 getCurrentGameTime() const { return m_elapsed; }
    quint32 remaining() const { return m_remaining; }
    bool isStarted() const { return m_ticker != nullptr; }
    bool isRunning() const;
    bool isTimeOver() const { return m_timeOver; }
    QString text() const;
    MatchTicker* ticker() const { return m_ticker; }

    // "mm:ss", minutes growing past two digits when needed.
    static QString formatTime(quint32 seconds);

private:
    void onTick();
    void onFinished();
    void show(quint32 seconds);

    kf::Image* m_background;
    kf::TextField* m_text;
    MatchTicker* m_ticker = nullptr;
    double m_total = DefaultTotal;
    quint32 m_startTotal = 0;
    quint32 m_remaining = 0;
    quint32 m_elapsed = 0;
    bool m_timeOver = false;
    GamePlayEvent m_timeOverEvent{GamePlayEvent::TIME_OVER, true};
    kf::Lifetime::Token m_lifetime = 0;
};
