/*
 * Implements the keyed object's lookups, nested puts and debug text by leaning on DataValue. A
 * typed getter finds its value through ref and lets that value's own conversion check the type, so
 * a missing key and a wrong type end on the same failure path. The nested puts wrap their argument
 * in a DataValue and store it through put.
 */
#include "protocol/DataObject.h"

#include "protocol/DataArray.h"

namespace kf::proto {

namespace {
// Stands in for a missing key. Its type is Null, which each typed conversion refuses, so the
// caller gets the fallback without a separate check.
const DataValue kMissing;
}

// A missing key and a stored Null both give Null here; contains tells them apart.
DataType DataObject::typeOf(const QString& key) const {
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? DataType::Null : it->type();
}

void DataObject::putObject(const QString& key, const DataObject& v) { put(key, DataValue::fromObject(v)); }
void DataObject::putObjectArray(const QString& key, const QVector<DataObject>& v) {
    put(key, DataValue::fromObjectArray(v));
}
void DataObject::putArray(const QString& key, const DataArray& v) { put(key, DataValue::fromArray(v)); }

// Returns a reference to avoid copying the value. It points into the map or at kMissing, so use it
// before the map changes.
const DataValue& DataObject::ref(const QString& key) const {
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? kMissing : *it;
}

bool DataObject::getBool(const QString& key, bool fallback, bool* ok) const {
    return ref(key).toBool(fallback, ok);
}
quint8 DataObject::getByte(const QString& key, quint8 fallback, bool* ok) const {
    return ref(key).toByte(fallback, ok);
}
qint32 DataObject::getInt(const QString& key, qint32 fallback, bool* ok) const {
    return ref(key).toInt(fallback, ok);
}
qint64 DataObject::getLong(const QString& key, qint64 fallback, bool* ok) const {
    return ref(key).toLong(fallback, ok);
}
double DataObject::getDouble(const QString& key, double fallback, bool* ok) const {
    return ref(key).toDouble(fallback, ok);
}
QString DataObject::getUtf(const QString& key, const QString& fallback, bool* ok) const {
    return ref(key).toUtf(fallback, ok);
}
QVector<qint32> DataObject::getIntArray(const QString& key, bool* ok) const { return ref(key).toIntArray(ok); }
QStringList DataObject::getUtfArray(const QString& key, bool* ok) const { return ref(key).toUtfArray(ok); }
DataObject DataObject::getObject(const QString& key, bool* ok) const { return ref(key).toObject(ok); }
QVector<DataObject> DataObject::getObjectArray(const QString& key, bool* ok) const {
    return ref(key).toObjectArray(ok);
}
DataArray DataObject::getArray(const QString& key, bool* ok) const { return ref(key).toArray(ok); }

// An int a of 1 and a long b of 2 give {a:1,b:2L}.
QString DataObject::debugString() const {
    QStringList parts;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        parts << it.key() + QLatin1Char(':') + it->debugString();
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace kf::proto
