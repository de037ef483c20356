/*
 * Holds named, typed values in a sorted map and offers a put and a get for each type. The typed
 * puts wrap their argument in a DataValue and go through put; the typed getters look the key up
 * and leave the type check to the value. Objects and arrays can nest, since a DataValue can hold
 * either.
 */
#pragma once

#include "protocol/DataValue.h"

#include <QMap>
#include <QString>

namespace kf::proto {

// A key-to-value object with typed values: the unit of everything that travels between the game
// and the server. A getter on a missing key or a value of another type returns the fallback and
// sets *ok to false; on success *ok is set to true.
class DataObject {
public:
    DataObject() = default;

    bool contains(const QString& key) const { return m_values.contains(key); }
    DataType typeOf(const QString& key) const;
    // Gives a copy of the value, or a Null one when the key is missing, and does no type check.
    DataValue value(const QString& key) const { return m_values.value(key); }
    QStringList keys() const { return m_values.keys(); }
    int size() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    void remove(const QString& key) { m_values.remove(key); }
    void clear() { m_values.clear(); }

    // Replaces what the key held before, even a value of another type: putInt followed by putUtf
    // on one key leaves only the string.
    void put(const QString& key, const DataValue& value) { m_values.insert(key, value); }
    void putBool(const QString& key, bool v) { put(key, DataValue::fromBool(v)); }
    void putByte(const QString& key, quint8 v) { put(key, DataValue::fromByte(v)); }
    void putInt(const QString& key, qint32 v) { put(key, DataValue::fromInt(v)); }
    void putLong(const QString& key, qint64 v) { put(key, DataValue::fromLong(v)); }
    void putDouble(const QString& key, double v) { put(key, DataValue::fromDouble(v)); }
    void putUtf(const QString& key, const QString& v) { put(key, DataValue::fromUtf(v)); }
    void putIntArray(const QString& key, const QVector<qint32>& v) { put(key, DataValue::fromIntArray(v)); }
    void putUtfArray(const QString& key, const QStringList& v) { put(key, DataValue::fromUtfArray(v)); }
    void putObject(const QString& key, const DataObject& v);
    void putObjectArray(const QString& key, const QVector<DataObject>& v);
    void putArray(const QString& key, const DataArray& v);

    bool getBool(const QString& key, bool fallback = false, bool* ok = nullptr) const;
    quint8 getByte(const QString& key, quint8 fallback = 0, bool* ok = nullptr) const;
    qint32 getInt(const QString& key, qint32 fallback = 0, bool* ok = nullptr) const;
    qint64 getLong(const QString& key, qint64 fallback = 0, bool* ok = nullptr) const;
    double getDouble(const QString& key, double fallback = 0, bool* ok = nullptr) const;
    QString getUtf(const QString& key, const QString& fallback = {}, bool* ok = nullptr) const;
    // The container getters from here on take no fallback and return an empty result on failure.
    // Only ok tells a stored empty array from a missing key.
    QVector<qint32> getIntArray(const QString& key, bool* ok = nullptr) const;
    QStringList getUtfArray(const QString& key, bool* ok = nullptr) const;
    DataObject getObject(const QString& key, bool* ok = nullptr) const;
    QVector<DataObject> getObjectArray(const QString& key, bool* ok = nullptr) const;
    DataArray getArray(const QString& key, bool* ok = nullptr) const;

    // Keys in sorted order with their values.
    const QMap<QString, DataValue>& values() const { return m_values; }

    // Equal means the same keys with equal values, whatever the order of the puts. Types count
    // too: an int 1 differs from a long 1.
    bool operator==(const DataObject& other) const { return m_values == other.m_values; }
    bool operator!=(const DataObject& other) const { return !(*this == other); }
    QString debugString() const;

private:
    // The one lookup behind the typed getters; it never inserts the key.
    const DataValue& ref(const QString& key) const;
    // Sorted by key, so keys and debugString give the same order for the same content.
    QMap<QString, DataValue> m_values;
};

} // namespace kf::proto
