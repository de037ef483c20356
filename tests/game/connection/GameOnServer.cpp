/*
 * Runs a game server and the complete game side by side in a test and records what the game
 * raises. The calls build on one another: initOnce() sets the process-wide services, startServer()
 * writes the chosen ports into the configuration, startGame() builds the stage and attaches the
 * listeners, and connect() runs the login. The listeners fill the event lists, the progress texts
 * and the list of bubbles, which the wait and query methods then read. Waiting runs the Qt event
 * loop, while tweens move on through advance().
 */
#include "GameOnServer.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Stage.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/services/RecordingAnalyticsClient.h"
#include "engine/sound/SoundManager.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/events/CustomSFXEvent.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "server/ServerLog.h"
#include "tests/game/LocalServices.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using kf::NetEvent;

namespace {
// recordMap() listens for these types alone, so a wait for a type that is not listed here runs
// into its timeout.
const QStringList kUiEvents = {
    CustomSFXEvent::CONNECTION_ERROR_AT_GATE, CustomSFXEvent::CONNECTION_LOST,      CustomSFXEvent::LOGIN_ERROR,
    CustomSFXEvent::UDP_ERROR,                CustomSFXEvent::LOBBY_ENTERED,        CustomSFXEvent::USER_ONLINE_ADDED,
    CustomSFXEvent::USER_UPDATED,             CustomSFXEvent::USER_LEFT,            CustomSFXEvent::CHALLENGE_RECIEVED,
    CustomSFXEvent::OPP_CHALLENGE_ACCEPTED,   CustomSFXEvent::OPP_CHALLENGE_REJECTED,
    CustomSFXEvent::ENTER_WAITING_IN_LOBBY,   CustomSFXEvent::EXIT_WAITING_IN_LOBBY, CustomSFXEvent::PREPARE_FOR_FIGHT};

const QStringList kChainEvents = {NetEvent::CONFIG_LOAD_SUCCESS, NetEvent::CONFIG_LOAD_FAILURE, NetEvent::CONNECTION,
                                  NetEvent::LOGIN,  NetEvent::LOGIN_ERROR, NetEvent::UDP_INIT, NetEvent::ROOM_JOIN,
                                  NetEvent::ROOM_JOIN_ERROR, NetEvent::SOCKET_ERROR, NetEvent::CONNECTION_LOST};

QString userName(const QVariant& v) {
    return v.value<kf::NetUser>().name;
}
} // namespace

int OtherPlayer::count(const QString& type) const {
    return int(std::count_if(events.begin(), events.end(), [&](const NetEvent& e) { return e.type() == type; }));
}

// Searches from the newest event back. If none matches, the result is an event with an empty type,
// which a caller can tell apart by its type.
NetEvent OtherPlayer::last(const QString& type) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->type() == type)
            return *it;
    return NetEvent(QString());
}

// Counts from the client's creation and not from this call. To wait for one more event, take
// count() first and pass that plus one, as challengeGame() does.
bool OtherPlayer::waitFor(const QString& type, int n, int timeoutMs) const {
    return QTest::qWaitFor([&] { return count(type) >= n; }, timeoutMs);
}

bool GameOnServer::initOnce() {
    kf::LocalStore::setFolder(m_data.path());
    localservices::write(localservices::offline());
    kf::AssetManager::setAssetsRoot(QStringLiteral(KF_ASSETS_DIR));
    kf::NetworkInfo::setForcedAnswer(true);
    SoundsManager::setSoundManager(new kf::SoundManager(nullptr, kf::SoundManager::Output::Null));
    setServerLogLevel(QStringLiteral("warning"));
    return loadStore();
}

bool GameOnServer::loadStore() {
    // The start-up drops the data files it has read, so every start gets a fresh store.
    m_store = std::make_unique<kf::AssetManager>();
    for (const QString& folder : std::as_const(storeFolders))
        m_store->enqueue(folder);
    // The spy must exist before loadQueue(), because the signal may come during that call. In that
    // case wait() would sit out its 20 seconds for a second signal, so the spy is first checked
    // for an entry.
    QSignalSpy done(m_store.get(), &kf::AssetManager::completed);
    m_store->loadQueue();
    return !done.isEmpty() || done.wait(20000);
}

