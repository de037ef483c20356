#pragma once

#include "game/ui/popup/PopUp.h"

namespace kf {
class Button;
class Event;
class Image;
class Quad;
class ScrollList;
class Sprite;
class TextField;
} // namespace kf
class AchievementBox;

// The achievements list ("achievementsPopup"): one row (AchievementBox) per achievement of
// AchievementsManager, in file order, in a scrolling list on the leaderboard's panel under the
// heading "ACHIEVEMENTS", with a close button at the top right. The rows are made anew at
// construction and at every show, from the current values.
//
// show: the backdrop fades in (0.2 s); after 0.2 s the panel comes down from 100 points above the
// stage centre while fading in (0.4 s, overshooting at the end). hide (the close button, a touch
// that ends on the backdrop): the panel goes 100 points down while fading out (0.4 s, pulling
// back first), the backdrop fades out after 0.2 s (0.2 s); when the panel's move ends the pop-up
// sends "close", and the registry destroys it.
class AchievementsPopup : public PopUp {
    Q_OBJECT
public:
    static constexpr double LIST_WIDTH = 730;
    static constexpr double LIST_HEIGHT = 536;
    static constexpr double LIST_TOP_INSET = 10;
    static constexpr double SLIDE = 100;
    static constexpr double ROW_GAP = 6;

    explicit AchievementsPopup(QObject* parent = nullptr);

    // Registers the maker of "achievementsPopup" with the pop-up registry.
    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    kf::ScrollList* list() const { return m_list; }
    kf::Sprite* panel() const { return m_panel; }
    kf::Button* closeButton() const { return m_close; }
    kf::Quad* backdrop() const { return _blackBG; }
    bool isHiding() const { return m_hiding; }
    // The row of an item, made now if it was not.
    AchievementBox* row(int index) const;

private:
    void rebuildRows();
    void onBackdropTouch(kf::Event& e);

    kf::Sprite* m_panel = nullptr;
    kf::ScrollList* m_list = nullptr;
    kf::Button* m_close = nullptr;
    kf::TextField* m_heading = nullptr;
    bool m_hiding = false;
};
