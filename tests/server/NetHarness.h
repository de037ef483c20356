#pragma once

// Test helpers: the real server in this process on ports picked at run time, with a manual clock,
// and clients whose events are recorded.

#include "engine/net/ServerClient.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"
#include "server/GameServer.h"

#include <QTcpSocket>

#include <QtTest>

#include <memory>
#include <vector>

class EventRecorder {
public:
    explicit EventRecorder(kf::ServerClient& client);
    int count(const QString& type) const;
    std::vector<kf::NetEvent> all(const QString& type) const;
    kf::NetEvent last(const QString& type) const;
    // Waits (bounded) until `n` events of the type have arrived.
    bool waitFor(const QString& type, int n = 1, int timeoutMs = 5000) const;
    // Extension responses of one command, in arrival order.
    std::vector<kf::NetEvent> responses(const QString& command) const;
    bool waitForResponse(const QString& command, int n = 1, int timeoutMs = 5000) const;
    void clear() { m_events.clear(); }

private:
    std::vector<kf::NetEvent> m_events;
};

struct TestPlayer {
    std::unique_ptr<kf::ServerClient> client;
    std::unique_ptr<EventRecorder> events;
    kf::ServerClient* operator->() const { return client.get(); }
    QString name() const { return client->mySelf().name; }
    int id() const { return client->mySelf().id; }
};

// A bare TCP connection that speaks frames by hand, as a hostile client would.
struct RawSession {
    QTcpSocket socket;
    kf::proto::FrameReader reader;
    QList<kf::proto::Message> received;

    bool open(quint16 port);
    void send(const QString& command, const kf::proto::DataObject& params = {});
    void sendBytes(const QByteArray& bytes);
    // Reads what has arrived into `received`.
    void pump();
    int count(const QString& command);
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    bool waitClosed(int timeoutMs = 3000);
    // Logs in as a guest (and waits for the answer); with `lobby` also joins the lobby.
    bool login(bool lobby = false);
    int userId();
};

// The resident set of this process, in KiB (the server runs in it).
qint64 residentKb();

class NetHarness {
public:
    NetHarness();
    qint64 clock = 1000;
    ServerSettings settings;
    std::unique_ptr<GameServer> server;

    bool start();
    // A client that is connected and logged in; with `udp` its UDP channel is up (through
    // `sharedUdp` when given), with `lobby` it stands in the lobby.
    TestPlayer player(bool udp = false, bool lobby = true, kf::proto::EnetHost* sharedUdp = nullptr);
    kf::ClientConfig clientConfig() const;
    // Challenger `a` invites `b` to a match room named `room` and creates the room.
    bool challenge(TestPlayer& a, TestPlayer& b, const QString& room);
    // b accepts the last invitation, joins the room and writes rp2.
    bool accept(TestPlayer& b, TestPlayer& a, const QString& room);
    static kf::RoomSettings matchRoom(const QString& name, const QString& creator);
};