bool GameOnServer::startServer(const std::function<void(ServerSettings&)>& tweak) {
    ServerSettings settings;
    // Port 0 lets the system pick a free port. The real numbers are known once the server has
    // started, and are read from it for the configuration file.
    settings.tcpPort = 0;
    settings.udpPort = 0;
    settings.logLevel = QStringLiteral("warning");
    if (tweak)
        tweak(settings);
    // The server's time is whatever serverClock holds, so it stands still until a test changes it.
    // The lambda keeps a pointer to this object, which must therefore outlive the server.
    server = std::make_unique<GameServer>(settings, [this] { return serverClock; });
    QString error;
    if (!server->start(&error)) {
        qWarning() << error;
        return false;
    }
    writeConfig(server->tcpPort(), server->udpPort());
    return true;
}

// The configuration file stays as it is, still naming the ports of the server that is gone.
void GameOnServer::stopServer() {
    server.reset();
}

void GameOnServer::writeConfig(quint16 tcpPort, quint16 udpPort) {
    const QString path = m_config.filePath(QStringLiteral("server-config.xml"));
    QFile file(path);
    // Truncating matters on a rewrite: shorter port numbers would otherwise leave the tail of the
    // old text behind the new one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QStringLiteral("<ServerConfig><ip>127.0.0.1</ip><port>%1</port><zone>TZone</zone>"
                              "<udpIp>127.0.0.1</udpIp><udpPort>%2</udpPort><debug>true</debug></ServerConfig>")
                   .arg(tcpPort)
                   .arg(udpPort)
                   .toUtf8());
    ConnectionManager::setConfigPath(path);
}

// Much of the game's state is static and survives from one game to the next in the same process,
// so it is put back before the new Root starts.
void GameOnServer::startGame() {
    kf::Juggler::main().purge();
    PopUpManager::reset();
    GameData::isGameStarted = false;
    GameData::fbIsLoggedIn = false;
    GameData::isGuestLoggedIn = false;
    GameData::currentUserList.clear();
    GameData::oppUser = QVariant();
    GameData::I_AM_PLAYER = 0;
    // connect() waits for this flag to drop, so a value left over from an earlier game would hold
    // it up until the timeout.
    ConnectionManager::setIsConnectionInProgress(false);
    uiEvents.clear();
    uiDetails.clear();
    progressTexts.clear();
    m_seen.clear();
    m_shown.clear();
    // The store is reused while it still has its match data. If reloading fails, QVERIFY returns
    // from here before a stage or Root is made.
    if (!m_store || !m_store->hasXml(QStringLiteral("MatchData")))
        QVERIFY(loadStore());
    stage = new kf::Stage;
    root = new Root;
    stage->addChild(root);
    m_clock = new kf::FrameClock(kf::FrameClock::Mode::Manual, root);
    root->setFrameClock(m_clock);
    root->start(m_store.get());
    // Analytics stands outside this machine: its reports are recorded.
    m_analytics = new kf::RecordingAnalyticsClient;
    // m_analytics is a QPointer: once the client is destroyed it reads null, and the report
    // methods return empty lists.
    GATracker tracker(m_analytics.data());
    record();
}

// Called at the end of startGame(), so events raised during the start-up itself are not in the
// lists.
void GameOnServer::record() {
    recordMap();
    for (const QString& type : kChainEvents)
        Root::sfx()->addEventListener(type, [this](kf::Event&) {
            // A text is added when the bubble is showing and the text differs from the last one
            // kept: A, A, B, A is recorded as A, B, A.
            if (NotificationManager* n = root ? root->notificationManager() : nullptr)
                if (BubbleNotifications* p = n->progressBubble(); p && !p->isLeaving() && !p->isGone())
                    if (progressTexts.isEmpty() || progressTexts.last() != p->text())
                        progressTexts << p->text();
            // Called for its side effect: it notes new bubbles while they are still on the stage.
            bubbles();
        });
}

