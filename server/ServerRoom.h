#pragma once

#include "server/RoomVariable.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

struct ServerUser;

// The latest position state a player sent in a match room, stamped with the server clock.
struct PlayerState {
    double x = 0, y = 0, xv = 0, yv = 0, tr = 0;
    qint32 stamp = 0;
};

// A room: the lobby or a match room of a room group, with its users in joining order.
struct ServerRoom {
    int id = 0;
    QString name;
    QString group;
    bool isGame = false;
    int maxUsers = 0;
    int creatorId = 0;
    bool hasExtension = false;
    QVector<int> users;
    QMap<QString, RoomVariable> variables;
    // match rooms: the start announced once, and each player's latest state by user id
    bool startAnnounced = false;
    QHash<int, PlayerState> states;

    bool contains(int userId) const { return users.contains(userId); }
    // {"id", "n", "grp", "game", "maxu", "users": object array (the first `listLimit`), "vars"}
    kf::proto::DataObject toObject(const QHash<int, ServerUser*>& allUsers, int listLimit) const;
};
