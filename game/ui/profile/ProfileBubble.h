#pragma once

#include "game/ui/notifications/ProfileBadge.h"

#include <QPointer>

namespace kf {
class Button;
class Event;
class Image;
class Quad;
class TextInput;
class TouchEvent;
} // namespace kf
class ProfileBox;

// The profile badge in the top-left corner while the menu map is shown: the player's picture (the
// social network's while logged in there and loaded, the guest picture otherwise) and a strip with
// the editable display name that slides out from behind the picture. A tap on the picture opens
// and closes the badge; open, it shows the profile panel below it, and a touch anywhere else closes
// it (the touch catcher under the badge's own parts, over everything that was on the stage before
// it). The notification manager makes a new badge each time the map is shown and removes it for
// good when the map is hidden, so nothing of one showing outlives it.
//
// While shown, the name is checked whenever its field loses the focus (Utils::isDisplayNameValid):
// a refused name is replaced by the profile's and the "displayNameError" bubble shows; an accepted
// one is the profile's display name from then on and goes into the user variable "uo" while the
// UDP channel is up. From its creation until its removal it follows the social interface's
// "fbPicLoaded" and "fbLogOut".
class ProfileBubble : public ProfileBadge {
    Q_OBJECT
public:
    static constexpr double BadgeX = 20;
    static constexpr double ShownY = 10;
    static constexpr double HiddenY = -200;
    static constexpr double StripOpenX = 70;
    static constexpr double StripClosedX = -500;
    static constexpr double WindowX = 40;
    static constexpr double WindowWidth = 360;
    static constexpr double WindowHeight = 100;
    static constexpr double StripY = 10;

    explicit ProfileBubble(QObject* parent = nullptr);
    ~ProfileBubble() override;

    // Makes the notification manager show this badge.
    static void install();

    void show() override;
    void hide() override;
    bool isHidden() const override { return m_hiding; }

    // 0 closed, 1 open.
    quint32 state() const { return m_state; }
    void togglePicture();
    void close();

    kf::Quad* touchCatcher() const { return m_catcher; }
    kf::Sprite* nameStrip() const { return m_strip; }
    kf::TextInput* nameField() const { return m_name; }
    kf::Button* pictureBase() const { return m_base; }
    kf::Button* guestPicture() const { return m_guest; }
    kf::Image* socialPicture() const { return m_social; }
    ProfileBox* panel() const { return m_panel; }

    // A picture cut to the circle of its width.
    static QImage circular(const QImage& picture);

private:
    void apply();
    void validateName();
    void removePictures();
    void addGuestPicture();
    void addSocialPicture();
    void onCatcherTouch(kf::TouchEvent& event);

    kf::Quad* m_catcher = nullptr;
    kf::Sprite* m_window = nullptr;
    kf::Sprite* m_strip = nullptr;
    kf::TextInput* m_name = nullptr;
    kf::Button* m_base = nullptr;
    kf::Button* m_guest = nullptr;
    kf::Image* m_social = nullptr;
    ProfileBox* m_panel = nullptr;
    quint32 m_state = 0;
    bool m_validating = false;
    bool m_hiding = false;
};
