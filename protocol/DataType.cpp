/*
 * Turns a data type into a fixed readable name, with a fallback for numbers outside the enum.
 */
#include "protocol/DataType.h"

namespace kf::proto {

QString dataTypeName(DataType type) {
    switch (type) {
    case DataType::Null: return QStringLiteral("null");
    case DataType::Bool: return QStringLiteral("bool");
    case DataType::Byte: return QStringLiteral("byte");
    case DataType::Int: return QStringLiteral("int");
    case DataType::Long: return QStringLiteral("long");
    case DataType::Double: return QStringLiteral("double");
    case DataType::Utf: return QStringLiteral("utf");
    case DataType::IntArray: return QStringLiteral("intArray");
    case DataType::UtfArray: return QStringLiteral("utfArray");
    case DataType::Object: return QStringLiteral("object");
    case DataType::ObjectArray: return QStringLiteral("objectArray");
    case DataType::Array: return QStringLiteral("array");
    }
    // Reached only by a number that is no enumerator, such as DataType(12). With no default label
    // above, a compiler can warn when a new type lacks a name.
    return QStringLiteral("unknown");
}

} // namespace kf::proto
