#pragma once

#include "engine/assets/AssetManager.h"
#include "game/fsm/IState.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>

namespace kf {
class Button;
class Event;
class Sprite;
} // namespace kf
class BuyButtons;
class GameUI;
class GarageTanks;
class UIManager;

// The UI state "garageSectionState": the garage area of the menu map, entered from the menu (the
// tank has driven to the garage) or from the lobby (the tank has jumped there). It loads its own
// store, then shows the garage panel in the map and the counters of coins, chips and stars at the
// top of the screen, and offers one back button chosen by where the player came from.
//
// Phases: Loading from the entry until the store has loaded (taps on the back button are ignored
// meanwhile: the player waits for the load; a lost connection after an entry from the lobby
// cancels the load and leaves at once); Ready with the panel and the counters; Leaving from a
// back-button tap or, after an entry from the lobby, a lost connection until the next UI state
// is entered (a second leave is ignored); Idle once exited (a load finishing late builds nothing).
//
// Every way out leaves an owned tank chosen on the map's tank with the equipment and no glow
// (GarageTanks::settleChoice), then publishes tank, primary weapon and display name in the user
// variable "uo" while the UDP channel is ready.
class GarageSection : public QObject, public IState {
    Q_OBJECT
public:
    // The garage's asset store: made on every entry from "assets/garagecontent", disposed on exit.
    static inline QPointer<kf::AssetManager> garageAssets;
    static inline const QString GARAGE_FOLDER = QStringLiteral("assets/garagecontent");

    static constexpr double HOME_DRIVE_SECONDS = 3;
    static constexpr double HOME_CAMERA_X = 645;
    static constexpr double LOBBY_FADE_SECONDS = 0.2;
    static constexpr double LOBBY_JUMP_SECONDS = 0.5;
    static constexpr double LOBBY_FADE_IN_AT = 0.7;
    static constexpr double BACK_POP_IN_SECONDS = 0.3;
    static constexpr double BACK_POP_OUT_SECONDS = 0.2;
    static constexpr double COUNTER_GAP = 20;
    static inline const QPointF PANEL_PLACE{1830, 1624};
    static inline const QPointF COUNTERS_PLACE{420, 5};
    static inline const QPointF LOBBY_SPOT{452, 313};
    static inline const QString PUBLISH_ERROR = QStringLiteral("[GarageSection] Setting user variable");

    enum class Phase { Idle, Loading, Ready, Leaving };

    explicit GarageSection(UIManager* uiManager, QObject* parent = nullptr);
    ~GarageSection() override;

    void enter() override;
    void update(double elapsed) override;
    void exit() override;

    Phase phase() const { return m_phase; }
    bool enteredFromLobby() const { return m_fromLobby; }
    GarageTanks* panel() const;
    kf::Sprite* countersRow() const;
    // 0 coins, 1 chips, 2 stars.
    BuyButtons* counter(int i) const { return m_counterBadges.value(i); }
    kf::Button* backButton() const;

private:
    GameUI* gameUI() const;
    void onGarageBtnTriggered(kf::Event& event);
    void onConnectionLost(kf::Event& event);
    void onProgress(double ratio);
    void onLoaded();
    void cancelLoad();
    bool startLeaving();
    void driveHome(bool moveCamera);
    void jumpToLobby();
    void onExitGarageStart();
    void setUserVariable();
    void onReachedMenu();
    void onReachedLobby();
    void arrive(const QString& state);
    void refreshCounters();

    QPointer<UIManager> m_ui;
    QPointer<GameUI> m_gameUI;
    std::unique_ptr<kf::AssetManager> m_store;
    QPointer<GarageTanks> m_panel;
    QPointer<kf::Sprite> m_counters;
    QList<BuyButtons*> m_counterBadges;
    Phase m_phase = Phase::Idle;
    bool m_fromLobby = false;
};
