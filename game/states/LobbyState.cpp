/*
 * Translates the multiplayer client's lobby events into menu UI events and keeps the shared user
 * list, opponent and player slot in GameData in step with them. enter attaches the listeners and
 * exit detaches them, so the handlers work only while the state is current. A sent challenge leads
 * to addRoom, the room's join sets the slot and the waiting sub-state, and the reply ends the
 * waiting. The outgoing events are reused members, filled just before they are raised.
 */
#include "game/states/LobbyState.h"

#include "engine/net/NetEvent.h"
#include "engine/net/RoomSettings.h"
#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/states/ServerValues.h"
#include "game/states/States.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"
#include "game/utils/Log.h"

using kf::NetEvent;
using kf::NetRoomVariable;
using kf::proto::DataValue;

namespace {
const NetEvent* net(kf::Event& e) {
    return dynamic_cast<const NetEvent*>(&e);
}

// Nothing is shown while there is no notification manager.
void errorBubble(const QString& code) {
    if (NotificationManager* n = ConnectionState::notifications())
        n->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {code});
}

// Finds a user by id, not by name. Index 0 is a valid hit, so callers test for >= 0; -1 means not
// listed.
int listedIndex(int userId) {
    for (int i = 0; i < GameData::currentUserList.size(); ++i)
        if (GameData::currentUserList.at(i).value<kf::NetUser>().id == userId)
            return i;
    return -1;
}
} // namespace

// The client is looked up only here: one that does not exist yet at construction stays null for
// this object's life. The QPointer also turns null when the client is deleted, hence the checks
// before each use.
LobbyState::LobbyState() : m_client(client()), m_subState(States::LOBBY_CHALLENGE_STATE) {}

// Covers deletion while the state is still current. Unlike exit, it raises no event and runs no
// queued work.
LobbyState::~LobbyState() {
    if (m_client)
        m_client->removeListenersOwnedBy(this);
    if (Root* root = Root::root())
        root->removeEventListener(CustomSFXEvent::CHALLENGE_SENT, this, &LobbyState::onChallengeSent);
}

void LobbyState::enter() {
    m_challengeResult.clear();
    // Set directly, not through setSubState, so that entering raises no exit-waiting event.
    m_subState = States::LOBBY_CHALLENGE_STATE;
    GameData::I_AM_PLAYER = 0;
    if (m_client) {
        m_client->addEventListener(NetEvent::ROOM_JOIN, this, &LobbyState::onRoomJoin);
        m_client->addEventListener(NetEvent::ROOM_JOIN_ERROR, this, &LobbyState::onRoomJoinError);
        // A failed creation shares the join handler, so both failures show the same bubble.
        m_client->addEventListener(NetEvent::ROOM_CREATION_ERROR, this, &LobbyState::onRoomJoinError);
        m_client->addEventListener(NetEvent::USER_ENTER_ROOM, this, &LobbyState::onUserEnterRoom);
        m_client->addEventListener(NetEvent::USER_VARIABLES_UPDATE, this, &LobbyState::onUserVariablesUpdate);
        m_client->addEventListener(NetEvent::USER_EXIT_ROOM, this, &LobbyState::onUserExitRoom);
        m_client->addEventListener(NetEvent::INVITATION, this, &LobbyState::onInvitation);
        m_client->addEventListener(NetEvent::INVITATION_REPLY, this, &LobbyState::onInvitationReply);
        m_client->addEventListener(NetEvent::INVITATION_REPLY_ERROR, this, &LobbyState::onInvitationReplyError);
    }
    if (Root* root = Root::root())
        root->addEventListener(CustomSFXEvent::CHALLENGE_SENT, this, &LobbyState::onChallengeSent);
}

