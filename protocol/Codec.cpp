#include "protocol/Codec.h"

#include "protocol/DataArray.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>

#include <limits>

namespace kf::proto {

namespace {

void writeValue(QCborStreamWriter& w, const DataValue& v);

void writeObject(QCborStreamWriter& w, const DataObject& o) {
    w.startMap(quint64(o.size()));
    for (auto it = o.values().cbegin(); it != o.values().cend(); ++it) {
        w.append(it.key());
        writeValue(w, *it);
    }
    w.endMap();
}

void writeValue(QCborStreamWriter& w, const DataValue& v) {
    w.startArray(2);
    w.append(quint64(v.type()));
    switch (v.type()) {
    case DataType::Null: w.appendNull(); break;
    case DataType::Bool: w.append(v.toBool()); break;
    case DataType::Byte:
    case DataType::Int:
    case DataType::Long: w.append(v.toLong()); break;
    case DataType::Double: w.append(v.toDouble()); break;
    case DataType::Utf: w.append(v.toUtf()); break;
    case DataType::IntArray: {
        const auto list = v.toIntArray();
        w.startArray(quint64(list.size()));
        for (qint32 i : list)
            w.append(qint64(i));
        w.endArray();
        break;
    }
    case DataType::UtfArray: {
        const auto list = v.toUtfArray();
        w.startArray(quint64(list.size()));
        for (const QString& s : list)
            w.append(s);
        w.endArray();
        break;
    }
    case DataType::Object: writeObject(w, v.toObject()); break;
    case DataType::ObjectArray: {
        const auto list = v.toObjectArray();
        w.startArray(quint64(list.size()));
        for (const DataObject& o : list)
            writeObject(w, o);
        w.endArray();
        break;
    }
    case DataType::Array: {
        const auto list = v.toArray();
        w.startArray(quint64(list.size()));
        for (const DataValue& e : list.values())
            writeValue(w, e);
        w.endArray();
        break;
    }
    }
    w.endArray();
}

// A decoder over one payload that stops at the first fault; every limit is checked before
// anything is allocated for it.
class Reader {
public:
    Reader(const QByteArray& data, const CodecLimits& limits) : r(data), lim(limits), size(data.size()) {}

    std::optional<DataObject> run(QString* error) {
        DataObject out;
        const bool good = readObject(0, out);
        if (good && (r.lastError() != QCborError::NoError || r.currentOffset() != size))
            fault(QStringLiteral("trailing data"));
        if (!good)
            fault(QStringLiteral("malformed CBOR: %1").arg(r.lastError().toString()));
        if (!err.isEmpty()) {
            if (error)
                *error = err;
            return std::nullopt;
        }
        return out;
    }

private:
    QCborStreamReader r;
    CodecLimits lim;
    qint64 size;
    QString err;
    int elements = 0;

    bool fault(const QString& why) {
        if (err.isEmpty())
            err = why;
        return false;
    }
    bool count() {
        if (++elements > lim.maxElements)
            return fault(QStringLiteral("too many values"));
        return true;
    }
    bool ok() { return err.isEmpty() && r.lastError() == QCborError::NoError; }

    // Enters a container after checking its declared length.
    bool enter(bool wantMap) {
        if (wantMap ? !r.isMap() : !r.isArray())
            return fault(wantMap ? QStringLiteral("map expected") : QStringLiteral("array expected"));
        if (r.isLengthKnown() && r.length() > quint64(lim.maxArrayLength))
            return fault(QStringLiteral("container too long"));
        return r.enterContainer();
    }
    bool leave() {
        if (!ok())
            return false;
        return r.leaveContainer() || fault(QStringLiteral("bad container end"));
    }
    // Counts elements of a container while reading; refuses indefinite containers that run long.
    bool more(int& n) {
        if (!ok() || !r.hasNext())
            return false;
        if (++n > lim.maxArrayLength)
            return fault(QStringLiteral("container too long"));
        return true;
    }

    bool readString(QString& out) {
        if (!r.isString())
            return fault(QStringLiteral("text expected"));
        out.clear();
        for (;;) {
            const qsizetype chunk = r.currentStringChunkSize();
            if (chunk < 0 || chunk > qsizetype(lim.maxStringLength) * 3)
                return fault(QStringLiteral("string too long"));
            auto part = r.readString();
            if (part.status == QCborStreamReader::EndOfString)
                return true;
            if (part.status != QCborStreamReader::Ok)
                return fault(QStringLiteral("bad string"));
            if (out.size() + part.data.size() > lim.maxStringLength)
                return fault(QStringLiteral("string too long"));
            out += part.data;
        }
    }

    bool readInteger(qint64 lo, qint64 hi, qint64& out) {
        if (r.isUnsignedInteger()) {
            const quint64 u = r.toUnsignedInteger();
            if (u > quint64(std::numeric_limits<qint64>::max()))
                return fault(QStringLiteral("integer out of range"));
            out = qint64(u);
        } else if (r.isNegativeInteger()) {
            // the magnitude; it wraps to 0 for -2^64, the one value CBOR has beyond it
            const quint64 n = quint64(r.toNegativeInteger());
            if (n == 0 || n > quint64(std::numeric_limits<qint64>::max()) + 1)
                return fault(QStringLiteral("integer out of range"));
            out = n == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                        : -qint64(n);
        } else {
            return fault(QStringLiteral("integer expected"));
        }
        if (out < lo || out > hi)
            return fault(QStringLiteral("integer out of range"));
        return r.next();
    }

