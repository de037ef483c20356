#pragma once

#include "engine/display/Sprite.h"

namespace kf {
class AssetManager;
class Button;
class TextField;
} // namespace kf
class PlayerData;

// The player-activity panel of the single-player result: a heading, two player rows side by side
// and, without a social login, the hint "LOGIN TO SEE YOUR FRIEND'S RANK !!" with a LOGIN button.
// LOGIN sends "close" (the result then goes back to the menu) and starts the social login when
// the device has a network and supports the social network (bubbles otherwise).
class PlayerActivity : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString CLOSE = QStringLiteral("close");

    explicit PlayerActivity(kf::AssetManager* assets, QObject* parent = nullptr);

    // The hint and LOGIN show only while GameData::fbIsLoggedIn is false.
    void update();

    PlayerData* leftPlayerData() const { return m_left; }
    PlayerData* rightPlayerData() const { return m_right; }
    kf::Button* loginButton() const { return m_login; }
    kf::TextField* infoText() const { return m_info; }

    // What LOGIN does.
    void onLogin();
    // LOGIN's social step, for both results' panels: without a network or a social network the
    // bubble that says so, otherwise the social login.
    static void startSocialLogin();

private:
    PlayerData* m_left;
    PlayerData* m_right;
    kf::Button* m_login;
    kf::TextField* m_info;
};
