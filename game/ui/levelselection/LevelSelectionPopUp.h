#pragma once

#include "game/ui/popup/PopUp.h"

#include <QList>

namespace kf {
class Button;
class Image;
class PagedList;
class PageIndicator;
class TextField;
} // namespace kf
class LevelIcon;

// The level selection ("levelSelectionPopup"): a paged grid of one LevelIcon per infiltration
// level, read from the profile's best stars when it is built, with a page indicator under it.
//
// show() clears GameData::currentMapNumber, fades the backdrop in and slides the panel down into
// place. A press on an unlocked level chooses it and hides; the close button or a tap on the
// backdrop hides without a choice. hide() runs once, however often it is asked for: it sends
// "levelSelected" on the root object when a level was chosen, slides the panel out, fades the
// backdrop and then sends "close".
//
// The menu opens it with open() and listens on the root object for "levelSelected".
class LevelSelectionPopUp : public PopUp {
    Q_OBJECT
public:
    static constexpr double ListWidth = 720;
    static constexpr double ListHeight = 400;
    static constexpr double TileGap = 30;

    LevelSelectionPopUp();

    void show() override;
    void hide() override;
    void dispose() override;

    // Gives the pop-up registry this class's maker.
    static void registerPopUp();
    // Registers, creates and shows the selection (the menu's entry point).
    static void open();

    bool isHiding() const { return m_hiding; }
    kf::Quad* backdrop() const { return _blackBG; }
    kf::Sprite* panel() const { return m_panel; }
    kf::Button* closeButton() const { return m_close; }
    kf::PagedList* list() const { return m_list; }
    kf::PageIndicator* pageIndicator() const { return m_indicator; }
    bool isPageIndicatorPlaced() const { return m_indicatorPlaced; }
    const QList<LevelIcon*>& icons() const { return m_icons; }

private:
    void buildList();
    void onListScroll();
    void onLevelSelected();

    kf::Sprite* m_panel = nullptr;
    kf::Button* m_close = nullptr;
    kf::PagedList* m_list = nullptr;
    kf::PageIndicator* m_indicator = nullptr;
    QList<LevelIcon*> m_icons;
    bool m_indicatorPlaced = false;
    bool m_hiding = false;
};
