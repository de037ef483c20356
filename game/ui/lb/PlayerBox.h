#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Image;
class ImageLoader;
class TextField;
} // namespace kf

// One row of the leaderboard: the background (highlighted for the player's own row), the medal
// with the rank over it (gold, silver, copper, then the plain medal; none past rank 10), the
// profile picture (a placeholder, replaced by the social network's picture of the row's id when
// that loads), the display name and the score.
class PlayerBox : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr double PictureSize = 60;

    explicit PlayerBox(QObject* parent = nullptr);

    // Builds the row. The picture is fetched only for an id of plain ASCII digits.
    void setData(const QString& playerID, const QString& playerName, quint32 rank = 0,
                 const QString& fbProfileIDForPic = {}, quint32 points = 0);

    bool isOwnRow() const { return m_own; }
    kf::Image* background() const { return m_background; }
    kf::Image* medal() const { return m_medal; }
    kf::TextField* rankField() const { return m_rank; }
    kf::ImageLoader* picture() const { return m_picture; }
    kf::TextField* nameField() const { return m_name; }
    kf::TextField* scoreField() const { return m_score; }
    // The medal's texture name for a rank; empty past rank 10.
    static QString medalFor(quint32 rank);

private:
    kf::Image* m_background = nullptr;
    kf::Image* m_medal = nullptr;
    kf::TextField* m_rank = nullptr;
    kf::ImageLoader* m_picture = nullptr;
    kf::TextField* m_name = nullptr;
    kf::TextField* m_score = nullptr;
    bool m_own = false;
};
