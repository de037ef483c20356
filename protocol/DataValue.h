#pragma once

#include "protocol/DataType.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <variant>

namespace kf::proto {

class DataObject;
class DataArray;

// One typed value of a data object or array. Copies are cheap: nested objects and arrays are
// shared and never changed in place (putting a value stores a copy).
class DataValue {
public:
    DataValue() = default;

    static DataValue fromBool(bool v);
    static DataValue fromByte(quint8 v);
    static DataValue fromInt(qint32 v);
    static DataValue fromLong(qint64 v);
    static DataValue fromDouble(double v);
    static DataValue fromUtf(const QString& v);
    static DataValue fromIntArray(const QVector<qint32>& v);
    static DataValue fromUtfArray(const QStringList& v);
    static DataValue fromObject(const DataObject& v);
    static DataValue fromObjectArray(const QVector<DataObject>& v);
    static DataValue fromArray(const DataArray& v);

    DataType type() const { return m_type; }
    bool isNull() const { return m_type == DataType::Null; }

    // Each getter returns the fallback and sets *ok false when the value has another type.
    // Integer getters accept narrower integer types (a byte reads as an int or a long).
    bool toBool(bool fallback = false, bool* ok = nullptr) const;
    quint8 toByte(quint8 fallback = 0, bool* ok = nullptr) const;
    qint32 toInt(qint32 fallback = 0, bool* ok = nullptr) const;
    qint64 toLong(qint64 fallback = 0, bool* ok = nullptr) const;
    double toDouble(double fallback = 0, bool* ok = nullptr) const;
    QString toUtf(const QString& fallback = {}, bool* ok = nullptr) const;
    QVector<qint32> toIntArray(bool* ok = nullptr) const;
    QStringList toUtfArray(bool* ok = nullptr) const;
    DataObject toObject(bool* ok = nullptr) const;
    QVector<DataObject> toObjectArray(bool* ok = nullptr) const;
    DataArray toArray(bool* ok = nullptr) const;

    bool operator==(const DataValue& other) const;
    bool operator!=(const DataValue& other) const { return !(*this == other); }

    // A short readable form for trace lines and test failures.
    QString debugString() const;

private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QVector<qint32>, QStringList,
                                 std::shared_ptr<const DataObject>, std::shared_ptr<const QVector<DataObject>>,
                                 std::shared_ptr<const DataArray>>;
    DataType m_type = DataType::Null;
    Storage m_value;
};

} // namespace kf::proto