    bool readObject(int depth, DataObject& out) {
        if (depth > lim.maxDepth)
            return fault(QStringLiteral("nested too deep"));
        if (!count() || !enter(true))
            return false;
        int n = 0;
        while (more(n)) {
            QString key;
            DataValue value;
            if (!readString(key) || !readValue(depth, value))
                return false;
            out.put(key, value);
        }
        return leave();
    }

    bool readValue(int depth, DataValue& out) {
        if (!count())
            return false;
        if (!r.isArray() || !r.isLengthKnown() || r.length() != 2)
            return fault(QStringLiteral("typed value expected"));
        if (!r.enterContainer())
            return false;
        qint64 code = 0;
        if (!readInteger(0, kLastDataType, code))
            return false;
        const auto type = DataType(code);
        switch (type) {
        case DataType::Null:
            if (!r.isNull())
                return fault(QStringLiteral("null expected"));
            r.next();
            out = {};
            break;
        case DataType::Bool:
            if (!r.isBool())
                return fault(QStringLiteral("bool expected"));
            out = DataValue::fromBool(r.toBool());
            r.next();
            break;
        case DataType::Byte: {
            qint64 v = 0;
            if (!readInteger(0, 255, v))
                return false;
            out = DataValue::fromByte(quint8(v));
            break;
        }
        case DataType::Int: {
            qint64 v = 0;
            if (!readInteger(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
                return false;
            out = DataValue::fromInt(qint32(v));
            break;
        }
        case DataType::Long: {
            qint64 v = 0;
            if (!readInteger(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
                return false;
            out = DataValue::fromLong(v);
            break;
        }
        case DataType::Double:
            if (r.isDouble())
                out = DataValue::fromDouble(r.toDouble());
            else if (r.isFloat())
                out = DataValue::fromDouble(double(r.toFloat()));
            else if (r.isFloat16())
                out = DataValue::fromDouble(double(float(r.toFloat16())));
            else
                return fault(QStringLiteral("double expected"));
            r.next();
            break;
        case DataType::Utf: {
            QString s;
            if (!readString(s))
                return false;
            out = DataValue::fromUtf(s);
            break;
        }
        case DataType::IntArray: {
            if (!enter(false))
                return false;
            QVector<qint32> list;
            int n = 0;
            while (more(n)) {
                qint64 v = 0;
                if (!count() ||
                    !readInteger(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
                    return false;
                list.append(qint32(v));
            }
            if (!leave())
                return false;
            out = DataValue::fromIntArray(list);
            break;
        }
        case DataType::UtfArray: {
            if (!enter(false))
                return false;
            QStringList list;
            int n = 0;
            while (more(n)) {
                QString s;
                if (!count() || !readString(s))
                    return false;
                list.append(s);
            }
            if (!leave())
                return false;
            out = DataValue::fromUtfArray(list);
            break;
        }
        case DataType::Object: {
            DataObject o;
            if (!readObject(depth + 1, o))
                return false;
            out = DataValue::fromObject(o);
            break;
        }
        case DataType::ObjectArray: {
            if (depth + 1 > lim.maxDepth)
                return fault(QStringLiteral("nested too deep"));
            if (!enter(false))
                return false;
            QVector<DataObject> list;
            int n = 0;
            while (more(n)) {
                DataObject o;
                if (!readObject(depth + 2, o))
                    return false;
                list.append(o);
            }
            if (!leave())
                return false;
            out = DataValue::fromObjectArray(list);
            break;
        }
        case DataType::Array: {
            if (depth + 1 > lim.maxDepth)
                return fault(QStringLiteral("nested too deep"));
            if (!enter(false))
                return false;
            DataArray list;
            int n = 0;
            while (more(n)) {
                DataValue v;
                if (!readValue(depth + 1, v))
                    return false;
                list.add(v);
            }
            if (!leave())
                return false;
            out = DataValue::fromArray(list);
            break;
        }
        }
        if (!ok())
            return false;
        if (r.hasNext())
            return fault(QStringLiteral("typed value expected"));
        return leave();
    }
};

} // namespace

QByteArray Codec::encode(const DataObject& object) {
    QByteArray out;
    QCborStreamWriter w(&out);
    writeObject(w, object);
    return out;
}

QByteArray Codec::encodeFrame(const DataObject& object) {
    const QByteArray payload = encode(object);
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out += payload;
    return out;
}

std::optional<DataObject> Codec::decode(const QByteArray& payload, const CodecLimits& limits, QString* error) {
    if (payload.size() > limits.maxFrameBytes) {
        if (error)
            *error = QStringLiteral("frame too large");
        return std::nullopt;
    }
    Reader reader(payload, limits);
    return reader.run(error);
}

} // namespace kf::proto
