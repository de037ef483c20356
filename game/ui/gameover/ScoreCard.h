#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class TextField;
}

namespace gameover {

// One player's card on the multiplayer result: the name and three lines of coins, kills and deaths.
class ScoreCard : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double WIDTH = 250;

    explicit ScoreCard(QObject* parent = nullptr);

    // The player's own figures (true) or the opponent's (false).
    void updateScore(bool myScore = true);

    kf::TextField* nameText() const { return m_name; }
    kf::TextField* scoreText() const { return m_score; }

private:
    kf::TextField* m_name;
    kf::TextField* m_score;
};

} // namespace gameover
