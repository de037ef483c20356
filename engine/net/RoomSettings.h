#pragma once

#include "engine/net/NetRoomVariable.h"

#include <QString>
#include <QVector>

namespace kf {

// What a create-room request asks for. The creator is joined into the new room, out of the room
// it stood in.
struct RoomSettings {
    QString name;
    bool isGame = true;
    int maxUsers = 2;
    int maxVariables = 20;
    QString groupId;
    QString extensionId;
    QString extensionClass; // sent for the record; the server maps the id to its built-in handler
    QVector<NetRoomVariable> variables;
};

} // namespace kf
