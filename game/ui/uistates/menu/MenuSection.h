#pragma once

#include "game/data/UIData.h"
#include "game/fsm/IState.h"
#include "game/ui/GameUI.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kf {
class CurveTween;
class DelayedCall;
class Event;
} // namespace kf
class ModeSelectionBox;
class UIManager;

// The UI state "menuSectionState": the start area of the menu map. Tapping a gate drives the
// player's tank along a fixed path (UIData): to the multiplayer gates, where the section waits for
// the lobby, offers a social or guest login and drives on to the lobby; to the single-player gate,
// once a mode has been chosen in the single-player chooser; or to the garage. It also opens the
// feedback pop-up, the first-start login pop-up and the onboarding tutorial, keeps received
// challenges for the lobby, and announces unlocked achievements while the map exists.
//
// Where the tank stands is one of three places, changed on arrival (not on setting off): the start,
// the first multiplayer gate, the second; none while it drives back to the start. Only one drive
// runs on the tank at a time: a new one replaces the one running, and events that would start a
// drive while one runs, or once the first gate is open, start none.
//
// At the first gate without a UDP channel the section starts the connection and waits, with the
// camera held, for "lobbyEntered" or a failure. Without a network it drives back at once with the
// "No internet connection !!" bubble. A wait that ends with no word (the connection attempt over
// and nothing raised, as a failed lobby join leaves it) or that lasts GATE_WAIT_LIMIT seconds ends
// with the "Lobby (room) joining error !!" bubble, a disconnect and the drive back.
//
// Every timed step (the map's appearance, the delay before the drive to a level, the drives) is
// owned by the map's objects, so destroying the map cancels it; the listeners on GameUI are wired
// on the current GameUI at every entry and removed at the exit.
class MenuSection : public QObject, public IState {
    Q_OBJECT
public:
    enum class Place { None, Start, FirstGate, SecondGate };

    explicit MenuSection(UIManager* ui, QObject* parent = nullptr);
    ~MenuSection() override;

    void enter() override;
    void update(double elapsedTime) override;
    void exit() override;

    Place place() const { return m_place; }
    bool isDriving() const;
    // At the start and not driving.
    bool isAtRest() const { return m_place == Place::Start && !isDriving(); }
    // Waiting at the first gate for the connection.
    bool isWaitingAtGate() const { return m_waitingAtGate; }
    bool isLoadingMap() const { return m_loadingMap; }
    ModeSelectionBox* chooser() const;

    // Durations (seconds) and places of the section.
    static constexpr double TO_FIRST_GATE = 1.5;
    static constexpr double FIRST_GATE_TO_LOBBY = 3;
    static constexpr double FIRST_TO_SECOND_GATE = 1.2;
    static constexpr double SECOND_GATE_TO_LOBBY = 4;
    static constexpr double BACK_TO_START = 2;
    static constexpr double TO_SINGLE_PLAYER = 3;
    static constexpr double TO_GARAGE = 3;
    static constexpr double GARAGE_CAMERA_X = 1936;
    static constexpr double APPEAR_FIRST = 0.5;
    static constexpr double APPEAR_REBUILT = 0.8;
    static constexpr double LEVEL_DRIVE_DELAY = 0.4;
    static constexpr double GAME_MUSIC_DELAY = 2;
    static constexpr double SECOND_GATE_HEADING = 6.111;
    static constexpr double LOGIN_POP_SECONDS = 0.2;
    static constexpr double LOGIN_POP_STAGGER = 0.1;
    static constexpr double LOGIN_POP_FROM_SCALE = 0.6;
    static constexpr double GATE_WAIT_LIMIT = 40;

private:
    void entrySteps();
    void onMapProgress(double ratio);
    void scheduleAppearance(double delay);
    void appear();
    void wireListeners();
    void unwireListeners();

    void onTriggered(kf::Event& event);
    void onModeSelected(kf::Event& event);
    void onLevelSelected(kf::Event& event);
    void onGuestTriggered(kf::Event& event);
    void onLobbyEntered(kf::Event& event);
    void onLoginError(kf::Event& event);
    void onUdpError(kf::Event& event);
    void onConnectionErrorAtGate(kf::Event& event);
    void onConnectionLost(kf::Event& event);
    // A failure of the login chain: the camera released and, at the first gate, back to the start.
    void failedAtGate();
    void onChallengeReceived(kf::Event& event);
    void onFbLoggedIn(kf::Event& event);
    void onShowTutorial(kf::Event& event);
    void onAchievementUnlocked(kf::Event& event);

    void runMultiplayerGate();
    void openMultiplayerGate();
    void setLoginButtonsByLoginState();
    void arriveAtSecondGate();
    void driveToLobbyBySecondGate();
    void driveBackToStart();
    void arriveAtStart();
    void startGateWait();
    void endGateWait();
    void gateWaitFailed();
    void goToSinglePlayer(qint32 matchType, double delay);
    void openSinglePlayerGate();
    void goToGarage();
    // Drives the player's tank from where it stands through `path`; replaces a drive that runs.
    void drive(const UIData::Path& path, double seconds, std::function<void()> onArrive);
    void setState(const QString& state);
    void releaseCamera();
    void holdCamera();
    GameUI* gameUI() const;

    UIManager* m_ui;
    QPointer<GameUI> m_wiredUI;
    QPointer<kf::CurveTween> m_drive;
    QPointer<kf::DelayedCall> m_gateWaitLimit;
    QMetaObject::Connection m_mapLoad;
    Place m_place = Place::Start;
    bool m_gateOpen = false;
    bool m_waitingAtGate = false;
    bool m_loadingMap = false;
    bool m_listeningForLevel = false;
    bool m_enteredFromSinglePlayer = false;
};
