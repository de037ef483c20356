#pragma once

#include "protocol/DataValue.h"

#include <QVector>

namespace kf::proto {

// An ordered list of typed values, each of its own type (the generic array). Getters take an
// index; an index out of range or a value of another type gives the fallback and *ok false.
class DataArray {
public:
    DataArray() = default;

    int size() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    DataType typeAt(int index) const;
    DataValue at(int index) const;
    void add(const DataValue& value) { m_values.append(value); }
    void addBool(bool v) { add(DataValue::fromBool(v)); }
    void addByte(quint8 v) { add(DataValue::fromByte(v)); }
    void addInt(qint32 v) { add(DataValue::fromInt(v)); }
    void addLong(qint64 v) { add(DataValue::fromLong(v)); }
    void addDouble(double v) { add(DataValue::fromDouble(v)); }
    void addUtf(const QString& v) { add(DataValue::fromUtf(v)); }
    void addObject(const DataObject& v);

    bool getBool(int index, bool fallback = false, bool* ok = nullptr) const;
    quint8 getByte(int index, quint8 fallback = 0, bool* ok = nullptr) const;
    qint32 getInt(int index, qint32 fallback = 0, bool* ok = nullptr) const;
    qint64 getLong(int index, qint64 fallback = 0, bool* ok = nullptr) const;
    double getDouble(int index, double fallback = 0, bool* ok = nullptr) const;
    QString getUtf(int index, const QString& fallback = {}, bool* ok = nullptr) const;
    DataObject getObject(int index, bool* ok = nullptr) const;

    const QVector<DataValue>& values() const { return m_values; }
    bool operator==(const DataArray& other) const { return m_values == other.m_values; }

private:
    QVector<DataValue> m_values;
};

} // namespace kf::proto
