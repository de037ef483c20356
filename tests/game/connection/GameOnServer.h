#pragma once

// Test helpers: the game started as a player starts it (Root's whole start-up over the built
// assets, a manual frame clock and main juggler), the real server in this process on ports picked
// at run time, the game's server-config.xml pointing at it, and what the player would see recorded:
// the events on the menu UI root, the progress bubble's texts and the bubbles shown. Other players
// are plain clients of the multiplayer client library.

#include "engine/assets/AssetManager.h"
#include "engine/display/Sprite.h"
#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "server/GameServer.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace kf {
class FrameClock;
class RecordingAnalyticsClient;
class Stage;
} // namespace kf
class BubbleNotifications;
class CustomSFXEvent;
class Root;

// One shown bubble: its kind and what it read.
struct ShownBubble {
    QString kind;
    QString text;
};

// Another player: a client that stands in the lobby, with every event it received.
struct OtherPlayer {
    std::unique_ptr<kf::ServerClient> client;
    std::vector<kf::NetEvent> events;
    kf::ServerClient* operator->() const { return client.get(); }
    int count(const QString& type) const;
    kf::NetEvent last(const QString& type) const;
    bool waitFor(const QString& type, int n = 1, int timeoutMs = 5000) const;
    QString name() const { return client->mySelf().name; }
    int id() const { return client->mySelf().id; }
};

class GameOnServer {
public:
    // Once per test program: the local store in a temporary folder, the built assets, a network,
    // silent sounds, and the shared store loaded.
    bool initOnce();

    // The real server; `tweak` changes its settings first. The game's configuration file is
    // rewritten to reach it.
    bool startServer(const std::function<void(ServerSettings&)>& tweak = {});
    void stopServer();
    // A configuration file with these ports (and another UDP port when given).
    void writeConfig(quint16 tcpPort, quint16 udpPort);

    // A fresh stage and Root through the whole start-up; recording starts.
    void startGame();
    void stopGame();

    // Starts the login chain and waits until it ends (lobby entered or a failure); true when the
    // lobby was entered.
    bool connect(int timeoutMs = 8000);
    // Waits until the event has been raised on the menu UI root `n` times in all (on a map built
    // again too: its events are recorded from the first wait after the rebuild on).
    bool waitForUiEvent(const QString& type, int n = 1, int timeoutMs = 8000) const;
    int uiCount(const QString& type) const { return int(uiEvents.count(type)); }
    // Events of the menu UI root in order, as "type" or "type:detail" (the challenge result, the
    // user's name).
    QStringList uiDetails;
    QStringList uiEvents;
    // The progress bubble's text after each step of the chain.
    QStringList progressTexts;
    // The bubbles shown on the stage since the game started (the progress bubble excluded).
    QList<ShownBubble> bubbles() const;
    bool hasBubble(const QString& kind, const QString& text = {}) const;
    bool progressShowing() const;
    // Advances the main juggler in frames of 0.05 s (bubbles leave, tweens run).
    static void advance(double seconds);

    // The analytics reports of the login chain's steps (category "CONNECTION_EVENTS"), in order.
    QStringList connectionReports() const;
    // Every analytics report: "page <name>" or "<category> <action> <label>".
    QStringList analyticsReports() const;

    // Another player, connected, logged in and in the lobby.
    OtherPlayer otherPlayer(bool udp = false);
    // The last invitation the game raised "challengeRecieved" for.
    kf::NetInvitation lastInvitation;
    // `from` challenges the game to the match room `room` (invitation first, then the room).
    bool challengeGame(OtherPlayer& from, const QString& room, int seconds = 20);
    // The game accepts the last invitation as the lobby section does: reply 0, then the join.
    void acceptAsLobbySection();

    kf::ServerClient* client() const;
    QString state() const;
    QString uiState() const;

    // The folders of the shared store, loaded before every start (set before initOnce).
    QStringList storeFolders = {QStringLiteral("data"), QStringLiteral("fonts"), QStringLiteral("permcontent")};
    qint64 serverClock = 1000;
    std::unique_ptr<GameServer> server;
    kf::Stage* stage = nullptr;
    Root* root = nullptr;

private:
    bool loadStore();
    void record();
    void recordMap();
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    std::unique_ptr<kf::AssetManager> m_store;
    kf::FrameClock* m_clock = nullptr;
    QPointer<kf::RecordingAnalyticsClient> m_analytics;
    QPointer<kf::Sprite> m_recordedMap;
    QList<QPointer<BubbleNotifications>> m_seen;
    QList<ShownBubble> m_shown;
};
