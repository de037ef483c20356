/*
 * Turns data objects into CBOR and back, and measures them against the decoder's limits. Encoding
 * walks the object with writeObject and writeValue, which call each other for nested data and
 * append to one buffer. Decoding makes one Reader per payload, whose readObject and readValue
 * recurse in the same way while sharing a read position, a running count of values and the first
 * error. The measuring functions repeat the reader's counting without any bytes, so a change to
 * how the reader counts values or depth must be made in both places.
 */
#include "protocol/Codec.h"

#include "protocol/CborWriter.h"
#include "protocol/DataArray.h"

#include <QFloat16>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kf::proto {

namespace {

// Declared ahead because objects contain values and values can contain objects.
void writeValue(CborWriter& w, const DataValue& v);

void writeObject(CborWriter& w, const DataObject& o) {
    w.map(quint64(o.size()));
    for (auto it = o.values().cbegin(); it != o.values().cend(); ++it) {
        w.text(it.key());
        writeValue(w, *it);
    }
}

// Each value is a pair, so typed() opens an array of two and exactly one item must follow; Bool
// true gives 0x82, the type number, 0xf5. Byte, Int and Long are written alike, and only the type
// number lets the reader restore the width. A new type needs a case here, in readValue and, if it
// nests or holds elements, in measureValue.
void writeValue(CborWriter& w, const DataValue& v) {
    w.typed(int(v.type()));
    switch (v.type()) {
    case DataType::Null: w.null(); break;
    case DataType::Bool: w.boolean(v.toBool()); break;
    case DataType::Byte:
    case DataType::Int:
    case DataType::Long: w.integer(v.toLong()); break;
    case DataType::Double: w.real(v.toDouble()); break;
    case DataType::Utf: w.text(v.toUtf()); break;
    case DataType::IntArray: {
        const auto list = v.toIntArray();
        w.array(quint64(list.size()));
        for (qint32 i : list)
            w.integer(i);
        break;
    }
    case DataType::UtfArray: {
        const auto list = v.toUtfArray();
        w.array(quint64(list.size()));
        for (const QString& s : list)
            w.text(s);
        break;
    }
    case DataType::Object: writeObject(w, v.toObject()); break;
    case DataType::ObjectArray: {
        const auto list = v.toObjectArray();
        w.array(quint64(list.size()));
        for (const DataObject& o : list)
            writeObject(w, o);
        break;
    }
    case DataType::Array: {
        const auto list = v.toArray();
        w.array(quint64(list.size()));
        for (const DataValue& e : list.values())
            writeValue(w, e);
        break;
    }
    }
}

// The short strings that nearly every message carries (keys, command names), shared rather than
// allocated anew for each message.
const QString* knownString(const char* data, qsizetype size) {
    static const QString known[] = {
        QStringLiteral("c"),  QStringLiteral("p"),   QStringLiteral("x"),   QStringLiteral("y"),
        QStringLiteral("xv"), QStringLiteral("yv"),  QStringLiteral("tr"),  QStringLiteral("sc"),
        QStringLiteral("t"),  QStringLiteral("T"),   QStringLiteral("rid"), QStringLiteral("pn"),
        QStringLiteral("cc"), QStringLiteral("ts"),  QStringLiteral("xt"),  QStringLiteral("U"),
        QStringLiteral("id"), QStringLiteral("un"),  QStringLiteral("uid"), QStringLiteral("vars"),
        QStringLiteral("user"), QStringLiteral("n"), QStringLiteral("v"),   QStringLiteral("pst"),
        QStringLiteral("msg"), QStringLiteral("userEnter"), QStringLiteral("userExit"),
        QStringLiteral("ping"), QStringLiteral("pong"), QStringLiteral("uo"), QStringLiteral("udn"),
        QStringLiteral("ust"), QStringLiteral("changed"), QStringLiteral("userVars"),
    };
    // Lengths are compared first, so data is read only up to size, and no terminating zero is
    // needed. The pointer returned stays valid because the table is static. A word missing from
    // the table costs an allocation but does not change the decoded text.
    for (const QString& k : known) {
        if (k.size() != size)
            continue;
        qsizetype i = 0;
        while (i < size && k[i].unicode() == uchar(data[i]))
            ++i;
        if (i == size)
            return &k;
    }
    return nullptr;
}

// A decoder over one payload that stops at the first fault; every limit is checked before
// anything is allocated for it. It reads the bytes in place: definite and indefinite containers
// and text, integers in any head size, 16-, 32- and 64-bit floats; tags, byte strings and other
// simple values are refused.
class Reader {
public:
    // Keeps pointers into data rather than a copy, so the payload must outlive the reader.
    Reader(const QByteArray& data, const CodecLimits& limits)
        : p(reinterpret_cast<const uchar*>(data.constData())), end(p + data.size()), lim(limits) {}

