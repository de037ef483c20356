#pragma once

#include "engine/display/Sprite.h"
#include "game/ui/onlineusers/OnlineUser.h"

#include <QPointer>
#include <QVariant>

namespace kf {
class Button;
class ImageLoader;
class ScrollList;
class TextField;
} // namespace kf
class StatBox;

// One row of the online-users list: the row picture "OpponentList_Bg", the player's picture (the
// placeholder "ProfilePic", or the public profile picture of a socially logged-in player), the
// display name, "STATS" and "PLAY WITH ME". Taps on the two buttons bubble on to the list's
// handlers; the buttons are named STATS_BUTTON and PLAY_BUTTON.
//
// Its statistics panel (StatBox) lies hidden behind the row while closed, out of the row's
// bounds; showStats() puts it just below the row's top (STATS_OFFSET) and shows it, hideStats()
// takes it back. Either way the list that holds the row lays its rows out again.
class OnlineUserBox : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString STATS_BUTTON = QStringLiteral("btnStats");
    static inline const QString PLAY_BUTTON = QStringLiteral("btnPlayWithMe");
    static constexpr double STATS_OFFSET = 92.45;

    explicit OnlineUserBox(kf::ScrollList* list, QObject* parent = nullptr);

    // Fills the row from a server user (a kf::NetUser in the variant).
    void setValues(const QVariant& user);
    const QString& playerName() const { return m_playerName; }
    const QVariant& user() const { return m_user; }
    const OnlineUser& values() const { return m_values; }

    void showStats();
    void hideStats();
    bool isStatsOpen() const { return m_statsOpen; }

    // The row that a display object (a button of it) belongs to, if any.
    static OnlineUserBox* rowOf(kf::DisplayObject* object);

    kf::TextField* nameText() const { return m_name; }
    kf::ImageLoader* picture() const { return m_picture; }
    kf::Button* statsButton() const { return m_stats; }
    kf::Button* playButton() const { return m_play; }
    StatBox* statBox() const { return m_statBox; }

private:
    QPointer<kf::ScrollList> m_list;
    QString m_playerName;
    QVariant m_user;
    OnlineUser m_values;
    bool m_statsOpen = false;
    kf::ImageLoader* m_picture;
    kf::TextField* m_name;
    kf::Button* m_stats;
    kf::Button* m_play;
    StatBox* m_statBox;
};
