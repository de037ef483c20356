#pragma once

#include "engine/anim/CurveTween.h"
#include "engine/anim/Timeline.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/TextField.h"
#include "engine/ui/PickerList.h"
#include "game/fsm/IState.h"
#include "game/ui/GameUI.h"
#include "game/ui/uistates/lobby/ChallengeBox.h"
#include "game/ui/uistates/lobby/lobbynotification/LobbyNotification.h"
#include "game/ui/uistates/lobby/lobbynotification/NotifyIcon.h"
#include "protocol/DataObject.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kf {
class Event;
} // namespace kf
class CustomSFXEvent;
class UIManager;

// The UI state "lobbySectionState": the lobby in the top-left corner of the menu map, where the
// player browses the online users, challenges one, waits for the answer or answers the
// challenges received, and from where both devices drive into a match.
//
// Entering loads the lobby's own store ("assets/lobbycontent", after the map's pictures when it
// comes back from a match, which destroyed the map) behind the loading pop-up. When the store has
// loaded it puts up the five lobby controls ("btnLobbyToHome", "btnLobbyToGarage",
// "btnAddOpponent", "achievementsBtn" and the challenge picker "btnChallengeNotify" with its count
// badge), the multiplayer match-type chooser, the online-users list and the message line, and
// takes taps. After a match it first leaves the match room, rebuilds the map, lets the tank spawn
// at the lobby spot and offers the rate pop-up every fifth return; without a connection it only
// passes by, back to the start.
//
// Its listeners on GameUI (the users, challenges, the wait and the fight) are wired once per map
// and stay while that map lives, so that challenges received in the garage are kept for the next
// visit. Each invitation enters GameData::challengeStack once: in the menu the menu section keeps
// them; an invitation already stacked or listed is not stacked again; one of an unknown match type
// (0, 1 and 5 are known) or of a map outside 1 .. GameData::totalMaps is dropped with a trace line.
//
// "prepareForFight" shrinks the controls away, drives the opponent's display tank in (dressed from
// its "uo", tank and weapon clamped to known ids) over 1.5 s and enters "gameState" 1 s after it
// arrives; a lost connection in between cancels it. An accepted challenge counts toward the
// accepted-challenges achievement once the match room is joined; a failed join gives the lobby's
// taps back. The challenger's wait that ends by itself (no answer) takes the player back from the
// match room like a refusal.
class LobbySection : public QObject, public IState {
    Q_OBJECT
public:
    // The lobby's asset store: made and loaded from "assets/lobbycontent" on every entry and
    // disposed on exit. The received-challenge rows, the waiting screen and the online-users list
    // take their pictures from it.
    static inline QPointer<kf::AssetManager> lobbyAssets;

    static inline const QString LOBBY_FOLDER = QStringLiteral("assets/lobbycontent");
    static inline const QString MAP_FOLDER = QStringLiteral("assets/mapcontent");
    static inline const QString NO_CHALLENGES = QStringLiteral("No challenges available !!");
    static inline const QString PREPARE_ERROR = QStringLiteral("ERROR AT LOBBY SECTION !!");

    // Places, map points.
    static inline const QPointF LOBBY_SPOT{452.85, 313.2};
    static inline const QPointF PICKER_AT{1121, 26};
    static inline const QPointF BADGE_OFFSET{50, 50};
    static inline const QPointF MESSAGE_AT{603, 500};
    static inline const QPointF GARAGE_CAMERA_FROM{452, 313};
    static inline const QPointF GARAGE_CAMERA_OFFSET{10, 100};
    // Durations, seconds.
    static constexpr double CONTROLS_POP = 0.3;
    static constexpr double HOME_DRIVE = 4;
    static constexpr double GARAGE_FADE = 0.2;
    static constexpr double GARAGE_MOVE = 0.5;
    static constexpr double DUMMY_IN = 1.5;
    static constexpr double DUMMY_OUT = 1;
    static constexpr double DUMMY_OUT_DELAY = 0.5;
    static constexpr double GAME_AFTER_ARRIVAL = 1;
    static constexpr double GAME_MUSIC_DELAY = 2;
    // The challenge list's callout: the list's size and place on the picture "Bg_3", the text.
    static constexpr double LIST_WIDTH = 820;
    static constexpr double LIST_HEIGHT = 440;
    static constexpr double LIST_TOP_MARGIN = 14;

