#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Image;
class TextField;
} // namespace kf

// One player's card on the round-over overlay: the tank's picture (turned to face up), the
// player's name and the trophy score below them.
class PlayerScore : public kf::Sprite {
    Q_OBJECT
public:
    explicit PlayerScore(QObject* parent = nullptr);

    // The player's own figures (true) or the opponent's (false).
    void updateScore(bool myScore = true);

    // "vehicle_0" followed by the tank model + 1.
    static QString tankPicture(quint32 model);
    // The opponent's tank model from its user variable "uo", 0 when it is missing or not a model of
    // the tank table.
    static quint32 opponentTankModel();

    kf::Image* tankImg() const { return m_tank; }
    kf::TextField* tankName() const { return m_name; }
    kf::TextField* scoreText() const { return m_score; }

private:
    kf::Image* m_tank;
    kf::TextField* m_name;
    kf::TextField* m_score;
};
