#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class Button;
class TouchEvent;
} // namespace kf
class ControlsButton;

// The settings pop-up "settingsPopup": the sound-effects and music switches and the two control
// scheme cards. It writes only the four settings of GameData (and pauses or resumes the music);
// they reach the local store with the next Utils::writeSO. Made at each opening from the current
// flags and destroyed after it hides.
//
// Showing reports "viewSettingsSection" and fades in over 0.4 s. The close button, or a touch that
// begins on the backdrop, hides it: "GameSettings" with the control scheme and the shooting side
// (the side opposite the movement), a fade out over 0.2 s, then "close". It hides once.
class SettingsPopUp : public PopUp {
    Q_OBJECT
public:
    static constexpr double ShowSeconds = 0.4;

    SettingsPopUp();

    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    kf::Button* soundButton() const { return m_sound; }
    kf::Button* musicButton() const { return m_music; }
    kf::Button* closeButton() const { return m_close; }
    ControlsButton* singleCard() const { return m_single; }
    ControlsButton* doubleCard() const { return m_double; }
    bool isHiding() const { return m_hiding; }

    // Whether a switch shows its setting off ("selected" in the toggle's own terms).
    bool soundSelected() const { return !m_soundOn; }
    bool musicSelected() const { return !m_musicOn; }

private:
    void onBackdropTouch(kf::TouchEvent& event);
    void onSound();
    void onMusic();
    void onCardChange(ControlsButton* tapped);
    void drawSwitches();

    kf::Button* m_sound = nullptr;
    kf::Button* m_music = nullptr;
    kf::Button* m_close = nullptr;
    ControlsButton* m_single = nullptr;
    ControlsButton* m_double = nullptr;
    bool m_soundOn = true;
    bool m_musicOn = true;
    bool m_hiding = false;
};
