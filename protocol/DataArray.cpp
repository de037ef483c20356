/*
 * Gives typed access to the elements by index. The getters go through at(), which answers a bad
 * index with a default value, and leave conversion, the fallback and the ok flag to DataValue.
 */
#include "protocol/DataArray.h"

#include "protocol/DataObject.h"

namespace kf::proto {

// A negative or too large index gives Null, the same answer as for a stored null, so the type
// alone cannot show that an element is missing.
DataType DataArray::typeAt(int index) const {
    return index >= 0 && index < m_values.size() ? m_values[index].type() : DataType::Null;
}
DataValue DataArray::at(int index) const {
    return index >= 0 && index < m_values.size() ? m_values[index] : DataValue{};
}
void DataArray::addObject(const DataObject& v) { add(DataValue::fromObject(v)); }

bool DataArray::getBool(int index, bool fallback, bool* ok) const { return at(index).toBool(fallback, ok); }
quint8 DataArray::getByte(int index, quint8 fallback, bool* ok) const { return at(index).toByte(fallback, ok); }
qint32 DataArray::getInt(int index, qint32 fallback, bool* ok) const { return at(index).toInt(fallback, ok); }
qint64 DataArray::getLong(int index, qint64 fallback, bool* ok) const { return at(index).toLong(fallback, ok); }
double DataArray::getDouble(int index, double fallback, bool* ok) const {
    return at(index).toDouble(fallback, ok);
}
QString DataArray::getUtf(int index, const QString& fallback, bool* ok) const {
    return at(index).toUtf(fallback, ok);
}
DataObject DataArray::getObject(int index, bool* ok) const { return at(index).toObject(ok); }

} // namespace kf::proto
