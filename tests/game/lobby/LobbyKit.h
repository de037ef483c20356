#pragma once

// Helpers of the lobby's tests on the real server: other players standing in the lobby with the
// user variable a lobby entry writes, taps on the stage, and pictures of the screens.

#include "GameOnServer.h"

#include "protocol/DataObject.h"

#include <deque>

namespace kf {
class DisplayObject;
class Stage;
} // namespace kf

namespace lobbykit {

// A "uo" as the lobby entry writes it for a guest: the name, tank and weapon, and the statistics
// (global rank 12, 4 kills, 2 deaths).
kf::proto::DataObject userObject(const QString& name, quint32 played = 0, quint32 won = 0, quint32 lost = 0,
                                 int tank = 1, int weapon = 2);

// A tap on the middle of a display object.
void tap(kf::Stage* stage, const kf::DisplayObject* object);
// The stage as a picture under build/screens/lobby/.
bool save(kf::Stage* stage, const QString& name);

// The other players of a test, each made in its place (its recorder refers to its own event list).
class Players {
public:
    explicit Players(GameOnServer& game) : m_game(game) {}
    // Another player in the lobby with this "uo", once the game has seen it.
    OtherPlayer& join(const kf::proto::DataObject& uo);
    int size() const { return int(m_players.size()); }
    void clear() { m_players.clear(); }

private:
    struct Held {
        explicit Held(GameOnServer& g) : player(g.otherPlayer()) {}
        OtherPlayer player;
    };
    GameOnServer& m_game;
    std::deque<Held> m_players;
};

} // namespace lobbykit
