#pragma once

#include "MatchDriver.h"

#include "engine/net/NetUser.h"
#include "protocol/DataObject.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace kf {
class Event;
class FrameClock;
class NetEvent;
class ServerClient;
class Stage;
} // namespace kf
class GamePlayState;
class KestrelField;
class LossyRelay;

// One scripted player of the end-to-end match tests: the real game, started headless, brought
// into a match room with its partner the way the lobby and the room state do it (the room with
// its thirteen variables, the invitation, the join, the player slots and the opponent fields of
// GameData), then "gameState" entered from "lobbySectionState". It plays each match of its script
// with scripted stick input, taps BACK TO LOBBY on the result and rejoins the lobby as the room
// state's exitGame does, and prints one line per match with the outcome it booked.
//
// Game time runs `speed` times faster than the wall clock (a manual frame clock and millisecond
// clock), so that the script's matches take less waiting; the network stays real.
class MatchClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString host = QStringLiteral("127.0.0.1");
        quint16 tcpPort = 9933, udpPort = 9933;
        QString name, partner;
        bool challenger = false;
        bool victim = false; // idles and prints the messages it dropped
        QStringList matches; // "coins-all:A", "coins-clock:AB", "trophy:B", "oneonone:A"
        double loss = 0;
        quint32 seed = 1;
        double speed = 3;
        quint32 coinSeconds = 20;
        QString shots;
        int timeoutMs = 600000;
        // Times every frame of play (the update, and a raster render of the stage) and counts the
        // bytes of the match in each direction.
        bool measure = false;
    };

    MatchClient(kf::Stage* stage, const Options& options, QObject* parent = nullptr);
    ~MatchClient() override;

    void start();

signals:
    void finished(int exitCode);

private:
    enum class Phase { Starting, Connecting, Lobby, Challenging, Loading, Playing, Result, Returning, Done };

    void tick();
    void frame();
    void onNet(kf::Event& event);
    void onStarted();
    void tryChallenge();
    void beginMatch(const kf::NetUser& opponent, qint32 type, quint32 map);
    void playFrame();
    void finishMatch();
    // The frame times and the bytes of the match just ended.
    void report();
    void returnToLobby();
    void fail(const QString& why);
    void say(const QString& line);
    void shot(const QString& what);
    void holdStick(bool aimStick, std::optional<QPointF> dir);
    QString matchKind(int index) const;
    QString actorOf(int index) const;
    qint32 typeOf(const QString& kind) const;
    kf::ServerClient* client() const;

    Options m_o;
    QPointer<kf::Stage> m_stage;
    kf::FrameClock* m_clock = nullptr;
    KestrelField* m_game = nullptr;
    std::unique_ptr<GamePlayState> m_state;
    std::unique_ptr<LossyRelay> m_relay;
    std::unique_ptr<MatchDriver> m_driver;
    QTimer m_timer;
    QElapsedTimer m_wall;
    double m_gameMs = 0;
    double m_tickerRest = 0;
    Phase m_phase = Phase::Starting;
    int m_match = 0;
    int m_attempt = 0;
    QString m_room;
    kf::proto::DataObject m_invitation;
    qint64 m_phaseAt = 0;
    qint64 m_matchStartedAt = 0;
    qint64 m_playStartedAt = -1;
    qint64 m_resultAt = -1;
    qint64 m_lastStatus = 0;
    bool m_moveDown = false, m_aimDown = false;
    bool m_accepted = false;
    QSet<QString> m_shotsTaken;
    bool m_roundOverShot = false;
    std::vector<double> m_updateMs, m_renderMs;
    quint64 m_bytes[4] = {}; // tcp out, tcp in, udp out, udp in at the start of play
    qint64 m_playWallAt = 0;
    quint64 m_positionsAtStart = 0;
};
