#pragma once

#include "PositionTemplate.h"
#include "engine/net/ServerClient.h"

#include <QObject>
#include <QVector>

#include <memory>

// One scripted player: logs in, joins the lobby, challenges a given user or accepts the first
// challenge, plays a match (a position every 1/60 s, `events` gameplay events spread over the
// match) and checks that the opponent's events all arrived, in order. With `untilMs` it goes
// back to the lobby after each match and plays the next until that time is up. An idle player
// stands in the lobby until endHold(), and is ok only if it is still there then.
class BotPlayer : public QObject {
    Q_OBJECT
public:
    enum class Role { Challenger, Acceptor, Idle };
    struct Script {
        Role role = Role::Acceptor;
        int events = 20;
        int matchMs = 3000;
        QString roomName;
        int untilMs = 0; // back-to-back matches until this long after start(); 0: one match
    };

    // With a shared host the bot's UDP channel goes through it (see ServerClient::setSharedUdpHost).
    BotPlayer(const kf::ClientConfig& config, const Script& script, kf::proto::EnetHost* sharedUdp = nullptr,
              QObject* parent = nullptr);

    void start();
    // The match room a challenger creates, with its thirteen persistent variables.
    static kf::RoomSettings matchRoomSettings(const QString& name, const QString& creator);
    // Challenger only: the opponent to invite once both stand in the lobby.
    void challenge(int userId);
    // Challenger only: in the lobby with no challenge out.
    bool wantsOpponent() const { return m_inLobby && !m_challenged && !m_finished; }
    // Idle only: the hold is over; the player is ok if it still stands in the lobby.
    void endHold();

    int userId() const { return m_client.mySelf().id; }
    bool inLobby() const { return m_inLobby; }
    int matches() const { return m_matches; }
    bool finished() const { return m_finished; }
    // Playing bots send one frame per tick; the process drives all of them from one frame timer,
    // so that a frame's requests leave together.
    bool playing() const { return m_playing; }
    void tick();
    bool ok() const { return m_ok; }
    const QString& failure() const { return m_failure; }
    int received() const { return m_received; }
    bool ordered() const { return m_ordered; }
    // relay delays of the opponent's events in microseconds (sender and receiver share a clock
    // when both run in this process)
    const QVector<qint64>& delays() const { return m_delays; }
    // The delays since the last call (a running report).
    QVector<qint64> takeRecentDelays();
    quint64 bytesOut() const;
    quint64 bytesIn() const;
    kf::ServerClient& client() { return m_client; }

signals:
    void done();

private:
    void onEvent(kf::Event& e);
    void beginMatch();
    void fail(const QString& why);
    void finish();
    void matchOver();

    kf::ServerClient m_client;
    Script m_script;
    bool m_inLobby = false;
    bool m_challenged = false;
    bool m_ready = false;
    bool m_playing = false;
    bool m_finished = false;
    bool m_ok = false;
    bool m_ordered = true;
    QString m_failure;
    int m_slot = 0;
    int m_frameCount = 0;
    int m_sent = 0;
    int m_received = 0;
    int m_matches = 0;
    qint64 m_started = 0;
    qint64 m_matchStart = 0;
    qsizetype m_reported = 0;
    QString m_room;
    QVector<qint64> m_delays;
    std::unique_ptr<PositionTemplate> m_position; // made when the match begins
};
