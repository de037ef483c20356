#pragma once

#include <functional>

class InfoScreen;

// Where the menu's pop-ups reach the menu map: hiding it without disposing it and showing it again
// (UIManager::hideUIMap(false), UIManager::showUIMap()), letting its buttons layer take or refuse
// touches (ButtonsLayer::enableLayer / disableLayer), and its confirmation box (GameUI's
// infoScreen). The start-up fills them; an empty one does nothing (or gives none), so the pop-ups
// also run without a map.
class MenuMapLinks {
public:
    MenuMapLinks() = delete;

    static inline std::function<void()> hideMap;
    static inline std::function<void()> showMap;
    static inline std::function<void(bool touchable)> setButtonsTouchable;
    static inline std::function<InfoScreen*()> infoScreen;

    static void reset() {
        hideMap = {};
        showMap = {};
        setButtonsTouchable = {};
        infoScreen = {};
    }
};
