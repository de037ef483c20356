// The started game of the connection tests, shared with these.
#include "tests/game/connection/GameOnServer.cpp"
