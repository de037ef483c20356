#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class Button;
class Quad;
} // namespace kf

// The guest entry ("guestLoginScreen"): a warning that a guest's progress is not saved, with
// "PROCEED" (named "okGuestLogin") and "CANCEL" ("cancelGuestLogin"). It handles no taps itself:
// the buttons' "triggered" events bubble out of it to the opener, which tells them apart by the
// button's name and then calls hide. show fades in over 0.3 s; hide fades out over 0.2 s and then
// raises "close". The backdrop takes taps and does nothing with them.
class GuestLogin : public PopUp {
    Q_OBJECT
public:
    static inline const QString OK_GUEST_LOGIN = QStringLiteral("okGuestLogin");
    static inline const QString CANCEL_GUEST_LOGIN = QStringLiteral("cancelGuestLogin");

    explicit GuestLogin(QObject* parent = nullptr);

    void show() override;
    void hide() override;
    void dispose() override;

    kf::Button* proceedButton() const { return m_proceed; }
    kf::Button* cancelButton() const { return m_cancel; }

    // What "PROCEED" does for the player: a guest login (GameData::isGuestLoggedIn set, the social
    // flag cleared) written into the player's own "uo" as "lp" = "LPG", sent whole. While the
    // client is not connected, or the player has no "uo" yet, nothing changes (a trace line) and
    // false is returned.
    static bool enterAsGuest();

private:
    kf::Button* m_proceed = nullptr;
    kf::Button* m_cancel = nullptr;
    bool m_hiding = false;
};
