/*
 * Announces the coming fight on entry and, after exitGame(), takes the player back to the lobby.
 * exitGame() only adds listeners and sends requests; onRoomJoin() or onRoomJoinError() deals with
 * the reply later.
 */
#include "game/states/RoomState.h"

#include "engine/net/NetEvent.h"
#include "engine/net/ServerClient.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/fsm/StateMachine.h"
#include "game/states/States.h"
#include "game/ui/notifications/BubbleNotifications.h"
#include "game/ui/notifications/NotificationManager.h"

using kf::NetEvent;

RoomState::RoomState() : m_client(client()) {}

RoomState::~RoomState() {
    removeListeners();
}

void RoomState::enter() {
    raise(m_prepareForFight);
}

void RoomState::exit() {
    removeListeners();
    runExitWork();
}

// Can run with nothing registered: exit() and the destructor call it even if exitGame() was never
// used.
void RoomState::removeListeners() {
    if (!m_client)
        return;
    m_client->removeEventListener(NetEvent::ROOM_JOIN, this, &RoomState::onRoomJoin);
    m_client->removeEventListener(NetEvent::ROOM_JOIN_ERROR, this, &RoomState::onRoomJoinError);
}

void RoomState::exitGame() {
    if (!m_client)
        return;
    m_client->addEventListener(NetEvent::ROOM_JOIN, this, &RoomState::onRoomJoin);
    m_client->addEventListener(NetEvent::ROOM_JOIN_ERROR, this, &RoomState::onRoomJoinError);
    // Whichever state is current now takes the listeners away when it exits.
    StateMachine* m = machine();
    auto* current = m ? dynamic_cast<ConnectionState*>(m->getState(m->current)) : nullptr;
    // If another state is current, this object's exit() will not come, so the removal is queued
    // there. If this one is current, its own exit() does it.
    if (current && current != this)
        current->onNextExit([this] { removeListeners(); });

    // Any value other than 1 counts as player 2.
    const QString ready = GameData::I_AM_PLAYER == 1 ? Constants::ROOM_PLAYER_1_STATUS : Constants::ROOM_PLAYER_2_STATUS;
    // Cleared before the join request, because the flag belongs to the match room being left.
    m_client->setRoomVariables({{ready, kf::proto::DataValue::fromBool(false), true}});
    m_client->joinRoom(Constants::SERVER_LOBBY);
}

void RoomState::onRoomJoin(kf::Event& e) {
    const auto* n = dynamic_cast<const NetEvent*>(&e);
    if (n && n->room.name == Constants::SERVER_LOBBY)
        setConnectionState(States::LOBBY_STATE);
}

void RoomState::onRoomJoinError(kf::Event&) {
    if (NotificationManager* n = notifications())
        n->connectionBubble(BubbleNotifications::CONNECTION_ERROR, {BubbleNotifications::ROOM_JOIN_ERROR});
}
