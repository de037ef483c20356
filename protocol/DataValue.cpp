/*
 * Builds, reads, compares and prints a value made of a type tag and a variant. Each factory sets
 * the tag and the matching variant alternative together, and the rest of the code checks the tag
 * before it calls std::get, which would throw on a mismatch. Getters report through pass and fail.
 * Comparison and printing recurse through nested objects and arrays, so a new type needs a
 * factory, a getter and a case in both switches.
 */
#include "protocol/DataValue.h"

#include "protocol/DataArray.h"
#include "protocol/DataObject.h"

#include <cmath>

namespace kf::proto {

namespace {
// Ends a getter whose type check failed. A null ok is allowed, for callers that don't care why
// they got the fallback.
template <class T>
T fail(T fallback, bool* ok) {
    if (ok)
        *ok = false;
    return fallback;
}
// Ends a getter that succeeded. It takes the value by copy, so the result doesn't refer to the
// stored data.
template <class T>
T pass(T value, bool* ok) {
    if (ok)
        *ok = true;
    return value;
}
} // namespace

DataValue DataValue::fromBool(bool v) {
    DataValue d;
    d.m_type = DataType::Bool;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromByte(quint8 v) {
    DataValue d;
    d.m_type = DataType::Byte;
    // Bytes, ints and longs are all stored as qint64, so the integer getters and the comparison
    // need one std::get for the three. The tag alone remembers the original width.
    d.m_value = qint64(v);
    return d;
}
DataValue DataValue::fromInt(qint32 v) {
    DataValue d;
    d.m_type = DataType::Int;
    d.m_value = qint64(v);
    return d;
}
DataValue DataValue::fromLong(qint64 v) {
    DataValue d;
    d.m_type = DataType::Long;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromDouble(double v) {
    DataValue d;
    d.m_type = DataType::Double;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromUtf(const QString& v) {
    DataValue d;
    d.m_type = DataType::Utf;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromIntArray(const QVector<qint32>& v) {
    DataValue d;
    d.m_type = DataType::IntArray;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromUtfArray(const QStringList& v) {
    DataValue d;
    d.m_type = DataType::UtfArray;
    d.m_value = v;
    return d;
}
DataValue DataValue::fromObject(const DataObject& v) {
    DataValue d;
    d.m_type = DataType::Object;
    // Copies the object onto the heap once; copies of this DataValue then share it. The caller may
    // go on changing its own object without affecting the stored one, and the const pointee keeps
    // holders from changing it for each other.
    d.m_value = std::shared_ptr<const DataObject>(std::make_shared<DataObject>(v));
    return d;
}
DataValue DataValue::fromObjectArray(const QVector<DataObject>& v) {
    DataValue d;
    d.m_type = DataType::ObjectArray;
    d.m_value = std::shared_ptr<const QVector<DataObject>>(std::make_shared<QVector<DataObject>>(v));
    return d;
}
DataValue DataValue::fromArray(const DataArray& v) {
    DataValue d;
    d.m_type = DataType::Array;
    d.m_value = std::shared_ptr<const DataArray>(std::make_shared<DataArray>(v));
    return d;
}

bool DataValue::toBool(bool fallback, bool* ok) const {
    return m_type == DataType::Bool ? pass(std::get<bool>(m_value), ok) : fail(fallback, ok);
}
quint8 DataValue::toByte(quint8 fallback, bool* ok) const {
    // The cast loses nothing, since a value tagged Byte came from a quint8.
    return m_type == DataType::Byte ? pass(quint8(std::get<qint64>(m_value)), ok) : fail(fallback, ok);
}
// Widens but never narrows: a byte 200 reads as 200, while a long fails even when its number would
// fit, so success depends on the type and not on the number.
qint32 DataValue::toInt(qint32 fallback, bool* ok) const {
    if (m_type == DataType::Byte || m_type == DataType::Int)
        return pass(qint32(std::get<qint64>(m_value)), ok);
    return fail(fallback, ok);
}
qint64 DataValue::toLong(qint64 fallback, bool* ok) const {
    if (m_type == DataType::Byte || m_type == DataType::Int || m_type == DataType::Long)
        return pass(std::get<qint64>(m_value), ok);
    return fail(fallback, ok);
}
// Integers are not converted: an int 3 read as a double gives the fallback.
double DataValue::toDouble(double fallback, bool* ok) const {
    return m_type == DataType::Double ? pass(std::get<double>(m_value), ok) : fail(fallback, ok);
}
QString DataValue::toUtf(const QString& fallback, bool* ok) const {
    return m_type == DataType::Utf ? pass(std::get<QString>(m_value), ok) : fail(fallback, ok);
}
QVector<qint32> DataValue::toIntArray(bool* ok) const {
    return m_type == DataType::IntArray ? pass(std::get<QVector<qint32>>(m_value), ok)
                                        : fail(QVector<qint32>{}, ok);
}
QStringList DataValue::toUtfArray(bool* ok) const {
    return m_type == DataType::UtfArray ? pass(std::get<QStringList>(m_value), ok) : fail(QStringList{}, ok);
}
DataObject DataValue::toObject(bool* ok) const {
    if (m_type != DataType::Object)
        return fail(DataObject{}, ok);
    // Hands out a copy, so the caller can change the result without touching the shared object.
    return pass(*std::get<std::shared_ptr<const DataObject>>(m_value), ok);
}
QVector<DataObject> DataValue::toObjectArray(bool* ok) const {
    if (m_type != DataType::ObjectArray)
        return fail(QVector<DataObject>{}, ok);
    return pass(*std::get<std::shared_ptr<const QVector<DataObject>>>(m_value), ok);
}
DataArray DataValue::toArray(bool* ok) const {
    if (m_type != DataType::Array)
        return fail(DataArray{}, ok);
    return pass(*std::get<std::shared_ptr<const DataArray>>(m_value), ok);
}

bool DataValue::operator==(const DataValue& other) const {
    // Types must match first, so a byte 5 and an int 5 are unequal although both store the same
    // qint64. It also means that both sides hold the same alternative in the cases below.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case DataType::Null: return true;
    case DataType::Bool: return std::get<bool>(m_value) == std::get<bool>(other.m_value);
    case DataType::Byte:
    case DataType::Int:
    case DataType::Long: return std::get<qint64>(m_value) == std::get<qint64>(other.m_value);
    case DataType::Double: {
        const double a = std::get<double>(m_value), b = std::get<double>(other.m_value);
        // NaN never equals itself under ==, so without the second test a value holding NaN would
        // differ from its own copy.
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    case DataType::Utf: return std::get<QString>(m_value) == std::get<QString>(other.m_value);
    case DataType::IntArray:
        return std::get<QVector<qint32>>(m_value) == std::get<QVector<qint32>>(other.m_value);
    case DataType::UtfArray: return std::get<QStringList>(m_value) == std::get<QStringList>(other.m_value);
    // Compares contents through the getters. Comparing the stored shared pointers would call two
    // separately built but identical objects different.
    case DataType::Object: return toObject() == other.toObject();
    case DataType::ObjectArray: return toObjectArray() == other.toObjectArray();
    case DataType::Array: return toArray() == other.toArray();
    }
    return false;
}

QString DataValue::debugString() const {
    switch (m_type) {
    case DataType::Null: return QStringLiteral("null");
    case DataType::Bool: return std::get<bool>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    // The integer types print differently so that a type mismatch shows: 5 is (byte)5 as a byte, 5
    // as an int and 5L as a long.
    case DataType::Byte: return QStringLiteral("(byte)%1").arg(std::get<qint64>(m_value));
    case DataType::Int: return QString::number(std::get<qint64>(m_value));
    case DataType::Long: return QStringLiteral("%1L").arg(std::get<qint64>(m_value));
    // Seventeen significant digits tell any two different finite doubles apart, at the price of
    // long forms: 0.1 prints as 0.10000000000000001.
    case DataType::Double: return QString::number(std::get<double>(m_value), 'g', 17);
    case DataType::Utf: return QLatin1Char('"') + std::get<QString>(m_value) + QLatin1Char('"');
    case DataType::IntArray: {
        QStringList parts;
        for (qint32 v : std::get<QVector<qint32>>(m_value))
            parts << QString::number(v);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case DataType::UtfArray: return QStringLiteral("[\"%1\"]").arg(std::get<QStringList>(m_value).join("\",\""));
    case DataType::Object: return toObject().debugString();
    case DataType::ObjectArray: {
        QStringList parts;
        for (const DataObject& o : toObjectArray())
            parts << o.debugString();
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Round brackets set the generic array apart from the typed arrays, which use square ones: an
    // int 1 and a true give (1,true).
    case DataType::Array: {
        QStringList parts;
        // Keep this named copy: values() returns a reference into the array, and looping over
        // toArray().values() directly could leave it pointing into a destroyed temporary.
        const DataArray array = toArray();
        for (const DataValue& v : array.values())
            parts << v.debugString();
        return QStringLiteral("(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    }
    return {};
}

} // namespace kf::proto