void LobbyState::exit() {
    // Must come before setSubState, which copies the result into the event; otherwise an old
    // "accepted" or "rejected" would be sent again.
    m_challengeResult.clear();
    setSubState(States::LOBBY_CHALLENGE_STATE);
    if (m_client)
        m_client->removeListenersOwnedBy(this);
    if (Root* root = Root::root())
        root->removeEventListener(CustomSFXEvent::CHALLENGE_SENT, this, &LobbyState::onChallengeSent);
    // Runs last, when this state's own listeners are already gone.
    runExitWork();
}

// Any name other than the waiting state takes the second branch and raises the exit-waiting event.
// Set m_challengeResult before calling this, as its value at that moment goes out with the event.
void LobbyState::setSubState(const QString& subState) {
    m_subState = subState;
    if (subState == States::LOBBY_WAITING_STATE) {
        raise(m_enterWaiting);
    } else {
        m_exitWaiting.challengeResult = m_challengeResult;
        raise(m_exitWaiting);
    }
}

void LobbyState::addRoom(const QString& roomName) {
    if (!m_client)
        return;
    auto intPair = [](qint32 a, qint32 b) { return DataValue::fromIntArray({a, b}); };
    kf::RoomSettings s;
    s.name = roomName;
    s.isGame = true;
    s.maxUsers = 2;
    // The thirteen variables below leave room for seven more.
    s.maxVariables = 20;
    s.groupId = GameData::groupName;
    s.extensionId = GameData::extensionID;
    s.extensionClass = GameData::extensionClass;
    // The creator's name goes in as player 1, by which onRoomJoin later tells the creator from the
    // joiner. Player 2's name starts empty and is written by the joiner; the health pair starts at
    // 100 each and the other pairs at 0.
    s.variables = {
        {Constants::ROOM_PLAYER_1, DataValue::fromUtf(GameData::myUserName), true},
        {Constants::ROOM_PLAYER_2, DataValue::fromUtf(QString()), true},
        {Constants::ROOM_MATCH_TYPE, DataValue::fromInt(GameData::CURRENT_MATCH_TYPE), true},
        {Constants::ROOM_MATCH_NUM, DataValue::fromInt(qint32(GameData::currentMapNumber)), true},
        {Constants::ROOM_PLAYER_COINS, intPair(0, 0), true},
        {Constants::ROOM_PLAYER_KILLS, intPair(0, 0), true},
        {Constants::ROOM_PLAYER_DEATHS, intPair(0, 0), true},
        {Constants::ROOM_PLAYER_TROPHY, intPair(0, 0), true},
        {Constants::ROOM_PLAYER_TROPHY_ROUND, DataValue::fromInt(0), true},
        {Constants::ROOM_PLAYER_TROPHY_SCORE, intPair(0, 0), true},
        {Constants::ROOM_PLAYER_HEALTH, intPair(100, 100), true},
        {Constants::ROOM_PLAYER_1_STATUS, DataValue::fromBool(false), true},
        {Constants::ROOM_PLAYER_2_STATUS, DataValue::fromBool(false), true},
    };
    m_client->createRoom(s);
}

void LobbyState::onChallengeSent(kf::Event& e) {
    const auto* c = dynamic_cast<const CustomSFXEvent*>(&e);
    // A room cannot be made without a name, so such a challenge is logged and dropped.
    if (!c || c->roomNameToJoin.isEmpty()) {
        log(this, "a challenge without a room name");
        return;
    }
    addRoom(c->roomNameToJoin);
}

void LobbyState::onRoomJoin(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n)
        return;
    // A room that is no game is the lobby or alike: the slot is cleared and the sub-state left as
    // it is.
    if (!n->room.isGame) {
        GameData::I_AM_PLAYER = 0;
        return;
    }
    setSubState(States::LOBBY_WAITING_STATE);
    const QString player1 = n->room.variable(Constants::ROOM_PLAYER_1).value.toUtf();
    // The test for an empty name matters: an empty name would equal an empty player 1 variable and
    // make this player the creator by mistake.
    if (!GameData::myUserName.isEmpty() && player1 == GameData::myUserName) {
        GameData::I_AM_PLAYER = 1;
        return;
    }
    GameData::I_AM_PLAYER = 2;
    if (m_client)
        m_client->setRoomVariables(
            {{Constants::ROOM_PLAYER_2, DataValue::fromUtf(GameData::myUserName), true}}, n->room.id);
    // Comes last because it leaves this state: the slot and the room variable are already set when
    // the room state takes over.
    setConnectionState(States::ROOM_STATE);
}

