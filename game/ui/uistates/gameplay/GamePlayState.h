#pragma once

#include "engine/tmx/TmxObject.h"
#include "game/fsm/IState.h"
#include "game/ui/uistates/gameplay/PeerInput.h"
#include "protocol/DataObject.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace kf {
class AssetManager;
class Camera;
class Event;
class NetEvent;
struct NetRoom;
struct NetUser;
} // namespace kf
class CountDownScreen;
class GameHud;
class GameScreen;

// The UI state "gameState": one networked match between the two players of a match room.
//
// Entry loads the match store (four folders) behind the "gameplayLoader" pop-up and destroys the
// menu map; once loaded it builds the world screen, the HUD, the camera, both tanks and the
// countdown overlay, sets the player's ready flag and waits for the server's "C". The countdown
// then runs and the world screen runs once a frame until the match is over; the result pop-up
// "gameOverPopup" shows the end, once per match. Leaving goes back to "lobbySectionState" (the
// result's BACK TO LOBBY, the wait for "C" given up, a lost connection).
//
// The handlers of what arrives from the network (room-variable updates, the match messages, the
// opponent leaving the room) and the completion check of each match type are here too. Nothing
// the opponent sends is trusted: every value is checked before use and a bad message is dropped
// with a trace line; a pickup index must name a pickup of the kind its code names; bullets and
// trophy drops are rate-limited; "tmo" ends only a trophy match the opponent's score has already
// won, "godi" only while this device has a pause pending; the two-slot variables are read only
// within their ranges. The end of a match is decided once, and both devices book the same outcome:
// a coins match that ends on the clock waits until the opponent has stopped too (its ready flag
// cleared, or a bounded wait) before it reads the final coin pair.
//
// Handlers and checks that the tests drive are public.
class GamePlayState : public QObject, public IState {
    Q_OBJECT
public:
    // The match store: made anew on every entry; the previous one is released then.
    static inline QPointer<kf::AssetManager> multiPlayerAssets;
    // The folders of the match store, in the order they are enqueued.
    static const QStringList& assetFolders();
    // Further files or folders queued after those (maps made by tests).
    static inline QStringList extraFolders;
    // The match store, or the current store before the first match.
    static kf::AssetManager* assets();

    // The coins match's clock (the harness of the end-to-end tests shortens it).
    static inline quint32 coinMatchSeconds = 180;
    // How long the wait for "C" may take before the player goes back to the lobby.
    static inline double startWaitSeconds = 30;
    // How long a coins match that ended on this device's clock waits for the opponent to stop.
    static inline double stopWaitSeconds = 10;
    // How long the loser of a trophy match waits for the winner's "tmo" before it shows the result.
    static inline double tmoWaitSeconds = 5;
    // The time the opponent has to come back from a pause (the paused pop-up's count).
    static constexpr quint32 PAUSED_DURATION = 10;
    // A "godi" is taken for this long after waking from a pause of at least the paused duration
    // less this tolerance.
    static constexpr qint64 GODI_AFTER_WAKE_MS = 5000;
    static constexpr qint64 PAUSE_TOLERANCE_MS = 2000;
    // Late position messages in a row from which the alert is written.
    static constexpr quint32 BAD_CONNECTION_COUNT = 20;
    static constexpr qint64 LATE_MS = 200;
    // The trophy score that wins (the first to 2 of 3 rounds).
    static constexpr quint32 WINNING_TROPHY_SCORE = (3 + 1) / 2;

    explicit GamePlayState(QObject* parent = nullptr);
    ~GamePlayState() override;

    void enter() override;
    void update(double elapsedTime) override;
    void exit() override;

    GameScreen* gameScreen() const;
    GameHud* gameHud() const;
    kf::Camera* camera() const { return m_camera.get(); }
    CountDownScreen* countDownScreen() const;

    // Decides, by match type, whether the match is over and who has won (raises "gameOver").
    void checkGameCompletionLogic();

    // The handlers of the multiplayer client's events and of the HUD's clock.
    void onRoomVariablesUpdate(const kf::NetRoom& room, const QStringList& changed);
    void onExtensionResponse(const QString& command, const kf::proto::DataObject& params);
    void onUserExitRoom(const kf::NetUser& user);
    void onTimeOver();
    // The app-wide events and the application going to sleep and waking.
    void onILeftTheGame();
    void onOpponentLeft();
    void onGameOver();
    void onDeactivate();
    void onActivate();
    // The countdown's end.
    void onCountDownComplete();
    // The entry's reset of the shared match counters and of this state's flags (a new match).
    void resetMatch();
    // Builds the match (the store's load completion calls it).
    void loadGameScreen();

    bool playersHaveJoined = false;
    bool startGame = false;
    quint32 badConnectionCounter() const { return m_badConnectionCounter; }
    kf::TmxObject trophyObject;

    // Whether the end has been decided, the result shown, the world built, the store loading.
    bool isEndDecided() const { return m_endDecided; }
    bool isResultShown() const { return m_resultShown; }
    bool isBuilt() const { return m_built; }
    bool isLoading() const { return m_loading; }
    // Whether this device gave the match up before its start (the back button, the wait's end).
    bool isLeavingBeforeStart() const { return m_leaving; }
    // Messages of the opponent dropped as bad since entry (tests and the hostile-peer check).
    quint32 droppedMessages() const { return m_dropped; }

private:
    void onProgress(double ratio);
    void unwire();
    void onNetEvent(kf::Event& event);
    void onRootEvent(kf::Event& event);
    void onAppEvent(kf::Event& event);
    void onHudTimeOver(kf::Event& event);
    void onCountDownEvent(kf::Event& event);
    void applyPair(const QString& name, qint32 own, qint32 other);
    void onTrophyScores(qint32 own, qint32 other);
    void onOpponentFlag(bool ready);
    void applyPosition(const kf::proto::DataObject& params);
    void applyGameplay(const QString& code, const kf::proto::DataObject& data);
    bool collectFor(const QString& code, const kf::proto::DataObject& data, const QString& kind);
    void drop(const QString& what);
    // Ends the match: winner by user name; stops the frame loop when asked; raises "gameOver"
    // unless told not to. Once per match.
    void endMatch(const QString& winnerName, bool stopLoop, bool raise = true);
    void raiseGameOver();
    void decideCoinsOnTime();
    void leaveForLobby();
    bool pausePending() const;
    void sendMatchMessage(const QString& code, qint32 value = 0);

    std::unique_ptr<kf::AssetManager> m_store;
    QPointer<GameScreen> m_gameScreen;
    QPointer<GameHud> m_gameHud;
    std::unique_ptr<kf::Camera> m_camera;
    QPointer<CountDownScreen> m_countDownScreen;
    quint32 m_badConnectionCounter = 0;
    quint32 m_dropped = 0;
    QString m_lastDrop;
    quint32 m_lastDropRepeats = 0;
    bool m_loading = false;
    bool m_built = false;
    bool m_wired = false;
    bool m_endDecided = false;
    bool m_resultShown = false;
    bool m_leaving = false;
    bool m_tmoReceived = false;
    bool m_oppStopped = false;
    bool m_waitingForStop = false;
    bool m_asleep = false;
    qint64 m_sleptAt = -1;
    qint64 m_wokeAt = -1;
    qint64 m_lastSleepMs = 0;
    qint64 m_lastTrophyDrop = -1;
    quint32 m_knownTrophyTotal = 0;
    PeerRateLimit m_bullets{20, 15};
    PeerRateLimit m_pauses{0.2, 2};
    // Counts entries, so that a load or a delayed step of an earlier entry does nothing.
    quint32 m_entry = 0;
};
