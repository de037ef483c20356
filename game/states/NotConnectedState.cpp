#include "game/states/NotConnectedState.h"

#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/core/GATracker.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/UIStates.h"
#include "game/managers/AchievementsManager.h"
#include "game/managers/ConnectionManager.h"
#include "game/managers/DBManager.h"
#include "game/states/ServerValues.h"
#include "game/states/States.h"
#include "game/ui/UIManager.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QTimer>

#include <cmath>
#include <limits>

using kf::NetEvent;
using kf::proto::DataObject;
using kf::proto::DataType;

namespace {
// A code the error bubble does not know: it shows its general text.
const QString kUnknownCode = QStringLiteral("connectionLost");

void progress(const QString& text) {
    if (NotificationManager* n = ConnectionState::notifications())
        n->setProgressMsg(text);
}
void hideProgress() {
    if (NotificationManager* n = ConnectionState::notifications())
        n->hideProgressBubble();
}
void bubble(const QString& kind, const QStringList& codes = {}) {
    if (NotificationManager* n = ConnectionState::notifications())
        n->connectionBubble(kind, codes);
}

const NetEvent* net(kf::Event& e) {
    return dynamic_cast<const NetEvent*>(&e);
}
} // namespace

NotConnectedState::NotConnectedState() : m_client(client()) {
    if (!m_client)
        return;
    m_client->addEventListener(NetEvent::CONFIG_LOAD_SUCCESS, this, &NotConnectedState::onConfigLoaded);
    m_client->addEventListener(NetEvent::CONFIG_LOAD_FAILURE, this, &NotConnectedState::onConfigFailed);
    m_client->addEventListener(NetEvent::CONNECTION, this, &NotConnectedState::onConnection);
    m_client->addEventListener(NetEvent::CONNECTION_LOST, this, &NotConnectedState::onConnectionLost);
    m_client->addEventListener(NetEvent::EXTENSION_RESPONSE, this, &NotConnectedState::onExtensionResponse);
}

NotConnectedState::~NotConnectedState() {
    if (m_client)
        m_client->removeListenersOwnedBy(this);
}

void NotConnectedState::enter() {
    addStepListeners();
    if (!ConnectionManager::isWifiConnected()) {
        GameData::isGuestLoggedIn = false;
        GameData::fbIsLoggedIn = false;
    }
    if (gameUI() && updateConnectionBoard)
        updateConnectionBoard();
}

void NotConnectedState::exit() {
    ConnectionManager::setIsConnectionInProgress(false);
    stopUdpRetry();
    removeStepListeners();
    runExitWork();
}

void NotConnectedState::addStepListeners() {
    if (!m_client)
        return;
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
    progress(QStringLiteral("Config Loaded !! Connecting.."));
    GATracker::trackConnection(GATracker::CON_CONFIG_LOAD_SUCCESS);
}

void NotConnectedState::onConfigFailed(kf::Event&) {
    fail(BubbleNotifications::CONFIG_LOAD_ERROR, &m_connectionErrorAtGate, GATracker::CON_CONFIG_LOAD_FAILED);
}

