/*
 * Appends CBOR items to the byte array the writer refers to. Integers, lengths and text go out
 * behind a head that holds the major type in the top three bits; doubles carry a fixed first byte
 * instead.
 */
#include "protocol/CborWriter.h"

#include <QtEndian>

#include <cstring>

namespace kf::proto {

// Picks the smallest head that holds the value. With major 0, 10 is the single byte 0x0a, and 300
// becomes 0x19 0x01 0x2c.
void CborWriter::head(int major, quint64 value) {
    const char m = char(major << 5);
    if (value < 24) {
        m_out.append(char(m | char(value)));
        return;
    }
    char buf[9];
    int n = 0;
    if (value <= 0xff) {
        buf[0] = char(m | 24);
        buf[1] = char(value);
        n = 2;
    } else if (value <= 0xffff) {
        buf[0] = char(m | 25);
        qToBigEndian<quint16>(quint16(value), buf + 1);
        n = 3;
    } else if (value <= 0xffffffffu) {
        buf[0] = char(m | 26);
        qToBigEndian<quint32>(quint32(value), buf + 1);
        n = 5;
    } else {
        buf[0] = char(m | 27);
        qToBigEndian<quint64>(value, buf + 1);
        n = 9;
    }
    m_out.append(buf, n);
}

void CborWriter::real(double v) {
    char buf[9];
    buf[0] = char(0xfb);
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToBigEndian<quint64>(bits, buf + 1);
    m_out.append(buf, 9);
}

void CborWriter::text(const QString& s) {
    const QChar* c = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && c[i].unicode() < 0x80)
        ++i;
    if (i == n) { // ASCII: one byte per unit, no conversion buffer
        head(3, quint64(n));
        const qsizetype at = m_out.size();
        m_out.resize(at + n);
        char* d = m_out.data() + at;
        for (qsizetype k = 0; k < n; ++k)
            d[k] = char(c[k].unicode());
        return;
    }
    // The head counts UTF-8 bytes, not UTF-16 units, so the conversion must come first: "é" is one
    // unit but is written as 0x62 0xc3 0xa9.
    const QByteArray utf8 = s.toUtf8();
    head(3, quint64(utf8.size()));
    m_out.append(utf8);
}

} // namespace kf::proto
