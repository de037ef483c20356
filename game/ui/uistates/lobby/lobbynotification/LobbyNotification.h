#pragma once

#include "engine/display/Sprite.h"

#include <QString>

namespace kf {
class Image;
class TextField;
} // namespace kf

// The lobby's message line: "Welcome to the Lobby !!", or, when the server's database names a
// social friend who has unlocked achievements, "<friend> has unlocked '<title>' achievement."
// with the achievement's icon at its left. The text is centred on the sprite's origin.
class LobbyNotification : public kf::Sprite {
    Q_OBJECT
public:
    static constexpr quint32 WELCOME_MSG = 0;
    static inline const QString WELCOME_TEXT = QStringLiteral("Welcome to the Lobby !!");
    static constexpr double TEXT_WIDTH = 530;
    static constexpr double TEXT_HEIGHT = 100;
    static constexpr double ICON_X = -280;

    explicit LobbyNotification(QObject* parent = nullptr);

    // The only message: the welcome text, faded out over 0.3 s and in over 0.4 s after that.
    void setMessage(quint32 msgID);
    // At once: the friend's name, " has unlocked " and the achievement's label, beside its icon.
    // An id outside 0 to 9 changes nothing.
    void setAchievementMessage(int achID, const QString& displayName);
    // Asks the server's database for a friend's achievements (answered as "dbr" with id 4).
    void getFriendsAchievementsData();

    // The label and the icon's name (root store) of an achievement id.
    static QString achievementLabel(int achID);
    static QString achievementIcon(int achID);

    kf::TextField* text() const { return m_text; }
    kf::Image* icon() const { return m_icon; }

private:
    void centreText(double centreX);

    kf::TextField* m_text;
    kf::Image* m_icon;
};