void LobbyState::onRoomJoinError(kf::Event&) {
    errorBubble(BubbleNotifications::ROOM_JOIN_ERROR);
}

void LobbyState::onUserEnterRoom(kf::Event& e) {
    const NetEvent* n = net(e);
    // The player is recognised by the event's flag or by the client's own id; without a client the
    // flag alone decides.
    if (!n || n->user.isItMe || (m_client && n->user.id == m_client->mySelf().id))
        return;
    if (listedIndex(n->user.id) >= 0)
        return;
    const QVariant user = QVariant::fromValue(ServerValues::checkedUser(n->user));
    // The list is changed before the event is raised, so handlers already find the newcomer in it.
    GameData::currentUserList.append(user);
    m_userOnlineAdded.newUser = user;
    raise(m_userOnlineAdded);
}

void LobbyState::onUserVariablesUpdate(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n)
        return;
    const QVariant user = QVariant::fromValue(ServerValues::checkedUser(n->user));
    // A user not on the list is not added here, yet the event below is still raised.
    if (const int i = listedIndex(n->user.id); i >= 0)
        GameData::currentUserList[i] = user;
    m_userUpdated.updatedUser = user;
    raise(m_userUpdated);
}

void LobbyState::onUserExitRoom(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n)
        return;
    if (const int i = listedIndex(n->user.id); i >= 0)
        GameData::currentUserList.removeAt(i);
    m_userLeft.leftUser = QVariant::fromValue(ServerValues::checkedUser(n->user));
    raise(m_userLeft);
}

void LobbyState::onInvitation(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n)
        return;
    const auto invitation = ServerValues::checkedInvitation(n->invitation);
    // An invitation that fails the check is dropped without an event.
    if (!invitation)
        return;
    m_challengeReceived.invite = QVariant::fromValue(*invitation);
    raise(m_challengeReceived);
}

void LobbyState::onInvitationReply(kf::Event& e) {
    const NetEvent* n = net(e);
    if (!n)
        return;
    if (n->replyCode == 0) {
        // The result is set before the sub-state so that the event carries "accepted". That event
        // goes out before GameData::oppUser is filled; handlers that need the opponent should wait
        // for the accepted event.
        m_challengeResult = RESULT_ACCEPTED;
        setSubState(States::LOBBY_CHALLENGE_STATE);
        const QVariant invitee = QVariant::fromValue(ServerValues::checkedUser(n->user));
        GameData::oppUser = invitee;
        m_oppChallengeAccepted.inviteeUser = invitee;
        raise(m_oppChallengeAccepted);
        return;
    }
    m_challengeResult = RESULT_REJECTED;
    // Here the opponent is cleared before the events, so their handlers find none.
    GameData::oppUser = QVariant();
    setSubState(States::LOBBY_CHALLENGE_STATE);
    // Back out of the match room the challenge made; a player whose room was never made (the
    // server refuses an acceptance then) stands in the lobby already, and a join of it would fail.
    if (m_client && m_client->lastJoinedRoom().isGame)
        m_client->joinRoom(Constants::SERVER_LOBBY);
    raise(m_oppChallengeRejected);
}

void LobbyState::onInvitationReplyError(kf::Event&) {
    errorBubble(BubbleNotifications::CHALLENGE_REPLY_ERROR);
    // The waiting ends as after a refusal, but with "error" as the result, and no join of the
    // lobby is asked for.
    m_challengeResult = RESULT_ERROR;
    GameData::oppUser = QVariant();
    setSubState(States::LOBBY_CHALLENGE_STATE);
    raise(m_oppChallengeRejected);
}