    // The outcome rests on err, not on good alone: a complete object followed by more bytes
    // becomes a fault here. The second message is a fallback, since fault() keeps an earlier one.
    // The caller's error string is left untouched on success.
    std::optional<DataObject> run(QString* error) {
        DataObject out;
        const bool good = readObject(0, out);
        if (good && p != end)
            fault(QStringLiteral("trailing data"));
        if (!good)
            fault(QStringLiteral("malformed CBOR"));
        if (!err.isEmpty()) {
            if (error)
                *error = err;
            return std::nullopt;
        }
        return out;
    }

private:
    static constexpr quint64 Indefinite = ~quint64(0);
    const uchar* p;
    const uchar* end;
    CodecLimits lim;
    QString err;
    int elements = 0;

    // Keeps the first reason, which lies nearest the cause, and returns false so that callers can
    // fail in one statement.
    bool fault(const QString& why) {
        if (err.isEmpty())
            err = why;
        return false;
    }
    bool count() {
        // Counts before comparing, so exactly maxElements values pass and the next one is refused.
        // The count runs across the whole payload and is not reset per container.
        if (++elements > lim.maxElements)
            return fault(QStringLiteral("too many values"));
        return true;
    }
    int peekMajor() const { return p < end ? *p >> 5 : -1; }
    bool atBreak() const { return p < end && *p == 0xff; }

    // Reads one head: its major type and argument (Indefinite for length 31 of types 2..5).
    bool head(int& major, quint64& value) {
        if (p >= end)
            return fault(QStringLiteral("truncated"));
        const uchar b = *p++;
        major = b >> 5;
        const int info = b & 0x1f;
        if (info < 24) {
            value = quint64(info);
            return true;
        }
        // Length 31 opens an indefinite string or container. The break byte 0xff also has 31 here,
        // with major 7, and is refused: more() and readString consume legal breaks before calling
        // head(). A break where a map value should follow its key therefore ends as "bad item".
        if (info == 31) {
            if (major < 2 || major > 5)
                return fault(QStringLiteral("bad item"));
            value = Indefinite;
            return true;
        }
        if (info > 27)
            return fault(QStringLiteral("bad item"));
        // 24, 25, 26 and 27 mean 1, 2, 4 and 8 argument bytes, high byte first. For 0x19 0x01 0x2c
        // the low bits are 25, so n is 2 and the value is 1 * 256 + 44 = 300. Longer heads than
        // needed are accepted.
        const int n = 1 << (info - 24);
        if (end - p < n)
            return fault(QStringLiteral("truncated"));
        value = 0;
        for (int i = 0; i < n; ++i)
            value = (value << 8) | p[i];
        p += n;
        return true;
    }

    // Enters a container after checking its declared length; `length` is Indefinite or the count.
    bool enter(bool wantMap, quint64& length) {
        const uchar* at = p;
        int major = 0;
        if (!head(major, length))
            return false;
        if (major != (wantMap ? 5 : 4)) {
            p = at;
            return fault(wantMap ? QStringLiteral("map expected") : QStringLiteral("array expected"));
        }
        // A declared length is refused before any element is read, which also lets callers reserve
        // memory for it. Indefinite containers get the same limit one element at a time in more().
        if (length != Indefinite && length > quint64(lim.maxArrayLength))
            return fault(QStringLiteral("container too long"));
        return true;
    }
    // Whether another element follows (n counts them); consumes the break of an indefinite one.
    bool more(quint64 length, int& n) {
        // False means either the end of the container or a fault, so callers must look at err
        // after their loop. Without that, a container cut off before its break would pass as
        // complete.
        if (!err.isEmpty())
            return false;
        if (length == Indefinite) {
            if (p >= end)
                return fault(QStringLiteral("truncated"));
            if (*p == 0xff) {
                ++p;
                return false;
            }
        } else if (quint64(n) >= length) {
            return false;
        }
        if (++n > lim.maxArrayLength)
            return fault(QStringLiteral("container too long"));
        return true;
    }

