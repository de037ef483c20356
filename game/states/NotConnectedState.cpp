/*
 * Drives one login attempt from loaded configuration to the joined lobby, as handlers for the
 * network client's events. onConnection() sends the login, onLogin() starts the UDP tries,
 * onUdpInit() repeats a failed try or calls enterLobby(), and onRoomJoin() hands over to the lobby
 * state. Failed steps go through fail(), while a lost connection and a socket error have their own
 * endings. The constructor's listeners live as long as the object; those of addStepListeners()
 * live between enter() and exit(). The try counter, its clock and the retry timer are the only
 * memory the chain keeps between events.
 */
#include "game/states/NotConnectedState.h"

#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/DBManager.h"
#include "game/states/States.h"
#include "game/ui/UIManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QTimer>

using kf::NetEvent;
using kf::proto::DataObject;

namespace {
// A code the error bubble does not know: it shows its general text.
const QString kUnknownCode = QStringLiteral("connectionLost");

// notifications() may return null, and then the text is dropped; the login steps go on without any
// display.
void progress(const QString& text) {
    if (NotificationManager* n = ConnectionState::notifications())
        n->setProgressMsg(text);
}
void hideProgress() {
    if (NotificationManager* n = ConnectionState::notifications())
        n->hideProgressBubble();
}
// Kinds that need no detail, such as the lost connection and the restored one, are called with the
// code list left empty.
void bubble(const QString& kind, const QStringList& codes = {}) {
    if (NotificationManager* n = ConnectionState::notifications())
        n->connectionBubble(kind, codes);
}

// The pointer form of dynamic_cast gives null for another event type instead of throwing, so
// callers test the result before reading fields.
const NetEvent* net(kf::Event& e) {
    return dynamic_cast<const NetEvent*>(&e);
}
} // namespace

// The client is looked up once, here. Without one no listener is ever added, and the null tests in
// the other methods turn their client work into no-ops.
NotConnectedState::NotConnectedState() : m_client(client()) {
    if (!m_client)
        return;
    // exit() leaves these five in place, so a lost connection or a profile answer is still handled
    // while the lobby or room state is current.
    m_client->addEventListener(NetEvent::CONFIG_LOAD_SUCCESS, this, &NotConnectedState::onConfigLoaded);
    m_client->addEventListener(NetEvent::CONFIG_LOAD_FAILURE, this, &NotConnectedState::onConfigFailed);
    m_client->addEventListener(NetEvent::CONNECTION, this, &NotConnectedState::onConnection);
    m_client->addEventListener(NetEvent::CONNECTION_LOST, this, &NotConnectedState::onConnectionLost);
    m_client->addEventListener(NetEvent::EXTENSION_RESPONSE, this, &NotConnectedState::onExtensionResponse);
}

NotConnectedState::~NotConnectedState() {
    // m_client is a QPointer, so it reads null if the client was destroyed first. Removing by
    // owner covers both listener sets, even when exit() never ran.
    if (m_client)
        m_client->removeListenersOwnedBy(this);
}

void NotConnectedState::enter() {
    addStepListeners();
    if (!ConnectionManager::isWifiConnected()) {
        // enterLobby() reads fbIsLoggedIn, so after an entry without network the next lobby entry
        // publishes a guest unless a new social login sets the flag again.
        GameData::isGuestLoggedIn = false;
        GameData::fbIsLoggedIn = false;
    }
    // The callback is empty until the menu map fills it, and calling an empty std::function
    // throws, hence the second test.
    if (gameUI() && updateConnectionBoard)
        updateConnectionBoard();
}

void NotConnectedState::exit() {
    ConnectionManager::setIsConnectionInProgress(false);
    // A retry still waiting would otherwise call startUdpTry() after the machine has moved on to
    // another state.
    stopUdpRetry();
    removeStepListeners();
    // RoomState::exitGame() may have queued the removal of its room listeners on this state; that
    // work is done here.
    runExitWork();
}

