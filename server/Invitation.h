#pragma once

#include "protocol/DataObject.h"

// A pending invitation from one user to another.
struct Invitation {
    int id = 0;
    int inviterId = 0;
    int inviteeId = 0;
    qint64 expiresAtMs = 0;
    kf::proto::DataObject params;
};
