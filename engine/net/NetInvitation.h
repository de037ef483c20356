#pragma once

#include "engine/net/NetUser.h"

namespace kf {

// An invitation received from another user: its id (for the reply), the inviter, the answer time
// in seconds and the inviter's parameters.
struct NetInvitation {
    int id = 0;
    NetUser inviter;
    int secondsForAnswer = 0;
    proto::DataObject params;
};

} // namespace kf
