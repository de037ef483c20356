#pragma once

#include "game/ui/popup/PopUp.h"

#include <QUrl>

#include <functional>

namespace kf {
class Button;
class TouchEvent;
} // namespace kf

// The rate pop-up "rateAppPopup": asks the player to review the game in the store. It never
// sends "close": made at its first opening, it stays registered and hidden between openings, and
// the next opening shows the same pop-up.
//
// Showing fades it in with its backdrop over 0.3 s, then the panel slides down into place over
// 0.3 s; from then on its buttons and backdrop take taps. "NOT NOW !!", or a touch on the backdrop
// when it ends, hides it. "REVIEW" opens the review link (Constants::REVIEW_URL), or the store's
// web page when that link does not open, and counts the game as rated (GameData::isRatedByUser)
// only when one of them opened; then it hides. Hiding fades it out over 0.2 s. Each showing takes
// one answer.
class RatePopUp : public PopUp {
    Q_OBJECT
public:
    static constexpr double PanelDelay = 0.3;
    static constexpr double PanelSeconds = 0.3;
    static constexpr double PanelDrop = 100;

    // Opens a link; the runtime's link opener unless set (tests).
    static inline std::function<bool(const QUrl&)> openLink;

    RatePopUp();

    static void registerPopUp();

    void show() override;
    void hide() override;

    kf::Button* notNowButton() const { return m_notNow; }
    kf::Button* reviewButton() const { return m_review; }
    kf::Sprite* panel() const { return m_panel; }
    bool isShown() const { return m_shown; }

private:
    void onReview();
    void onBackdropTouch(kf::TouchEvent& event);

    kf::Sprite* m_panel = nullptr;
    kf::Button* m_notNow = nullptr;
    kf::Button* m_review = nullptr;
    bool m_shown = false;
};
