#pragma once

#include "game/events/CustomSFXEvent.h"
#include "game/states/ConnectionState.h"

#include <QPointer>

namespace kf {
class Event;
class ServerClient;
} // namespace kf

// The connection state "roomState": both players are paired in the match room. Entering raises
// "prepareForFight" on the menu UI root.
//
// exitGame, after a match: listens for room joins and room join errors, clears the player's own
// ready flag ("rp1s" for player 1, else "rp2s") and joins the lobby room; once the lobby room is
// joined the machine enters "lobbyState" (another room changes nothing), and a join error shows
// the "roomJoinError" bubble. The two listeners are removed when the state that was current at
// the call exits, whichever it was (this state, or "notConnectedState" after a lost connection).
class RoomState : public ConnectionState {
public:
    RoomState();
    ~RoomState() override;

    void enter() override;
    void exit() override;

    void exitGame();

private:
    void onRoomJoin(kf::Event& e);
    void onRoomJoinError(kf::Event& e);
    void removeListeners();

    QPointer<kf::ServerClient> m_client;
    CustomSFXEvent m_prepareForFight{CustomSFXEvent::PREPARE_FOR_FIGHT};
};