    bool appendText(const uchar* data, quint64 size, QString& out, bool whole) {
        // One UTF-16 unit takes at most three bytes of UTF-8, so a longer text cannot fit the
        // limit: at 16384 units that is 49152 bytes. This rejects it before decoding; the exact
        // unit count is checked further down.
        if (size > quint64(lim.maxStringLength) * 3)
            return fault(QStringLiteral("string too long"));
        if (quint64(end - data) < size)
            return fault(QStringLiteral("truncated"));
        const auto* chars = reinterpret_cast<const char*>(data);
        quint64 i = 0;
        while (i < size && data[i] < 0x80)
            ++i;
        if (i == size) {
            if (out.size() + qsizetype(size) > lim.maxStringLength)
                return fault(QStringLiteral("string too long"));
            // A shared string replaces out instead of being appended, which is right only when
            // this text is the entire string. For a chunk it would drop the chunks before it.
            if (whole) {
                if (const QString* k = knownString(chars, qsizetype(size))) {
                    out = *k;
                    return true;
                }
            }
            out += QLatin1StringView(chars, qsizetype(size));
            return true;
        }
        // Stateless makes a sequence cut off at the end an error instead of holding it for a later
        // call. A character split between two chunks is thus refused.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString part = decode(QByteArrayView(chars, qsizetype(size)));
        if (decode.hasError())
            return fault(QStringLiteral("bad string"));
        // out already holds the earlier chunks, so the limit covers the joined string and cannot
        // be passed by splitting it up.
        if (out.size() + part.size() > lim.maxStringLength)
            return fault(QStringLiteral("string too long"));
        out += part;
        return true;
    }

    // Clears out first, so a caller may reuse one string for many reads, as readObject does with
    // its key. appendText checks the bytes but does not move p; p advances only after it succeeds.
    bool readString(QString& out) {
        out.clear();
        const uchar* at = p;
        int major = 0;
        quint64 length = 0;
        if (!head(major, length))
            return false;
        if (major != 3) {
            p = at;
            return fault(QStringLiteral("text expected"));
        }
        if (length != Indefinite) {
            const uchar* data = p;
            if (!appendText(data, length, out, true))
                return false;
            p += length;
            return true;
        }
        for (;;) { // chunks, each a definite text string, up to the break
            if (p >= end)
                return fault(QStringLiteral("truncated"));
            if (*p == 0xff) {
                ++p;
                return true;
            }
            if (!head(major, length))
                return false;
            if (major != 3 || length == Indefinite)
                return fault(QStringLiteral("bad string"));
            if (!appendText(p, length, out, false))
                return false;
            p += length;
        }
    }

    // Reads an integer and holds it to lo..hi, both included. CBOR stores a negative number as -1
    // - v, so 0x38 0x63 has v = 99 and gives -100. The largest v allowed, 2^63 - 1, then gives
    // exactly the smallest qint64, so neither branch can overflow.
    bool readInteger(qint64 lo, qint64 hi, qint64& out) {
        const uchar* at = p;
        int major = 0;
        quint64 v = 0;
        if (!head(major, v))
            return false;
        if (major == 0) {
            if (v > quint64(std::numeric_limits<qint64>::max()))
                return fault(QStringLiteral("integer out of range"));
            out = qint64(v);
        } else if (major == 1) {
            // the value is -1 - v
            if (v > quint64(std::numeric_limits<qint64>::max()))
                return fault(QStringLiteral("integer out of range"));
            out = -1 - qint64(v);
        } else {
            p = at;
            return fault(QStringLiteral("integer expected"));
        }
        if (out < lo || out > hi)
            return fault(QStringLiteral("integer out of range"));
        return true;
    }

