#pragma once

#include "engine/tmx/TmxObject.h"
#include "engine/tmx/TmxProperties.h"

#include <QString>
#include <QVector>

namespace kf {

// An object layer: its objects in file order.
struct TmxObjectGroup {
    int id = 0;
    QString name;
    bool visible = true;
    double opacity = 1;
    TmxProperties properties;
    QVector<TmxObject> objects;
};

} // namespace kf
