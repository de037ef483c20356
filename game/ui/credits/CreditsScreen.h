#pragma once

#include "engine/anim/Animatable.h"
#include "engine/assets/AssetManager.h"
#include "game/ui/popup/PopUp.h"

#include <QPointer>
#include <QVector>

namespace kf {
class Image;
class TouchEvent;
} // namespace kf
class CreditPic;
class LoadingBar;

// The credits "creditsScreen": the makers of the game as a slowly rising list of entries laid out
// by the data file "Credits" (Credits.xml), over the whole screen in place of the menu map. Its
// pictures are loaded into a store of its own from "assets/credits_list" when it has faded in
// (0.4 s), with a loading bar meanwhile; the store goes with the screen.
//
// Once loaded the list rises by the file's scrollSpeed every frame (the main juggler's), starting
// again from y 690 once it has risen past minus its height plus 60; each entry brightens and dims
// by its height on the screen (CreditPic). An entry that cannot be made is left out with the
// trace line "[CreditsScreen] Null handled".
//
// Every way out gives the map back: a tap on the background stops the scrolling and shows the
// menu map (UIManager::showUIMap), the screen fades out over 0.2 s, the map's buttons layer takes
// touches again and "close" is sent. A load that gives no entry at all
// (the folder or the data file missing) leaves the same way by itself, and a screen destroyed in
// any other way gives the map and its buttons back as it goes. A screen that goes before its
// pictures have loaded abandons the load: nothing of it arrives afterwards.
class CreditsScreen : public PopUp, public kf::Animatable {
    Q_OBJECT
public:
    static inline const QString FOLDER = QStringLiteral("assets/credits_list");
    static inline const QString DATA = QStringLiteral("Credits");
    static constexpr double ShowSeconds = 0.4;
    static constexpr double ListX = 145;
    static constexpr double ListStartY = 30;
    static constexpr double RestartY = 690;
    static constexpr double WrapMargin = 60;

    CreditsScreen();
    ~CreditsScreen() override;

    static void registerPopUp();

    void show() override;
    void dispose() override;
    // One frame of scrolling.
    void advanceTime(double seconds) override;

    kf::Sprite* list() const { return m_list; }
    const QVector<CreditPic*>& entries() const { return m_entries; }
    LoadingBar* loadingBar() const { return m_bar; }
    kf::AssetManager* ownStore() const { return m_store; }
    double scrollSpeed() const { return m_scrollSpeed; }
    bool isScrolling() const { return m_scrolling; }
    bool isClosing() const { return m_closing; }

    // The tap on the background.
    void close();

private:
    void startLoading();
    void onProgress(double ratio);
    void buildEntries();
    void onBackgroundTouch(kf::TouchEvent& event);
    // The map and its buttons back, once.
    void showMapAgain();
    void enableButtons();

    kf::Image* m_background = nullptr;
    kf::Sprite* m_list = nullptr;
    LoadingBar* m_bar = nullptr;
    QPointer<kf::AssetManager> m_store;
    QVector<CreditPic*> m_entries;
    double m_scrollSpeed = 0;
    bool m_scrolling = false;
    bool m_closing = false;
    bool m_mapShown = false;
    bool m_buttonsBack = false;
};
