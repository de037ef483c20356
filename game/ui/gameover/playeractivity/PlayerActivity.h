#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class Button;
class TextField;
} // namespace kf
class PlayerData;

namespace gameover {

// The player-activity panel along the bottom of the multiplayer result: two player rows side by
// side (the rows of the single-player result's panel) and, below them while the player is not
// logged in socially, the prompt "LOGIN TO SEE YOUR FRIEND'S RANK !!" with a LOGIN button at the
// right. LOGIN sends "close" (the result does not act on it) and starts the social login when the
// device has a network and supports the social network (bubbles otherwise).
class PlayerActivity : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString CLOSE = QStringLiteral("close");
    static constexpr double WIDTH = 1000;

    explicit PlayerActivity(QObject* parent = nullptr);

    // The prompt and LOGIN show only while GameData::fbIsLoggedIn is false.
    void update();
    // An activity answer with fewer than two rows: both rows show their placeholders.
    void hide();

    PlayerData* leftPlayerData() const { return m_left; }
    PlayerData* rightPlayerData() const { return m_right; }
    kf::Button* loginButton() const { return m_login; }
    kf::TextField* infoText() const { return m_info; }

    // What LOGIN does.
    void onLogin();

private:
    PlayerData* m_left = nullptr;
    PlayerData* m_right = nullptr;
    kf::Button* m_login = nullptr;
    kf::TextField* m_info = nullptr;
};

} // namespace gameover