void NotConnectedState::addStepListeners() {
    if (!m_client)
        return;
    // Each listener added here needs its twin in removeStepListeners(), or it would outlive exit()
    // and be added again on the next entry.
    m_client->addEventListener(NetEvent::LOGIN, this, &NotConnectedState::onLogin);
    m_client->addEventListener(NetEvent::LOGIN_ERROR, this, &NotConnectedState::onLoginError);
    m_client->addEventListener(NetEvent::UDP_INIT, this, &NotConnectedState::onUdpInit);
    m_client->addEventListener(NetEvent::SOCKET_ERROR, this, &NotConnectedState::onSocketError);
    m_client->addEventListener(NetEvent::ROOM_JOIN, this, &NotConnectedState::onRoomJoin);
    m_client->addEventListener(NetEvent::ROOM_JOIN_ERROR, this, &NotConnectedState::onRoomJoinError);
}

void NotConnectedState::removeStepListeners() {
    if (!m_client)
        return;
    m_client->removeEventListener(NetEvent::LOGIN, this, &NotConnectedState::onLogin);
    m_client->removeEventListener(NetEvent::LOGIN_ERROR, this, &NotConnectedState::onLoginError);
    m_client->removeEventListener(NetEvent::UDP_INIT, this, &NotConnectedState::onUdpInit);
    m_client->removeEventListener(NetEvent::SOCKET_ERROR, this, &NotConnectedState::onSocketError);
    m_client->removeEventListener(NetEvent::ROOM_JOIN, this, &NotConnectedState::onRoomJoin);
    m_client->removeEventListener(NetEvent::ROOM_JOIN_ERROR, this, &NotConnectedState::onRoomJoinError);
}

// Common ending of a failed step. The waiting UDP retry is cancelled before the disconnect, so
// that the timer cannot start a try on a closed connection, and the state change is requested
// before the event is raised. A null event means that nothing is raised.
void NotConnectedState::fail(const QString& code, CustomSFXEvent* event, const QString& report) {
    bubble(BubbleNotifications::CONNECTION_ERROR, {code});
    hideProgress();
    stopUdpRetry();
    ConnectionManager::disconnectFromSfxServer();
    setConnectionState(States::NOT_CONNECTED_STATE);
    if (event)
        raise(*event);
    GATracker::trackConnection(report);
}

// ---- heard for the whole run ---------------------------------------------------------------

void NotConnectedState::onConfigLoaded(kf::Event&) {
    // Only reports progress: no request is sent from here, and the chain moves on when the
    // CONNECTION event arrives.
    progress(QStringLiteral("Config Loaded !! Connecting.."));
    GATracker::trackConnection(GATracker::CON_CONFIG_LOAD_SUCCESS);
}

void NotConnectedState::onConfigFailed(kf::Event&) {
    fail(BubbleNotifications::CONFIG_LOAD_ERROR, &m_connectionErrorAtGate, GATracker::CON_CONFIG_LOAD_FAILED);
}

void NotConnectedState::onConnection(kf::Event& e) {
    const NetEvent* n = net(e);
    // Success and failure arrive as the same event type, told apart by this flag. An event that is
    // not a NetEvent takes the failure path.
    if (n && n->success) {
        progress(QStringLiteral("Connected to the server !! Logging in.."));
        if (m_client)
            m_client->login(GameData::zoneName, QString(), QString());
        GATracker::trackConnection(GATracker::CON_CONNECTION_SUCCESS);
        return;
    }
    hideProgress();
    fail(kUnknownCode, &m_connectionErrorAtGate, GATracker::CON_CONNECTION_FAILED);
    ConnectionManager::setIsConnectionInProgress(false);
}

