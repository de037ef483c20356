#pragma once

#include "engine/display/ColorMatrixFilter.h"
#include "engine/display/Sprite.h"

#include <QPointer>

#include <functional>

namespace kf {
class Image;
}
class ButtonsLayer;
class MenuMap;
class Tank;

// The display root of the menu map, and the bus on which the connection and lobby events are
// raised and every tap of the map ("triggered") arrives.
//
// Back to front: `sections`, the container the camera moves, with the map picture `menuMap`, the
// player's tank `playerTank`, the invisible camera target `dummyCamera` and the opponent's display
// tank `dummyTank`; the glow overlay "BlueEffect", fixed to the screen and untouchable; and the
// buttons layer, kept at the position of `sections`. Outside the tree it owns the confirmation box
// and the achievement-unlocked pop-up, made with each build, centred on the stage, added on top of
// it hidden, and removed and disposed with the map (disposeOverlays).
//
// Its pictures come from the shared store (Root::assets()).
class GameUI : public kf::Sprite {
    Q_OBJECT
public:
    explicit GameUI(QObject* parent = nullptr);
    ~GameUI() override;

    // The map picture (flattened, with its grey-out filter), the menu, garage and lobby buttons,
    // the tanks, the camera target and the two overlays.
    void initMapAndTank();
    // The options fan on the buttons layer.
    void initMapButtons();

    // "imgConnected" while the client's UDP channel is ready, "imgNotConnected" otherwise.
    void updateConnectionBoard();
    void showGlow();
    void hideGlow();
    // Brings the achievement-unlocked pop-up to the top of the stage and shows it for `achID`.
    void showUnlockedPopup(quint32 achID);
    // Unless the player has rated the game: the rate pop-up, made once, shown.
    void showRatePopUp();
    // The grey-out of the tutorial: the map and every button but the closed single-player gate
    // grey, only that gate taking touches. Nothing undoes it; a rebuilt map has none.
    void fadeOutLayer();
    bool isGreyedOut() const { return m_greyedOut; }
    // Takes the confirmation box and the achievement-unlocked pop-up off the stage and disposes them.
    void disposeOverlays();

    kf::Sprite* infoScreen() const { return m_infoScreen; }
    kf::Sprite* unlockedPopUp() const { return m_unlockedPopUp; }
    ButtonsLayer* buttonsLayer() const { return m_buttonsLayer; }
    kf::Image* glow() const { return m_glow; }

    kf::Sprite* sections = nullptr;
    MenuMap* menuMap = nullptr;
    Tank* playerTank = nullptr;
    kf::Sprite* dummyCamera = nullptr;
    Tank* dummyTank = nullptr;

    static constexpr double DUMMY_CAMERA_RADIUS = 50;
    static inline const QPointF DUMMY_TANK_START{1144, -50};

    // Whether the multiplayer client's UDP channel is ready (connected, logged in, channel up).
    static bool isUdpReady();

    // The overlays join here: the confirmation box and the achievement-unlocked pop-up are made by
    // these makers (none while unset), and `showUnlocked` shows the latter for an achievement.
    static inline std::function<kf::Sprite*()> infoScreenMaker;
    static inline std::function<kf::Sprite*()> unlockedPopUpMaker;
    static inline std::function<void(kf::Sprite* popup, quint32 achID)> showUnlocked;

private:
    void addOverlay(QPointer<kf::Sprite>& slot, const std::function<kf::Sprite*()>& maker);

    ButtonsLayer* m_buttonsLayer = nullptr;
    kf::Image* m_glow = nullptr;
    QPointer<kf::Sprite> m_infoScreen;
    QPointer<kf::Sprite> m_unlockedPopUp;
    kf::ColorMatrixFilter m_mapFilter;
    bool m_greyedOut = false;
};
