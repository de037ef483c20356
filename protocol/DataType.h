#pragma once

#include <QString>

namespace kf::proto {

// The wire types of a data value. The numbers are part of the wire format: never renumber.
enum class DataType : quint8 {
    Null = 0,
    Bool = 1,
    Byte = 2,
    Int = 3,
    Long = 4,
    Double = 5,
    Utf = 6,
    IntArray = 7,
    UtfArray = 8,
    Object = 9,
    ObjectArray = 10,
    Array = 11,
};

constexpr quint8 kLastDataType = 11;

QString dataTypeName(DataType type);

} // namespace kf::proto
