#pragma once

#include "protocol/DataObject.h"

// A room variable: its value, whether it outlives the user who set it in the room, and who set it.
struct RoomVariable {
    kf::proto::DataValue value;
    bool persistent = false;
    int ownerId = 0;

    // {"n": utf, "v": the value, "pst": bool}
    kf::proto::DataObject toObject(const QString& name) const;
};