void NotConnectedState::onConnectionLost(kf::Event&) {
    // The flag is read before the state change, because exit() clears it. No disconnect follows,
    // unlike in fail(), since the connection is already gone.
    if (ConnectionManager::isConnectionInProgress())
        hideProgress();
    stopUdpRetry();
    bubble(BubbleNotifications::CONNECTION_LOST);
    setConnectionState(States::NOT_CONNECTED_STATE);
    raise(m_connectionLost);
    if (Root* root = Root::root(); root && root->uiManager()) {
        StateMachine& ui = root->uiManager()->uiMachine();
        // Only a running match is left for the lobby section; any other menu section stays open.
        if (ui.current == UIStates::GAME_STATE)
            ui.setState(UIStates::LOBBY_SECTION_STATE);
    }
    ConnectionManager::setIsConnectionInProgress(false);
    GATracker::trackConnection(GATracker::CON_CONNECTION_FAILED);
}

void NotConnectedState::onExtensionResponse(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n || n->command != Constants::EXT_DATABASE_RESPONSE)
        return;
    bool ok = false;
    // The value under PLAYER_ID is compared with a query number here: it tells which database
    // query is being answered. ok separates a value really read from the -1 fallback.
    const qint32 id = n->params.getInt(Constants::PLAYER_ID, -1, &ok);
    if (ok && id == Constants::EXT_PROFILE_QUERY)
        applyProfileAnswer(n->params);
}

// ---- the chain, heard while current --------------------------------------------------------

void NotConnectedState::onLogin(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n || !m_client)
        return;
    progress(QStringLiteral("Login Success !! Initializing UDP.."));
    GameData::myUserName = n->user.name;
    GameData::myUserID = QString::number(n->user.id);
    // startUdpTry() only counts up, so without this reset the tries of an earlier login would use
    // up the allowance of this one.
    m_udpTries = 0;
    startUdpTry();
    GATracker::trackConnection(GATracker::CON_LOGIN_SUCCESS);
}

void NotConnectedState::onLoginError(kf::Event&) {
    fail(BubbleNotifications::LOGIN_ERROR, &m_loginError, GATracker::CON_LOGIN_FAILED);
}

void NotConnectedState::startUdpTry() {
    if (!m_client)
        return;
    // Counted before the request goes out, so during onUdpInit() the counter already includes the
    // try being answered. The clock started next lets onUdpInit() space the tries evenly.
    ++m_udpTries;
    m_udpTryStart.start();
    m_client->initUdp();
}

void NotConnectedState::stopUdpRetry() {
    // The timer does not exist until a first try has failed. It is stopped but kept for the next
    // retry.
    if (m_udpRetry)
        m_udpRetry->stop();
}

void NotConnectedState::onUdpInit(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n || !m_client)
        return;
    if (!n->success) {
        // With UDP_TRIES at 3, for example, failures of tries 1 and 2 schedule another and the
        // third falls through to fail(). A session no longer logged in fails at once.
        if (m_udpTries < ConnectionManager::UDP_TRIES && m_client->isLoggedIn()) {
            log(this, "UDP try failed, trying again", m_udpTries, n->message);
            // Created and connected once, then reused: connecting on every failure would make one
            // timeout start several tries. The state owns the timer, so the captured this stays
            // valid whenever it fires.
            if (!m_udpRetry) {
                m_udpRetry = std::make_unique<QTimer>();
                m_udpRetry->setSingleShot(true);
                QObject::connect(m_udpRetry.get(), &QTimer::timeout, [this] { startUdpTry(); });
            }
            // The spacing runs from the start of the failed try, not from its failure. If
            // UDP_TRY_MS were 1000, a failure after 300 ms would wait 700 more, and one after 1200
            // ms would retry without delay because the negative rest is raised to 0.
            const qint64 waited = m_udpTryStart.isValid() ? m_udpTryStart.elapsed() : 0;
            m_udpRetry->start(int(std::max<qint64>(0, ConnectionManager::UDP_TRY_MS - waited)));
            return;
        }
        fail(BubbleNotifications::UDP_ERROR, &m_udpError, GATracker::CON_UDP_INIT_FAILED);
        return;
    }
    progress(QStringLiteral("UDP initialized !! Entering lobby.."));
    enterLobby();
    GATracker::trackConnection(GATracker::CON_UDP_INIT_SUCCESS);
}