void NotConnectedState::onConnection(kf::Event& e) {
    const NetEvent* n = net(e);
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
    if (ConnectionManager::isConnectionInProgress())
        hideProgress();
    stopUdpRetry();
    bubble(BubbleNotifications::CONNECTION_LOST);
    setConnectionState(States::NOT_CONNECTED_STATE);
    raise(m_connectionLost);
    if (Root* root = Root::root(); root && root->uiManager()) {
        StateMachine& ui = root->uiManager()->uiMachine();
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
    ++m_udpTries;
    m_udpTryStart.start();
    m_client->initUdp();
}

void NotConnectedState::stopUdpRetry() {
    if (m_udpRetry)
        m_udpRetry->stop();
}

void NotConnectedState::onUdpInit(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n || !m_client)
        return;
    if (!n->success) {
        if (m_udpTries < ConnectionManager::UDP_TRIES && m_client->isLoggedIn()) {
            log(this, "UDP try failed, trying again", m_udpTries, n->message);
            if (!m_udpRetry) {
                m_udpRetry = std::make_unique<QTimer>();
                m_udpRetry->setSingleShot(true);
                QObject::connect(m_udpRetry.get(), &QTimer::timeout, [this] { startUdpTry(); });
            }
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

void NotConnectedState::enterLobby() {
    UserProfile* profile = GameData::playerProfile.get();
    DataObject uo;
    uo.putUtf(Constants::USER_DISPLAY_NAME, profile ? profile->displayName() : UserProfile::DEFAULT_DISPLAY_NAME);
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
    m_client->setUserVariables(vars);
    m_client->joinRoom(Constants::SERVER_LOBBY);
}

void NotConnectedState::onSocketError(kf::Event&) {
    raise(m_connectionLost);
    // The socket is gone: this attempt is over whatever the client reports next.
    if (ConnectionManager::isConnectionInProgress())
        hideProgress();
    ConnectionManager::setIsConnectionInProgress(false);
}

void NotConnectedState::onRoomJoin(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n || n->room.name != Constants::SERVER_LOBBY)
        return;
    setConnectionState(States::LOBBY_STATE);
    raise(m_lobbyEntered);
    progress(QStringLiteral("Lobby room joined !!"));
    hideProgress();
    bubble(BubbleNotifications::CONNECTION_ON);
    DBManager::checkProfileOnServer();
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

namespace {

bool wholeAtLeastZero(const DataObject& o, const QString& key, qint64* out = nullptr) {
    const DataType t = o.typeOf(key);
    qint64 v = 0;
    if (t == DataType::Byte || t == DataType::Int || t == DataType::Long) {
        v = o.getLong(key);
    } else if (t == DataType::Double) {
        const double d = o.getDouble(key);
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9e15)
            return false;
        v = qint64(d);
    } else {
        return false;
    }
    if (out)
        *out = v;
    return v >= 0 && v <= qint64(std::numeric_limits<quint32>::max());
}

bool commaList(const DataObject& o, const QString& key) {
    if (o.typeOf(key) != DataType::Utf)
        return false;
    for (const QString& piece : o.getUtf(key).split(u',')) {
        if (piece.isEmpty() || piece.size() > 9)
            return false;
        for (QChar c : piece)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

bool isProfileRecord(const DataObject& r) {
    for (const char* key : {"update_num", "bank_money", "total_coins", "total_ai"})
        if (!wholeAtLeastZero(r, QLatin1String(key)))
            return false;
    for (const char* key : {"social_id", "display_name"})
        if (r.typeOf(QLatin1String(key)) != DataType::Utf)
            return false;
    for (const char* key : {"singleplayerlevels", "tanksBought", "upgradesBought"})
        if (!commaList(r, QLatin1String(key)))
            return false;
    return true;
}

bool isMatchRecord(const DataObject& r, const UserProfile& profile) {
    qint64 type = -1;
    if (!wholeAtLeastZero(r, QStringLiteral("match_type"), &type) || profile.getMatchDataIndex(type) < 0)
        return false;
    for (const char* key : {"match_played", "matches_won", "matches_lost", "total_kills", "total_deaths"})
        if (!wholeAtLeastZero(r, QLatin1String(key)))
            return false;
    return true;
}

// An array of records that may be absent (none) but not of another type.
bool records(const DataObject& answer, const QString& key, QVector<DataObject>* out) {
    if (!answer.contains(key))
        return true;
    bool ok = false;
    *out = answer.getObjectArray(key, &ok);
    return ok;
}

} // namespace

bool NotConnectedState::applyProfileAnswer(const DataObject& answer) {
    UserProfile* profile = GameData::playerProfile.get();
    if (!profile)
        return false;
    QVector<DataObject> profiles, matches, achievements;
    bool wellFormed = answer.typeOf(QStringLiteral("profile")) == DataType::ObjectArray &&
                      records(answer, QStringLiteral("profile"), &profiles) &&
                      records(answer, QStringLiteral("matchdata"), &matches) &&
                      records(answer, QStringLiteral("achData"), &achievements);
    for (const DataObject& r : profiles)
        wellFormed = wellFormed && isProfileRecord(r);
    for (const DataObject& r : matches)
        wellFormed = wellFormed && isMatchRecord(r, *profile);
    if (!achievements.isEmpty())
        for (int n = 2; n <= 6; ++n)
            wellFormed = wellFormed && wholeAtLeastZero(achievements.first(), QStringLiteral("achievement_id_%1").arg(n));
    if (!wellFormed) {
        log("NotConnectedState", "malformed profile answer: nothing changed");
        return false;
    }
    qint64 serverUpdate = -1;
    if (!profiles.isEmpty())
        wholeAtLeastZero(profiles.last(), QStringLiteral("update_num"), &serverUpdate);
    if (profiles.isEmpty() || double(serverUpdate) < profile->updateNum()) {
        log("NotConnectedState", "the device's profile is newer than the server's: saving it", profile->updateNum(),
            serverUpdate);
        DBManager::saveProfileToServer();
        return false;
    }
    for (const DataObject& r : profiles)
        profile->setUserProfile(ServerValues::toVariantMap(r));
    for (const DataObject& r : matches)
        profile->setMatchDataFromServer(ServerValues::toVariantMap(r));
    if (!achievements.isEmpty())
        AchievementsManager::readDataFromServer(ServerValues::toVariantMap(achievements.first()));
    Utils::setUserStatsOnServer();
    return true;
}
