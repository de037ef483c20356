#pragma once

#include <QString>
#include <QtGlobal>

// The plain rectangle record that map objects carry as physics user data (walls, machines,
// pickups): the object's type and its rectangle as read from the tile map.
struct CollisionObject {
    QString objectType;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    qint32 id = -1;           // a pickup's index
    bool isCollidable = true; // false while a pickup is taken
};
