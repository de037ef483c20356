#pragma once

#include "protocol/DataObject.h"

#include <QString>

namespace kf {

// A user as the client knows it: the server's id and name, and its user variables.
struct NetUser {
    int id = 0;
    QString name;
    proto::DataObject variables;
    bool isItMe = false;

    bool isValid() const { return id > 0; }
    proto::DataValue variable(const QString& name) const { return variables.value(name); }
    static NetUser fromObject(const proto::DataObject& o);
};

} // namespace kf
