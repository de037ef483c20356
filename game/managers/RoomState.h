#pragma once

#include "game/managers/ConnectionStateStub.h"

// A state of the connection machine; see ConnectionStateStub.
class RoomState : public ConnectionStateStub {};