void GameOnServer::recordMap() {
    kf::Sprite* ui = root ? root->gameUI() : nullptr;
    // Makes repeated calls harmless, since listeners are added once for each UI root.
    // m_recordedMap is a QPointer and turns null when its root is destroyed, so a new one is
    // recognised even at the same address.
    if (!ui || ui == m_recordedMap)
        return;
    m_recordedMap = ui;
    for (const QString& type : kUiEvents)
            ui->addEventListener(type, [this](kf::Event& e) {
                QString detail = e.type();
                if (auto* c = dynamic_cast<CustomSFXEvent*>(&e)) {
                    if (e.type() == CustomSFXEvent::EXIT_WAITING_IN_LOBBY)
                        detail += QLatin1Char(':') + c->challengeResult;
                    // The first valid user in this order supplies the name, and the break keeps it
                    // to one name for an event.
                    for (const QVariant* v : {&c->newUser, &c->updatedUser, &c->leftUser, &c->inviteeUser})
                        if (v->isValid() && (e.type() == CustomSFXEvent::USER_ONLINE_ADDED ||
                                             e.type() == CustomSFXEvent::USER_UPDATED ||
                                             e.type() == CustomSFXEvent::USER_LEFT ||
                                             e.type() == CustomSFXEvent::OPP_CHALLENGE_ACCEPTED)) {
                            detail += QLatin1Char(':') + userName(*v);
                            break;
                        }
                }
                // Stored before the event is counted, so a wait for this event ends with
                // lastInvitation already filled in.
                if (auto* c = dynamic_cast<CustomSFXEvent*>(&e); c && e.type() == CustomSFXEvent::CHALLENGE_RECIEVED)
                    lastInvitation = c->invite.value<kf::NetInvitation>();
                // Both lists grow together, so the same index refers to the same event in each.
                uiEvents << e.type();
                uiDetails << detail;
                bubbles();
            });
}

void GameOnServer::stopGame() {
    PopUpManager::reset();
    delete stage;
    stage = nullptr;
    root = nullptr;
    QCoreApplication::sendPostedEvents();
    // Objects passed to deleteLater() are not destroyed by the plain call above when no event loop
    // is running; naming the event type does it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Purged last, so that whatever was added to the juggler during the teardown does not run in
    // the next game.
    kf::Juggler::main().purge();
    ServiceHooks::reset();
    ConnectionManager::resumeSocialLogin = {};
    GATracker::reset();
}

QList<ShownBubble> GameOnServer::bubbles() const {
    auto* self = const_cast<GameOnServer*>(this);
    if (stage) {
        NotificationManager* n = root ? root->notificationManager() : nullptr;
        for (kf::DisplayObject* child : stage->children()) {
            auto* b = qobject_cast<BubbleNotifications*>(child);
            // Skips the progress bubble and bubbles already noted. m_seen holds QPointers, so a
            // destroyed bubble leaves a null entry and a new one at the same address still counts
            // as new. The text is kept as it read when first noticed.
            if (!b || (n && b == n->progressBubble()) || self->m_seen.contains(b))
                continue;
            self->m_seen << b;
            self->m_shown << ShownBubble{b->bubbleSubType(), b->text()};
        }
    }
    return m_shown;
}

// An empty text matches any bubble of the kind. Bubbles that have already left the stage count
// too.
bool GameOnServer::hasBubble(const QString& kind, const QString& text) const {
    for (const ShownBubble& b : bubbles())
        if (b.kind == kind && (text.isEmpty() || b.text == text))
            return true;
    return false;
}

bool GameOnServer::progressShowing() const {
    NotificationManager* n = root ? root->notificationManager() : nullptr;
    BubbleNotifications* p = n ? n->progressBubble() : nullptr;
    return p && !p->isLeaving() && !p->isGone();
}

void GameOnServer::advance(double seconds) {
    // Rounding is needed: 0.3 / 0.05 comes out just under 6 in doubles, and cutting it off would
    // run 5 frames instead of 6. Less than half a frame, such as 0.02, runs none.
    for (int i = 0, n = qRound(seconds / 0.05); i < n; ++i)
        kf::Juggler::main().advanceTime(0.05);
}

bool GameOnServer::connect(int timeoutMs) {
    // Counted beforehand, so a second login in the same game is not taken as successful because of
    // the first one's event.
    const int before = uiCount(CustomSFXEvent::LOBBY_ENTERED);
    ConnectionManager::connectToSfxServer();
    QTest::qWaitFor([&] { return !ConnectionManager::isConnectionInProgress(); }, timeoutMs);
    const bool entered = uiCount(CustomSFXEvent::LOBBY_ENTERED) > before;
    // The profile check after the lobby join refreshes the statistics of "uo": its update (one
    // "userUpdated" of the player) comes back before the tests go on.
    if (entered && client() && client()->isUdpReady())
        (void)QTest::qWaitFor(
            [&] { return client()->mySelf().variables.getObject(Constants::USER_OBJECT).contains(Constants::STATS_MATCHES_PLAYED); },
            timeoutMs);
    // The wait for the statistics does not affect the result. As it has a timeout of its own, the
    // whole call can take up to twice timeoutMs.
    return entered;
}

bool GameOnServer::waitForUiEvent(const QString& type, int n, int timeoutMs) const {
    return QTest::qWaitFor(
        [&] {
            // Repeated at each poll, so that a UI root rebuilt during the wait gets its listeners
            // too.
            const_cast<GameOnServer*>(this)->recordMap();
            return uiCount(type) >= n;
        },
        timeoutMs);
}

