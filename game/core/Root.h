#pragma once

#include "engine/anim/FrameClock.h"
#include "engine/display/Sprite.h"
#include "game/fsm/StateMachine.h"
#include "game/ui/GameUI.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kf {
class AssetManager;
class BackendService;
class Event;
class FrameClock;
class ServerClient;
class Sprite;
} // namespace kf
class AdsManager;
class AnalyticsManager;
class NotificationManager;
class PlayerManager;
class SocialInterface;
class UIManager;

// The application's root display object and app-wide event bus. The start-up order, the frame
// loop and the sleep and wake handlers live here; Root::root() is the single object once start-up
// has begun.
//
// start(assets) runs the start-up order: the white background, the backend statistics, the
// sounds and the menu music, the name filter, analytics, the social interface, the multiplayer
// client, the notification manager, the game texts, the match types, the achievements, the local
// store, the garage, map and rank data, ads, the UI (entering "menuSectionState") and the battle
// world's links to it (HudLinks, TankLinks, MapHooks::defaults()), the connection
// machine (in "notConnectedState"), the frame handler, the social network, and the application's
// activate / deactivate listeners. Nothing connects.
//
// The frame handler runs once a frame of the frame clock while registered: the UI manager's camera
// and display tanks, then the UI machine's update with the milliseconds of Application::millis()
// since the last handled frame, in seconds (neither smoothed nor clamped). pauseUpdate removes it;
// resumeUpdate registers it again unless it is registered, and does not reset the last frame time,
// so the first update after a pause (or a sleep) covers the whole gap.
class Root : public kf::Sprite {
    Q_OBJECT
public:
    explicit Root(QObject* parent = nullptr);
    ~Root() override;

    // The single Root (null before start-up begins) — also the bus of app-wide events.
    static Root* root();
    // The shared asset store loaded by the entry object.
    static kf::AssetManager* assets();
    // The asset store of the current UI state: the shared store while the UI manager does not
    // exist yet or in the menu, garage and lobby; the single-player or match store in those states.
    static kf::AssetManager* currentAssets();
    // The multiplayer game-server client (null before start-up).
    static kf::ServerClient* sfx();

    // The stores of the play states ("singlePlayerSectionState", "gameState"), given by those
    // sections; currentAssets() asks it in those states (the shared store when it gives none).
    static inline std::function<kf::AssetManager*(const QString& uiState)> playStateAssets;
    // Whether the multiplayer client is connected to the server: the client's own answer unless
    // replaced (tests stand in for a server this way).
    static inline std::function<bool()> clientConnected;

    // The UI manager (null until start-up has built it).
    UIManager* uiManager() const { return m_uiManager; }
    // The menu UI root (null while the menu is disposed or not built).
    GameUI* gameUI() const;
    StateMachine& connectionState() { return m_connectionState; }
    const QHash<QString, QString>& gameText() const { return m_gameText; }
    NotificationManager* notificationManager() const { return m_notificationManager.get(); }
    SocialInterface* socialInterface() const { return m_socialInterface.get(); }
    AnalyticsManager* analyticsManager() const { return m_analyticsManager.get(); }
    PlayerManager* playerManager() const { return m_playerManager.get(); }
    AdsManager* adsManager() const { return m_adsManager.get(); }
    // The door to the hosted game-backend service, shared by analytics and the player statistics.
    const std::shared_ptr<kf::BackendService>& backendService() const { return m_backendService; }
    double scaleFactor() const { return m_scaleFactor; }

    // The clock whose frames drive the frame handler; a real clock of its own when none is given
    // before start.
    void setFrameClock(kf::FrameClock* clock);
    kf::FrameClock* frameClock() const { return m_clock; }

    // Runs the start-up order with the loaded shared store. Once.
    void start(kf::AssetManager* assets);
    bool isStarted() const { return m_started; }

    void pauseUpdate();
    void resumeUpdate();
    bool isUpdating() const { return bool(m_frameConnection); }

    // The application going to sleep and waking up.
    void onSleep(kf::Event& event);
    void onWake(kf::Event& event);

    // For start-up and tests: make an object the single Root, and set the shared store.
    static void setRoot(Root* root);
    static void setAssets(kf::AssetManager* assets);
    // For tests: the social interface and the analytics manager in place of those of start-up.
    void setSocialInterface(std::unique_ptr<SocialInterface> social);
    void setAnalyticsManager(std::unique_ptr<AnalyticsManager> analytics);
    // The multiplayer client (tests; start-up makes its own when none is set).
    static void setSfx(kf::ServerClient* client);

protected:
    UIManager* m_uiManager = nullptr;

private:
    void onFrame();
    void readDataFiles();
    // Joins the battle world (HUD, tanks, maps) to the UI machine, the sounds and analytics.
    void linkBattleWorld();

    std::unique_ptr<UIManager> m_ownedUIManager;
    StateMachine m_connectionState;
    std::vector<std::unique_ptr<IState>> m_connectionStates;
    QHash<QString, QString> m_gameText;
    std::unique_ptr<NotificationManager> m_notificationManager;
    std::unique_ptr<SocialInterface> m_socialInterface;
    std::unique_ptr<AnalyticsManager> m_analyticsManager;
    std::unique_ptr<PlayerManager> m_playerManager;
    std::unique_ptr<AdsManager> m_adsManager;
    std::shared_ptr<kf::BackendService> m_backendService;
    QPointer<kf::FrameClock> m_clock;
    QMetaObject::Connection m_frameConnection;
    double m_scaleFactor = 1.0;
    double m_lastFrameTime = 0.0;
    bool m_started = false;
};
