#pragma once

#include "engine/display/Sprite.h"

#include <QPointer>

namespace kf {
class Image;
class Quad;
class TextField;
} // namespace kf
class GameScreen;
class MatchTicker;
class PlayerScore;

// The overlay between the rounds of a trophy match: the round just completed, both players' tanks,
// names and trophy scores, and a count of 5 s to the next round. When it closes it lets the world
// screen of the client that delivered the trophy run again (GameScreen::isRoundOverUp). Made
// hidden by its world screen, placed at the stage's centre, shown at every round that does not
// end the match.
class RoundOverScreen : public kf::Sprite {
    Q_OBJECT
public:
    explicit RoundOverScreen(GameScreen* gameScreen, QObject* parent = nullptr);
    ~RoundOverScreen() override;

    void show();
    // Stops the count (the world screen going).
    void stop();
    bool isCounting() const;

    PlayerScore* leftPlayerScore() const { return m_left; }
    PlayerScore* rightPlayerScore() const { return m_right; }
    kf::TextField* roundNumText() const { return m_roundNum; }
    kf::TextField* timerText() const { return m_timerText; }
    MatchTicker* timer() const;
    int timeLeft() const { return m_time; }

private:
    void onTick();
    void onFinished();
    void makeTimer();

    QPointer<GameScreen> m_gameScreen;
    PlayerScore* m_left = nullptr;
    PlayerScore* m_right = nullptr;
    kf::TextField* m_roundNum = nullptr;
    kf::TextField* m_timerText = nullptr;
    QPointer<MatchTicker> m_timer;
    int m_time = 0;
};
