// The connection tests' fixture (the game started as a player starts it, the real server on
// run-time ports), shared with the tests of this folder.
#include "tests/game/connection/GameOnServer.cpp"
