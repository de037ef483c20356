#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class AssetManager;
class ImageLoader;
class TextField;
} // namespace kf

// One row of the player-activity panel: a profile picture and, to its right, the player's name,
// matches won and total kills. The picture is the social network's public picture of the row's
// social id once it has loaded (only for a plain-digit id and when a picture address is set);
// until then, or when it fails, the placeholder picture stays.
class PlayerData : public kf::Sprite {
    Q_OBJECT
public:
    explicit PlayerData(kf::AssetManager* assets, QObject* parent = nullptr);

    void updateData(const QString& social_id = {}, const QString& playerName = {}, qint32 matchesWon = 0,
                    qint32 totalKills = 0);

    kf::ImageLoader* picture() const { return m_picture; }
    kf::TextField* nameText() const { return m_name; }
    kf::TextField* wonText() const { return m_won; }
    kf::TextField* killsText() const { return m_kills; }

private:
    kf::ImageLoader* m_picture;
    kf::TextField* m_name;
    kf::TextField* m_won;
    kf::TextField* m_kills;
};