OtherPlayer GameOnServer::otherPlayer(bool udp) {
    OtherPlayer p;
    p.client = std::make_unique<kf::ServerClient>();
    auto* events = &p.events;
    for (const QString& type :
         {NetEvent::CONNECTION, NetEvent::LOGIN, NetEvent::UDP_INIT, NetEvent::ROOM_JOIN, NetEvent::ROOM_JOIN_ERROR,
          NetEvent::USER_ENTER_ROOM, NetEvent::USER_EXIT_ROOM, NetEvent::USER_VARIABLES_UPDATE,
          NetEvent::ROOM_VARIABLES_UPDATE, NetEvent::INVITATION, NetEvent::INVITATION_REPLY,
          NetEvent::INVITATION_REPLY_ERROR, NetEvent::ROOM_CREATION_ERROR})
        p.client->addEventListener(type, [events](kf::Event& e) {
            if (auto* n = dynamic_cast<NetEvent*>(&e))
                events->push_back(*n);
        });
    kf::ClientConfig config;
    // Needs a running server, because the ports are read from it and not from the configuration
    // file.
    config.port = server->tcpPort();
    config.udpPort = server->udpPort();
    p->setConfig(config);
    p->connectToServer();
    // Each step needs the one before it, so a step that times out ends the sequence. The caller
    // still gets the player, and can tell from its events how far it came.
    if (!p.waitFor(NetEvent::CONNECTION))
        return p;
    p->login(QStringLiteral("GameZone"));
    if (!p.waitFor(NetEvent::LOGIN))
        return p;
    if (udp) {
        p->initUdp();
        p.waitFor(NetEvent::UDP_INIT);
    }
    p->joinRoom(QStringLiteral("lobby"));
    p.waitFor(NetEvent::ROOM_JOIN);
    return p;
}

kf::ServerClient* GameOnServer::client() const {
    return Root::sfx();
}

QString GameOnServer::state() const {
    return root ? root->connectionState().current : QString();
}

QString GameOnServer::uiState() const {
    return root && root->uiManager() ? root->uiManager()->uiMachine().current : QString();
}

bool GameOnServer::challengeGame(OtherPlayer& from, const QString& room, int seconds) {
    // Both counts are taken before anything is sent, so the method also works for a second
    // challenge in the same game.
    const int received = uiCount(CustomSFXEvent::CHALLENGE_RECIEVED);
    const int joins = from.count(NetEvent::ROOM_JOIN);
    kf::proto::DataObject params;
    // The room's name travels in the invitation under "crm", where acceptAsLobbySection() looks it
    // up to join.
    params.putUtf("crm", room);
    params.putUtf("csn", "Ace");
    params.putByte("cmt", 1);
    params.putByte("ctt", 0);
    params.putByte("cmn", 1);
    from->sendInvitation(client()->mySelf().id, seconds, params);
    kf::RoomSettings s;
    s.name = room;
    s.groupId = QStringLiteral("kw");
    s.extensionId = QStringLiteral("gamezone");
    s.variables = {{QStringLiteral("rp1"), kf::proto::DataValue::fromUtf(from.name()), true}};
    from->createRoom(s);
    // The invitation can arrive before the room exists. True means that both the event and the
    // challenger's own join have come, so the game can then accept and find the room.
    return waitForUiEvent(CustomSFXEvent::CHALLENGE_RECIEVED, received + 1) && from.waitFor(NetEvent::ROOM_JOIN, joins + 1);
}

// Call it after a challenge has been recorded: startGame() does not clear lastInvitation, so an
// earlier one would be answered.
void GameOnServer::acceptAsLobbySection() {
    client()->replyToInvitation(lastInvitation.id, 0);
    client()->joinRoom(lastInvitation.params.getUtf(QStringLiteral("crm")));
}

QStringList GameOnServer::connectionReports() const {
    QStringList out;
    if (m_analytics)
        for (const auto& r : m_analytics->reports)
            if (!r.pageView && r.category == GATracker::CONNECTION_EVENTS)
                out << r.action;
    return out;
}

QStringList GameOnServer::analyticsReports() const {
    QStringList out;
    // An empty label still gets its separator, so such a report ends with a space.
    if (m_analytics)
        for (const auto& r : m_analytics->reports)
            out << (r.pageView ? QStringLiteral("page ") + r.page : QStringList{r.category, r.action, r.label}.join(u' '));
    return out;
}