// Uses m_client without a test of its own; onUdpInit(), its only caller, has made one.
void NotConnectedState::enterLobby() {
    UserProfile* profile = GameData::playerProfile.get();
    DataObject uo;
    uo.putUtf(Constants::USER_DISPLAY_NAME, profile ? profile->displayName() : UserProfile::DEFAULT_DISPLAY_NAME);
    // Limited before the narrowing cast, which would otherwise wrap: 300 is sent as 255, not as
    // 44, and a negative id as 0.
    uo.putByte(Constants::USER_TANK_PRIMARY_WEAPON, quint8(std::clamp(GameData::primaryWeaponID, 0, 255)));
    uo.putByte(Constants::USER_TANK_TYPE, quint8(std::min<quint32>(GameData::currentTankNum, 255)));
    if (GameData::fbIsLoggedIn) {
        uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_FB);
        uo.putUtf(Constants::USER_FB_ID, GameData::fbID);
        if (profile)
            profile->setSocialID(GameData::fbID);
    } else {
        uo.putUtf(Constants::LOGIN_PROFILE, Constants::LOGIN_PROFILE_GUEST);
    }
    uo.putUtf(Constants::USER_CURRENT_ROOM, Constants::LOBBY);
    uo.putUtf(Constants::USER_STATUS, Constants::USER_STATUS_AVAILABLE_TO_PLAY);
    DataObject vars;
    vars.putObject(Constants::USER_OBJECT, uo);
    // Sent ahead of the join request, so the user's data is on its way before the lobby is
    // entered.
    m_client->setUserVariables(vars);
    m_client->joinRoom(Constants::SERVER_LOBBY);
}

// Unlike fail(), this shows no error bubble and leaves the connection state as it is.
void NotConnectedState::onSocketError(kf::Event&) {
    raise(m_connectionLost);
    // The socket is gone: this attempt is over whatever the client reports next.
    if (ConnectionManager::isConnectionInProgress())
        hideProgress();
    ConnectionManager::setIsConnectionInProgress(false);
}

void NotConnectedState::onRoomJoin(kf::Event& e) {
    const NetEvent* n = net(e);
    // Joins of other rooms are ignored; only the lobby completes the chain.
    if (!n || n->room.name != Constants::SERVER_LOBBY)
        return;
    setConnectionState(States::LOBBY_STATE);
    raise(m_lobbyEntered);
    progress(QStringLiteral("Lobby room joined !!"));
    hideProgress();
    bubble(BubbleNotifications::CONNECTION_ON);
    // A profile answer that arrives after this state is left still reaches onExtensionResponse(),
    // whose listener is not tied to enter() and exit().
    DBManager::checkProfileOnServer();
    // resumeSocialLogin may be unset, and is skipped when the social login is already active.
    if (!GameData::fbIsLoggedIn && ConnectionManager::resumeSocialLogin)
        ConnectionManager::resumeSocialLogin();
    ConnectionManager::setIsConnectionInProgress(false);
    GATracker::trackConnection(GATracker::CON_JOIN_ROOM_SUCCESS);
}

void NotConnectedState::onRoomJoinError(kf::Event&) {
    // Reported as a lost connection too: whoever waits for the lobby hears that it will not come.
    fail(BubbleNotifications::ROOM_JOIN_ERROR, &m_connectionLost, GATracker::CON_JOIN_ROOM_FAILED);
}

// ---- the server's profile answer -----------------------------------------------------------

bool NotConnectedState::applyProfileAnswer(const DataObject& answer) {
    UserProfile* profile = GameData::playerProfile.get();
    if (!profile)
        return false;
    // checked whole, then applied by the update-number rule (a kept profile is saved to the server)
    if (profile->applyServerProfile(answer) != UserProfile::ServerProfileOutcome::Applied)
        return false;
    // Reached only for an applied answer; when the local profile was kept, no statistics are sent
    // from here.
    Utils::setUserStatsOnServer();
    return true;
}
