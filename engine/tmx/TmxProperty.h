#pragma once

#include <QString>
#include <QVariant>

namespace kf {

// One custom property of a map, layer, tileset or object. `value` holds a QString for "string",
// "color" (as written, e.g. "#ff2437aa") and "file" (as written, relative to the file), an int for
// "int" and "object", a double for "float" and a bool for "bool".
struct TmxProperty {
    QString name;
    QString type = QStringLiteral("string");
    QVariant value;
};

} // namespace kf
