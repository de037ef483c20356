#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kf::proto {

// Appends CBOR items to a byte array: definite-length maps and arrays, integers in their shortest
// head, doubles always as 64-bit floats, text as UTF-8. The bytes are the same as the codec has
// always written, so one writer serves the codec and the hand-built answers of the server.
class CborWriter {
public:
    explicit CborWriter(QByteArray& out) : m_out(out) {}

    void map(quint64 entries) { head(5, entries); }
    void array(quint64 elements) { head(4, elements); }
    void integer(qint64 v) { v >= 0 ? head(0, quint64(v)) : head(1, quint64(-1 - v)); }
    void boolean(bool v) { m_out.append(char(v ? 0xf5 : 0xf4)); }
    void null() { m_out.append(char(0xf6)); }
    void real(double v);
    void text(const QString& s);
    // ASCII text known at compile time (keys and command names)
    void latin1(QByteArrayView s) {
        head(3, quint64(s.size()));
        m_out.append(s);
    }
    // A typed value [type, ...]: the array head and the type number.
    void typed(int type) {
        m_out.append(char(0x82));
        m_out.append(char(type)); // every type number is below 24
    }

private:
    void head(int major, quint64 value);
    QByteArray& m_out;
};

} // namespace kf::proto
