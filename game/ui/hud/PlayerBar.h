#pragma once
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"

#include <QList>

namespace kf {
class AssetManager;
class Image;
class TextField;
} // namespace kf
class TankLife;

// One player's bar at the top of the HUD. Its look follows the match type (setPlayerBarType):
// name and coin score (trophy, practice), name with a coin progress fill (coin collection), name,
// level number and lives (infiltration), or the name alone (one on one).
class PlayerBar : public kf::Sprite {
    Q_OBJECT
public:
    // Layout inside the pictures of each look.
    static constexpr double FillX = 14, FillY = 46;
    static constexpr double FillMaskDrop = 5;
    static constexpr double LifeSpacing = 80, FirstLifeX = 130, LifeY = 60;

    explicit PlayerBar(kf::AssetManager* assets, QObject* parent = nullptr);

    // Takes the look of GameData::CURRENT_MATCH_TYPE.
    void setPlayerBarType();
    // Shows a name (cut to the display-name length) and a score text. Coin collection: the score is
    // "collected/total" and the fill grows or shrinks to that fraction over 0.2 s. Infiltration:
    // the lives left and the level number follow.
    void updateData(const QString& name, const QString& score);
    // Lights that many life icons from the left.
    void setLives(quint32 remaining);

    QString nameText() const;
    QString scoreText() const;
    QString levelText() const;
    bool isScoreShown() const;
    bool isFillShown() const;
    // The part of the coin fill shown, 0 to 1.
    double fillRatio() const { return m_fillRatio; }
    const QList<TankLife*>& lives() const { return m_lives; }
    kf::Image* base() const { return m_base; }
    kf::Image* fill() const { return m_fill; }

private:
    void setFillRatio(double ratio);
    void clearLives();

    kf::AssetManager* m_assets;
    kf::Image* m_base;
    kf::TextField* m_name;
    kf::TextField* m_score;
    kf::Image* m_fill;
    kf::TextField* m_level = nullptr;
    QList<TankLife*> m_lives;
    double m_fillRatio = 1.0;
    int m_type = -1;
};
