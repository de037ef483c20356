#pragma once

#include "protocol/DataObject.h"

#include <QString>

namespace kf {

// A room variable: a name, a typed value, and whether it stays when the user who set it leaves.
struct NetRoomVariable {
    QString name;
    proto::DataValue value;
    bool persistent = false;

    proto::DataObject toObject() const {
        proto::DataObject o;
        o.putUtf("n", name);
        o.put("v", value);
        o.putBool("pst", persistent);
        return o;
    }
    static NetRoomVariable fromObject(const proto::DataObject& o) {
        return {o.getUtf("n"), o.value("v"), o.getBool("pst")};
    }
};

} // namespace kf
