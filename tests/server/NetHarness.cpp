/*
 * Runs a GameServer inside the test process and connects test clients to it. RawSession speaks the
 * framed TCP protocol by hand, while a TestPlayer joins a ServerClient to an EventRecorder that
 * keeps copies of its events for later queries. Most waits run the Qt event loop, so sockets and
 * timers are served meanwhile. The usual order is to start the server, create players, then call
 * challenge and accept to bring two of them into one room.
 */
#include "NetHarness.h"

#include "protocol/Commands.h"
#include "server/ServerLog.h"
#include "BotPlayer.h"

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataValue;
using kf::proto::Message;

bool RawSession::open(quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

void RawSession::send(const QString& command, const DataObject& params) {
    sendBytes(Message{command, params}.encodeFrame());
}

// Takes any bytes, framed or not. The flush hands them to the system at once instead of at the
// next turn of the event loop.
void RawSession::sendBytes(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
}

// Moves what has arrived into the frame reader and stores each complete message. Half a frame
// stays in the reader for the next call; a payload that does not decode as a message is dropped
// without notice.
void RawSession::pump() {
    reader.append(socket.readAll());
    QByteArray payload;
    while (reader.next(&payload))
        if (auto m = Message::decode(payload))
            received << *m;
}

// Pumps first, so polling it in a wait is enough to take in new messages.
int RawSession::count(const QString& command) {
    pump();
    int n = 0;
    for (const Message& m : received)
        n += m.command == command ? 1 : 0;
    return n;
}

bool RawSession::waitClosed(int timeoutMs) {
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

bool RawSession::login(bool lobby) {
    DataObject p;
    p.putUtf("zn", "GameZone");
    p.putUtf("un", "");
    p.putUtf("pw", "");
    send(kf::proto::Commands::Login, p);
    // Waits for exactly one reply in all that was received, so login suits one call per session.
    if (!QTest::qWaitFor([&] { return count(kf::proto::Commands::Login) == 1; }, 3000))
        return false;
    if (!lobby)
        return true;
    DataObject join;
    join.putUtf("rn", "lobby");
    send(kf::proto::Commands::Join, join);
    return QTest::qWaitFor([&] { return count(kf::proto::Commands::RoomJoin) == 1; }, 3000);
}

int RawSession::userId() {
    pump();
    for (const Message& m : received)
        if (m.command == kf::proto::Commands::Login)
            return m.params.getInt("uid");
    return 0;
}

// Picks the number out of a line such as "VmRSS:  5120 kB", here 5120. Without /proc, as on
// systems other than Linux, the result is 0.
qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The listeners capture this, so the recorder must stay at its address for as long as the client
// can send events.
EventRecorder::EventRecorder(kf::ServerClient& client) {
    for (const QString& type :
         {NetEvent::CONFIG_LOAD_SUCCESS, NetEvent::CONFIG_LOAD_FAILURE, NetEvent::CONNECTION, NetEvent::CONNECTION_LOST,
          NetEvent::SOCKET_ERROR, NetEvent::LOGIN, NetEvent::LOGIN_ERROR, NetEvent::UDP_INIT, NetEvent::ROOM_JOIN,
          NetEvent::ROOM_JOIN_ERROR, NetEvent::ROOM_CREATION_ERROR, NetEvent::USER_ENTER_ROOM, NetEvent::USER_EXIT_ROOM,
          NetEvent::USER_VARIABLES_UPDATE, NetEvent::ROOM_VARIABLES_UPDATE, NetEvent::INVITATION,
          NetEvent::INVITATION_REPLY, NetEvent::INVITATION_REPLY_ERROR, NetEvent::EXTENSION_RESPONSE})
        client.addEventListener(type, [this](kf::Event& e) {
            if (auto* n = dynamic_cast<NetEvent*>(&e))
                m_events.push_back(*n);
        });
}

int EventRecorder::count(const QString& type) const { return int(all(type).size()); }

std::vector<NetEvent> EventRecorder::all(const QString& type) const {
    std::vector<NetEvent> out;
    for (const NetEvent& e : m_events)
        if (e.type() == type)
            out.push_back(e);
    return out;
}

// Returns an event with an empty type if none was recorded, so wait for one before relying on its
// fields.
NetEvent EventRecorder::last(const QString& type) const {
    const auto list = all(type);
    return list.empty() ? NetEvent(QString()) : list.back();
}

// Counts from the start of the recording, so waiting for a new event means passing the earlier
// count plus one, as challenge does.
bool EventRecorder::waitFor(const QString& type, int n, int timeoutMs) const {
    return QTest::qWaitFor([&] { return count(type) >= n; }, timeoutMs);
}

std::vector<NetEvent> EventRecorder::responses(const QString& command) const {
    std::vector<NetEvent> out;
    for (const NetEvent& e : all(NetEvent::EXTENSION_RESPONSE))
        if (e.command == command)
            out.push_back(e);
    return out;
}

bool EventRecorder::waitForResponse(const QString& command, int n, int timeoutMs) const {
    return QTest::qWaitFor([&] { return int(responses(command).size()) >= n; }, timeoutMs);
}

NetHarness::NetHarness() {
    // Port 0 lets the system choose a free port; clientConfig asks the running server for the real
    // numbers.
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.logLevel = "warning";
}

bool NetHarness::start() {
    setServerLogLevel(settings.logLevel);
    // The settings are handed over here, so change them before start. The lambda reads clock on
    // each call, so a test can move the time while the server runs, but the harness must stay
    // where it is.
    server = std::make_unique<GameServer>(settings, [this] { return clock; });
    QString error;
    if (!server->start(&error)) {
        qWarning() << error;
        return false;
    }
    return true;
}

// Needs a started server, since it reads the ports from it.
kf::ClientConfig NetHarness::clientConfig() const {
    kf::ClientConfig c;
    c.ip = "127.0.0.1";
    c.port = server->tcpPort();
    c.udpIp = "127.0.0.1";
    c.udpPort = server->udpPort();
    return c;
}

// Each step waits for its event before the next begins. If one fails, the player is returned as
// far as it got, so callers have to check its state.
TestPlayer NetHarness::player(bool udp, bool lobby, kf::proto::EnetHost* sharedUdp) {
    TestPlayer p;
    p.client = std::make_unique<kf::ServerClient>();
    // Attached before connecting, so that even the first events are recorded.
    p.events = std::make_unique<EventRecorder>(*p.client);
    p->setConfig(clientConfig());
    p->setSharedUdpHost(sharedUdp);
    p->connectToServer();
    if (!p.events->waitFor(NetEvent::CONNECTION))
        return p;
    p->login("GameZone");
    if (!p.events->waitFor(NetEvent::LOGIN))
        return p;
    if (udp) {
        p->initUdp();
        if (!p.events->waitFor(NetEvent::UDP_INIT) || !p.events->last(NetEvent::UDP_INIT).success)
            return p;
    }
    if (lobby) {
        p->joinRoom("lobby");
        p.events->waitFor(NetEvent::ROOM_JOIN);
    }
    return p;
}

kf::RoomSettings NetHarness::matchRoom(const QString& name, const QString& creator) {
    return BotPlayer::matchRoomSettings(name, creator);
}

bool NetHarness::challenge(TestPlayer& a, TestPlayer& b, const QString& room) {
    // Counted before anything is sent, so events from an earlier challenge cannot end the waits
    // below.
    const int invitations = b.events->count(NetEvent::INVITATION);
    const int joins = a.events->count(NetEvent::ROOM_JOIN);
    DataObject params;
    params.putUtf("crm", room);
    params.putUtf("csn", "Challenger");
    params.putByte("cmt", 1);
    params.putByte("ctt", 2);
    params.putByte("cmn", 3);
    a->sendInvitation(b.id(), 20, params);
    a->createRoom(matchRoom(room, a.name()));
    return b.events->waitFor(NetEvent::INVITATION, invitations + 1) &&
           a.events->waitFor(NetEvent::ROOM_JOIN, joins + 1);
}

// Takes the invited player first, the reverse of challenge. It answers the latest invitation,
// joins only after the challenger has seen the reply, then writes its name into "rp2" and waits
// until the challenger sees a variable update.
bool NetHarness::accept(TestPlayer& b, TestPlayer& a, const QString& room) {
    const int replies = a.events->count(NetEvent::INVITATION_REPLY);
    const int joins = b.events->count(NetEvent::ROOM_JOIN);
    const int updates = a.events->count(NetEvent::ROOM_VARIABLES_UPDATE);
    b->replyToInvitation(b.events->last(NetEvent::INVITATION).invitation.id, 0);
    if (!a.events->waitFor(NetEvent::INVITATION_REPLY, replies + 1))
        return false;
    b->joinRoom(room);
    if (!b.events->waitFor(NetEvent::ROOM_JOIN, joins + 1))
        return false;
    b->setRoomVariables({{"rp2", DataValue::fromUtf(b.name()), true}});
    return a.events->waitFor(NetEvent::ROOM_VARIABLES_UPDATE, updates + 1);
}
