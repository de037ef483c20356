#pragma once
#include "engine/display/Sprite.h"

namespace kf {
class AssetManager;
class Image;
class TextField;
} // namespace kf

// The one-on-one score: the player's kills (the opponent's deaths) over the player's deaths.
class ScoreBar : public kf::Sprite {
    Q_OBJECT
public:
    explicit ScoreBar(kf::AssetManager* assets, QObject* parent = nullptr);

    // Shows GameData::oppDeaths " / " GameData::myDeaths.
    void updateScore();
    QString text() const;

private:
    kf::Image* m_background;
    kf::TextField* m_text;
};
