#pragma once

#include "game/ui/popup/PopUp.h"

#include <QtGlobal>

#include <functional>

namespace kf {
class Button;
class Event;
class Image;
class Sprite;
} // namespace kf

// The onboarding pop-up ("tutorialPopup"). Its page follows PracticeManager's step when it is
// built: at step 0 or 1 the practice page (go to the single-player section and its practice
// arena), at step 2 the share page with "SHARE" and "INVITE". What its hide does follows the step
// when it hides: at step 1 the menu is greyed out but for the single-player gate, at step 2 the
// onboarding ends.
//
// A tap that ends on the dark backdrop hides the pop-up; the page's pictures and texts take no
// touches, so only the two buttons of the share page keep a tap for themselves (neither hides).
// While the pop-up is up GameData::showNotifications is false. The hide ends with "close", on
// which the registry destroys the pop-up. Pictures come from the shared store (Root::assets()).
class TutorialPopUp : public PopUp {
    Q_OBJECT
public:
    static constexpr double SLIDE = 100;

    explicit TutorialPopUp(QObject* parent = nullptr);

    // Registers the maker of "tutorialPopup" with the pop-up registry.
    static void registerPopUp();
    // Greys out the menu map but for the closed single-player gate (GameUI::fadeOutLayer); set by
    // the menu UI.
    static inline std::function<void()> fadeOutMenuLayer;

    void show() override;
    void hide() override;
    void dispose() override;

    // The step the page was built for.
    quint32 pageStep() const { return m_pageStep; }
    bool isSharePage() const { return m_shareButton != nullptr; }
    bool isHiding() const { return m_hiding; }

    kf::Sprite* backdrop() const { return m_backdrop; }
    kf::Sprite* panel() const { return m_panel; }
    kf::Image* background() const { return m_background; }
    kf::Image* picture() const { return m_picture; }
    kf::Button* shareButton() const { return m_shareButton; }
    kf::Button* inviteButton() const { return m_inviteButton; }

private:
    void buildPracticePage();
    void buildSharePage();
    void onBackdropTouch(kf::Event& event);
    void onShare(kf::Event& event);
    void onInvite(kf::Event& event);

    quint32 m_pageStep = 0;
    bool m_hiding = false;
    bool m_mutesNotifications = false;
    kf::Sprite* m_backdrop = nullptr;
    kf::Sprite* m_panel = nullptr;
    kf::Image* m_background = nullptr;
    kf::Image* m_picture = nullptr;
    kf::Button* m_shareButton = nullptr;
    kf::Button* m_inviteButton = nullptr;
};
