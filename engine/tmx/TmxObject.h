#pragma once

#include "engine/tmx/TmxProperties.h"

#include <QRectF>
#include <QString>

namespace kf {

// One object of an object group. (x, y) is the top-left corner of its rectangle, also for tile
// objects, whose file position is their bottom-left corner.
struct TmxObject {
    int id = 0;
    QString name;
    QString type; // the "type" attribute, or "class" as newer editors write it
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0; // degrees, clockwise, as in the file
    quint32 gid = 0;     // tile objects only, flip bits masked off
    bool visible = true;
    TmxProperties properties;

    QRectF rect() const { return QRectF(x, y, width, height); }
};

} // namespace kf
