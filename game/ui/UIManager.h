#pragma once

#include "game/fsm/StateMachine.h"
#include "game/ui/GameUI.h"
#include "game/utils/math/Vector2d.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

namespace kf {
class Camera;
}
class IState;
class MenuSection;
class Tank;

// The menu user interface: the UI state machine (the sections of the game), the menu map (GameUI)
// and its camera. Made once at start-up and kept for the run; the map inside it is destroyed when
// a single-player run or a match starts and built again when the menu or the lobby comes back,
// while the machine and its state objects live for the whole run.
//
// Construction builds the map (hidden) and the first-start login pop-up; it runs before
// Root::uiManager() is set, so whatever it builds takes Root::assets().
//
// Per frame (from the root's frame handler): updateUICamera puts the buttons layer where the map's
// container stands, turns the player's tank to the direction it moved since the last frame (a tank
// that did not move faces up) and steps the camera, unless the map is hidden or the sections hold
// it still (stopUIUpdate); dummyUpdate turns the opponent's display tank likewise unless
// stopDummyUpdate.
class UIManager : public QObject {
    Q_OBJECT
public:
    UIManager();
    ~UIManager() override;

    // Registers the five UI states with their from-lists; enters none.
    void initUIStateMachine();
    // The camera of the current map: it moves `sections` to follow the player's tank inside the
    // map's extent, with the layers "sections", "playertank" and "buttonsLayer".
    void setupCamera();

    void updateUICamera();
    void dummyUpdate();

    // Shows the map; with `initUI` it is first built again (the caller has reloaded
    // "assets/mapcontent", which the last destroy released).
    void showUIMap(bool initUI = false);
    // Hides the map; with `disposeMenu` the map is destroyed and its textures released.
    void hideUIMap(bool disposeMenu = true);

    GameUI* gameUI() const { return m_gameUI; }
    kf::Camera* uiCamera() const { return m_camera.get(); }
    StateMachine& uiMachine() { return m_uiMachine; }
    const StateMachine& uiMachine() const { return m_uiMachine; }
    bool isHidden() const { return m_isHidden; }
    bool stopUIUpdate() const { return m_stopUIUpdate; }
    void setStopUIUpdate(bool stop) { m_stopUIUpdate = stop; }
    bool stopDummyUpdate() const { return m_stopDummyUpdate; }
    void setStopDummyUpdate(bool stop) { m_stopDummyUpdate = stop; }

    IState* state(const QString& name) const;
    MenuSection* menuSection() const { return m_menuSection; }
    // The menu is current and its tank stands at the start, not driving: the only time the
    // application's wake handler may reset the menu's buttons and gates.
    bool isMenuAtRest() const;

    // The textures of the map that a destroy releases (the atlas and the tiles).
    static inline const QString MAP_ATLAS = QStringLiteral("map_content_atlas");
    static const QStringList& mapTextures();
    // The nominal frame time that turns a displacement into a velocity.
    static constexpr double FRAME_TIME = 0.016;
    static constexpr double FADE_SECONDS = 0.2;

private:
    void buildMap();
    void destroyMap();
    // Turns hull and turret to the direction of the motion since (lastX, lastY), and records the
    // new place; `velocity` is the one vector kept for it.
    static void turnToMotion(Tank* tank, double& lastX, double& lastY, Vector2d& velocity);
    void releaseMapTextures();

    StateMachine m_uiMachine;
    std::vector<std::unique_ptr<IState>> m_states;
    MenuSection* m_menuSection = nullptr;
    QPointer<GameUI> m_gameUI;
    std::unique_ptr<kf::Camera> m_camera;
    bool m_isHidden = true;
    bool m_stopUIUpdate = false;
    bool m_stopDummyUpdate = true;
    double m_lastTankX = 0, m_lastTankY = 0;
    double m_lastDummyX = 0, m_lastDummyY = 0;
    Vector2d m_tankVelocity;
    Vector2d m_dummyVelocity;
};
