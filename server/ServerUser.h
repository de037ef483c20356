#pragma once

#include "protocol/DataObject.h"

#include <QString>

// A logged-in user as the zone sees it. A user stands in at most one room at a time.
struct ServerUser {
    int id = 0;
    QString name;
    kf::proto::DataObject variables;
    int roomId = 0; // 0: in no room

    // {"id": int, "un": utf, "vars": object}
    kf::proto::DataObject toObject() const;
};