    // Accepts CBOR floats only; an integer item is refused even if its number would fit a double.
    // The bits are gathered high byte first, which works on any host byte order, then copied into
    // a float type of that size and widened. For example, 0xf9 0x3c 0x00 is the half float 1.0.
    bool readDouble(double& out) {
        if (p >= end)
            return fault(QStringLiteral("truncated"));
        const uchar b = *p;
        const int n = b == 0xf9 ? 2 : b == 0xfa ? 4 : b == 0xfb ? 8 : 0;
        if (n == 0)
            return fault(QStringLiteral("double expected"));
        if (end - p < 1 + n)
            return fault(QStringLiteral("truncated"));
        quint64 bits = 0;
        for (int i = 1; i <= n; ++i)
            bits = (bits << 8) | p[i];
        p += 1 + n;
        if (n == 8) {
            std::memcpy(&out, &bits, sizeof out);
        } else if (n == 4) {
            const quint32 b32 = quint32(bits);
            float f = 0;
            std::memcpy(&f, &b32, sizeof f);
            out = double(f);
        } else {
            const quint16 b16 = quint16(bits);
            qfloat16 h;
            std::memcpy(&h, &b16, sizeof h);
            out = double(float(h));
        }
        return true;
    }

    // The object itself counts as one value, besides the value that wraps it when nested. Its
    // entries are read at the same depth, because the [type, value] pair is not a nesting level.
    bool readObject(int depth, DataObject& out) {
        if (depth > lim.maxDepth)
            return fault(QStringLiteral("nested too deep"));
        quint64 length = 0;
        if (!count() || !enter(true, length))
            return false;
        int n = 0;
        QString key;
        while (more(length, n)) {
            DataValue value;
            if (!readString(key) || !readValue(depth, value))
                return false;
            out.put(key, value);
        }
        return err.isEmpty();
    }

