#pragma once

#include "engine/display/Sprite.h"

#include <QPointer>

namespace kf {
class Image;
class Quad;
class TextField;
} // namespace kf
class MatchTicker;

// The overlay of a networked match from its build to its start, drawn over the whole stage (the
// match state places it at the stage's centre). First it tells the player that the opponent is
// awaited; startCountDown() (on the server's "C") shows the match type's icon and goal and counts
// 3, 2, 1, a second each, then fades away and sends "complete", 3.2 s after the start. It counts
// once; every match makes a new one.
//
// Its pictures come from the match store, the waiting box's from the shared store.
class CountDownScreen : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");
    static constexpr double FADE_SECONDS = 0.2;

    // The icon and the goal text of a match type (0 coins, 1 trophy, 5 one on one).
    static QString iconOf(qint32 matchType);
    static QString goalOf(qint32 matchType);

    explicit CountDownScreen(QObject* parent = nullptr);
    ~CountDownScreen() override;

    void startCountDown();
    // Stops the count (the match state leaving).
    void stopCount();
    bool isCounting() const;

    kf::Quad* blackBg() const { return m_blackBg; }
    kf::Image* waitBg() const { return m_waitBg; }
    kf::TextField* waitMsg() const { return m_waitMsg; }
    kf::Sprite* holder() const { return m_holder; }
    kf::Image* backLight() const { return m_backLight; }
    kf::Image* gameIconImg() const { return m_icon; }
    kf::Image* number(int n) const;
    kf::TextField* gameMsg() const { return m_gameMsg; }
    MatchTicker* countDownTimer() const;

private:
    void onTick();
    void onFinished();

    kf::Quad* m_blackBg = nullptr;
    kf::Image* m_waitBg = nullptr;
    kf::TextField* m_waitMsg = nullptr;
    kf::Sprite* m_holder = nullptr;
    kf::Image* m_backLight = nullptr;
    kf::Image* m_icon = nullptr;
    kf::Image* m_panel = nullptr;
    kf::Image* m_numbers[3] = {};
    kf::TextField* m_gameMsg = nullptr;
    QPointer<MatchTicker> m_timer;
    bool m_started = false;
};
