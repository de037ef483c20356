#pragma once

#include "game/ui/popup/PopUp.h"

#include <QPointer>

namespace kf {
class Button;
class Event;
class Image;
class Quad;
class Sprite;
class TextField;
class TextInput;
} // namespace kf
class SocialInterface;

// The first-start login pop-up ("loginScreen"): a social login, or a display name of the player's
// own confirmed with "ENTER", which makes the player a guest.
//
// show: subscribes to the social interface's "fbLoggedIn" and "fbLoggedFailed" and shows the
// progress bubble "fbProgress". Without an authenticated social login the form comes: the buttons
// are enabled, the pop-up fades in (0.3 s), the backdrop after 0.8 s (0.3 s), the form slides down
// 100 points into place and fades in after 1.2 s (0.2 s), the progress bubble goes and the page
// view is reported. With one, the form stays away and the screen waits for the social interface.
//
// The name: "ENTER" and the field losing the focus check the field with Utils::isDisplayNameValid
// ("", " ", "ENTER YOUR NAME", "Guest" and names the filter refuses are invalid; a valid name is
// stored cut to 12 characters). Invalid: the field shows the stored name again and the
// "displayNameError" bubble shows. Valid at "ENTER": the player is a guest and the screen ends.
// Valid on leaving the field: the field shows the stored form.
//
// hide ends the screen once: unsubscribed, GameData::isGameStarted set, the form slides 100 points
// down and fades (0.2 s), the backdrop fades after 0.4 s (0.3 s); at 0.7 s the connection to the
// server starts (unless one is up or in progress), "close" is raised (the registry destroys the
// screen) and the practice checkpoint runs. A social login ("fbLoggedIn") ends the screen too; so
// does a failure of a social login that was already authenticated when the screen came, after its
// bubble, so no invisible screen is left behind.
//
// The social interface is the root's unless one is given.
class LoginScreen : public PopUp {
    Q_OBJECT
public:
    static constexpr double SLIDE = 100;
    static constexpr double BACKDROP_DELAY = 0.8;
    static constexpr double FORM_DELAY = 1.2;
    static constexpr double FORM_SECONDS = 0.2;
    static constexpr double BACKDROP_SECONDS = 0.3;
    static constexpr double BACKDROP_OUT_DELAY = 0.4;
    static constexpr double NAME_FIELD_WIDTH = 354;
    static constexpr double NAME_FIELD_HEIGHT = 35;

    explicit LoginScreen(SocialInterface* social = nullptr, QObject* parent = nullptr);

    // Registers the makers of "loginScreen" and "guestLoginScreen" with the pop-up registry.
    static void registerPopUps();

    void show() override;
    void hide() override;
    void dispose() override;

    kf::Button* socialButton() const { return m_social; }
    kf::Button* enterButton() const { return m_enter; }
    kf::TextInput* nameField() const { return m_name; }
    kf::Sprite* form() const { return m_form; }
    kf::Quad* backdrop() const { return m_backdrop; }
    bool isFormShown() const { return m_formShown; }
    bool isHiding() const { return m_hiding; }

private:
    void build();
    void setButtonsEnabled(bool enabled);
    void subscribe(bool on);
    void onSocialTap(kf::Event& e);
    void onEnterTap(kf::Event& e);
    void onNameFocusOut(kf::Event& e);
    void onLoggedIn(kf::Event& e);
    void onLoginFailed(kf::Event& e);
    // Checks the field; an invalid name is put back and its bubble shown.
    bool checkName();
    void finish();

    QPointer<SocialInterface> m_socialInterface;
    kf::Quad* m_backdrop = nullptr;
    kf::Sprite* m_form = nullptr;
    kf::Button* m_social = nullptr;
    kf::Button* m_enter = nullptr;
    kf::TextInput* m_name = nullptr;
    bool m_formShown = false;
    bool m_hiding = false;
    bool m_subscribed = false;
};