    bool readValue(int depth, DataValue& out) {
        if (!count())
            return false;
        int major = 0;
        quint64 length = 0;
        if (!head(major, length))
            return false;
        // An indefinite array is refused here even if it holds two items, so no break has to be
        // consumed after the value.
        if (major != 4 || length != 2) // a definite array of two
            return fault(QStringLiteral("typed value expected"));
        qint64 code = 0;
        // The bound keeps an unknown number from reaching the cast and a switch that has no
        // default.
        if (!readInteger(0, kLastDataType, code))
            return false;
        const auto type = DataType(code);
        switch (type) {
        case DataType::Null:
            if (p >= end || *p != 0xf6)
                return fault(QStringLiteral("null expected"));
            ++p;
            out = {};
            break;
        case DataType::Bool:
            if (p >= end || (*p != 0xf4 && *p != 0xf5))
                return fault(QStringLiteral("bool expected"));
            out = DataValue::fromBool(*p == 0xf5);
            ++p;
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
        case DataType::Double: {
            double v = 0;
            if (!readDouble(v))
                return false;
            out = DataValue::fromDouble(v);
            break;
        }
        case DataType::Utf: {
            QString s;
            if (!readString(s))
                return false;
            out = DataValue::fromUtf(s);
            break;
        }
        case DataType::IntArray: {
            quint64 length = 0;
            if (!enter(false, length))
                return false;
            // Reserving is fine here because enter() has already held a definite length to
            // maxArrayLength. An indefinite one gives no size, so the list grows as it is read.
            QVector<qint32> list;
            if (length != Indefinite)
                list.reserve(qsizetype(length));
            int n = 0;
            while (more(length, n)) {
                qint64 v = 0;
                if (!count() ||
                    !readInteger(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
                    return false;
                list.append(qint32(v));
            }
            if (!err.isEmpty())
                return false;
            out = DataValue::fromIntArray(list);
            break;
        }
        case DataType::UtfArray: {
            quint64 length = 0;
            if (!enter(false, length))
                return false;
            QStringList list;
            int n = 0;
            while (more(length, n)) {
                QString s;
                if (!count() || !readString(s))
                    return false;
                list.append(s);
            }
            if (!err.isEmpty())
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
            // The array is a level of its own and its objects lie one deeper: from depth 0, the
            // array is 1 and its objects are 2. Checking here also covers an empty array, which
            // would never reach the check in readObject.
            if (depth + 1 > lim.maxDepth)
                return fault(QStringLiteral("nested too deep"));
            quint64 length = 0;
            if (!enter(false, length))
                return false;
            QVector<DataObject> list;
            int n = 0;
            while (more(length, n)) {
                DataObject o;
                if (!readObject(depth + 2, o))
                    return false;
                list.append(o);
            }
            if (!err.isEmpty())
                return false;
            out = DataValue::fromObjectArray(list);
            break;
        }
        case DataType::Array: {
            // Plain elements do not check depth themselves, so this test is what bounds the
            // recursion through arrays of arrays.
            if (depth + 1 > lim.maxDepth)
                return fault(QStringLiteral("nested too deep"));
            quint64 length = 0;
            if (!enter(false, length))
                return false;
            DataArray list;
            int n = 0;
            while (more(length, n)) {
                DataValue v;
                if (!readValue(depth + 1, v))
                    return false;
                list.add(v);
            }
            if (!err.isEmpty())
                return false;
            out = DataValue::fromArray(list);
            break;
        }
        }
        return err.isEmpty();
    }
};

} // namespace

// Applies no limits; a caller that needs to know whether the result will decode can use measure()
// along with the byte, string and array lengths.
QByteArray Codec::encode(const DataObject& object) {
    QByteArray out;
    out.reserve(256);
    CborWriter w(out);
    writeObject(w, object);
    return out;
}

QByteArray Codec::encodeFrame(const DataObject& object) {
    // Room for the length comes first, as the payload size is known only after writing. The prefix
    // is filled in last, without counting its own four bytes, and out.data() is taken then because
    // growth may have moved the buffer.
    QByteArray out(4, Qt::Uninitialized);
    out.reserve(256);
    CborWriter w(out);
    writeObject(w, object);
    qToBigEndian<quint32>(quint32(out.size() - 4), out.data());
    return out;
}

namespace {

void measureObject(const DataObject& o, int depth, Codec::Measure& m);

// Mirrors readValue: one for the value, plus one per element of an int or text array. Nested
// objects and generic elements add their own counts. An Int adds 1, an array of three ints adds 4,
// and an empty nested object adds 2.
void measureValue(const DataValue& v, int depth, Codec::Measure& m) {
    ++m.values;
    switch (v.type()) {
    case DataType::IntArray: m.values += int(v.toIntArray().size()); break;
    case DataType::UtfArray: m.values += int(v.toUtfArray().size()); break;
    case DataType::Object: measureObject(v.toObject(), depth + 1, m); break;
    case DataType::ObjectArray:
        // Recorded before the loop so that an empty array still counts as a level, as it does in
        // the reader.
        m.depth = std::max(m.depth, depth + 1);
        for (const DataObject& o : v.toObjectArray())
            measureObject(o, depth + 2, m);
        break;
    case DataType::Array: {
        m.depth = std::max(m.depth, depth + 1);
        const DataArray list = v.toArray();
        for (const DataValue& e : list.values())
            measureValue(e, depth + 1, m);
        break;
    }
    default: break;
    }
}

void measureObject(const DataObject& o, int depth, Codec::Measure& m) {
    ++m.values;
    m.depth = std::max(m.depth, depth);
    for (auto it = o.values().cbegin(); it != o.values().cend(); ++it)
        measureValue(*it, depth, m);
}

} // namespace

Codec::Measure Codec::measure(const DataObject& object) {
    Measure m;
    // The outermost object is at depth 0, the same start that run() uses, so an empty object
    // measures one value and depth 0.
    measureObject(object, 0, m);
    return m;
}

std::optional<DataObject> Codec::decode(const QByteArray& payload, const CodecLimits& limits, QString* error) {
    // Tested before any parsing; a payload of exactly maxFrameBytes is accepted. The size is that
    // of the payload alone, so a frame's 4-byte length must be removed before the call.
    if (payload.size() > limits.maxFrameBytes) {
        if (error)
            *error = QStringLiteral("frame too large");
        return std::nullopt;
    }
    Reader reader(payload, limits);
    return reader.run(error);
}

} // namespace kf::proto
