#pragma once

#include "engine/net/NetRoomVariable.h"

#include <QMap>
#include <QString>
#include <QVector>

namespace kf {

// A joined room: its identity, its users' ids in joining order and its variables.
struct NetRoom {
    int id = 0;
    QString name;
    QString groupId;
    bool isGame = false;
    int maxUsers = 0;
    QVector<int> userIds;
    QMap<QString, NetRoomVariable> variables;

    bool isValid() const { return id > 0; }
    bool containsVariable(const QString& n) const { return variables.contains(n); }
    NetRoomVariable variable(const QString& n) const { return variables.value(n); }
};

} // namespace kf