    explicit LobbySection(UIManager* ui, QObject* parent = nullptr);
    ~LobbySection() override;

    void enter() override;
    // Once a frame: the player's tank's states.
    void update(double) override;
    void exit() override;

    // The challenge list (made at the end of every load) and its listing of the stacked invitations.
    void initChallengeList();
    void updateChallengeList();

    // What the lobby shows of a received invitation: none when it is to be dropped.
    static bool isShowableChallenge(const QVariant& invite);
    // The achievement to name from a database answer 4 ({"pach", "pachName"}) with a uniform
    // random number in [0, 1): the id and the friend's name, or none (then the welcome stays).
    static std::optional<std::pair<int, QString>> friendAchievement(const kf::proto::DataObject& answer,
                                                                    double random);

    bool reinitUI() const { return m_reinitUI; }
    bool isLoaded() const { return m_loaded; }
    bool isPassingBy() const { return m_passingBy; }
    bool isPreparing() const { return bool(m_prepare); }
    bool isLeaving() const { return m_leaving; }
    // The five lobby controls while the lobby is loaded (empty otherwise).
    QList<kf::DisplayObject*> controls() const;
    kf::PickerList* challengePicker() const { return m_picker; }
    NotifyIcon* badge() const { return m_badge; }
    LobbyNotification* messageLine() const { return m_message; }
    kf::TextField* noChallengesText() const { return m_noChallenges; }
    QList<ChallengeBox*> challengeRows() const;

    // The random number of the friend's-achievement pick (tests fix it).
    static inline std::function<double()> random;

private:
    GameUI* gameUI() const;
    void setListeners();
    void startLobbyLoad(double from, double span);
    void onLobbyLoaded();
    void afterMatchSteps();
    void everyEntrySteps();
    void wireTaps();
    void unwireTaps();
    void buildGarageTimeline();
    void showControls();
    void hideControls(bool emptyListAfter = false);
    void setControlsEnabled(bool enabled);
    void exitStartStep();
    void opponentLeftStep();
    void driveHome();
    void cancelPrepare();

    void onTriggered(kf::Event& event);
    void onConnectionLost(kf::Event& event);
    void onExtensionResponse(kf::Event& event);
    void onUserOnlineAdded(CustomSFXEvent& event);
    void onUserUpdated(CustomSFXEvent& event);
    void onUserLeft(CustomSFXEvent& event);
    void onChallengeReceived(CustomSFXEvent& event);
    void onOppChallengeAccepted(CustomSFXEvent& event);
    void onOppChallengeRejected(CustomSFXEvent& event);
    void onEnterWaiting(CustomSFXEvent& event);
    void onExitWaiting(CustomSFXEvent& event);
    void onPrepareForFight(CustomSFXEvent& event);
    void onWaitTimedOut(kf::Event& event);
    void onRoomJoinError(kf::Event& event);

    void onPickerOpen(kf::Event& event);
    void onRowTriggered(kf::Event& event);
    void onChallengeTimeUp(kf::Event& event);
    void acceptChallenge(ChallengeBox* row);
    void declineChallenge(ChallengeBox* row);
    void removeRow(ChallengeBox* row);
    bool isListed(int invitationId) const;

    UIManager* m_ui = nullptr; // owns the section
    std::unique_ptr<kf::AssetManager> m_store;
    QPointer<GameUI> m_wiredUI;    // the map whose GameUI events the section hears
    QPointer<GameUI> m_tapsUI;     // the map whose taps it takes now
    QPointer<QObject> m_loadToken; // owner of the running load's connections
    QList<QPointer<kf::DisplayObject>> m_controls;
    QPointer<kf::PickerList> m_picker;
    QPointer<NotifyIcon> m_badge;
    QPointer<LobbyNotification> m_message;
    QPointer<kf::TextField> m_noChallenges;
    QList<QPointer<ChallengeBox>> m_rows;
    QPointer<kf::Timeline> m_garageTimeline;
    QPointer<QObject> m_prepare; // owner of the opponent's drive and the move into the match
    QPointer<kf::CurveTween> m_drive;
    bool m_reinitUI = false;
    bool m_loaded = false;
    bool m_passingBy = false;
    bool m_leaving = false;
    bool m_musicStopped = false;
    bool m_acceptPending = false;
    quint64 m_entry = 0;
};
