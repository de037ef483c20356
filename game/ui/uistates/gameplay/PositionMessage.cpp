/*
 * Assembles the position message from three byte runs encoded once and the seven values that
 * change. The constructor encodes the fixed runs for one room; fill() then writes head, "sc",
 * middle, "t", the five reals and tail in that order. The map sizes are written ahead of their
 * entries, so adding or dropping a field means changing the count in the head too.
 */
#include "game/ui/uistates/gameplay/PositionMessage.h"

#include "protocol/CborWriter.h"
#include "protocol/DataType.h"

#include <QFloat16>
#include <QtEndian>

#include <cstring>

using kf::proto::CborWriter;
using kf::proto::DataType;

namespace {
// The velocity (up to a thousand px/s) and the turret's angle need no more than a 16-bit float:
// half a pixel a second, a quarter of a degree.
void float16(QByteArray& out, double v) {
    const qfloat16 h{float(v)};
    quint16 bits = 0;
    // Copies the bit pattern without converting the number. 1.0 has the bits 0x3c00 and goes out
    // as f9 3c 00, f9 being CBOR's head for a 16-bit float.
    std::memcpy(&bits, &h, sizeof bits);
    char buf[3];
    buf[0] = char(0xf9);
    qToBigEndian<quint16>(bits, buf + 1);
    out.append(buf, 3);
}

void float32(QByteArray& out, double v) {
    const float f = float(v);
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // The same layout with CBOR's 32-bit head: 1.0 becomes fa 3f 80 00 00.
    char buf[5];
    buf[0] = char(0xfa);
    qToBigEndian<quint32>(bits, buf + 1);
    out.append(buf, 5);
}
} // namespace

PositionMessage::PositionMessage(int roomId) : m_roomId(roomId) {
    // Keys in the encoder's order (sorted).
    CborWriter head(m_head);
    head.map(2);
    head.latin1("c");
    head.typed(int(DataType::Utf));
    head.latin1("xt");
    head.latin1("p");
    head.typed(int(DataType::Object));
    head.map(3);
    head.latin1("p");
    head.typed(int(DataType::Object));
    // Seven entries: "sc", "t" and the five reals of fill().
    head.map(7);
    head.latin1("sc");
    head.typed(int(DataType::Int));
    CborWriter middle(m_middle);
    middle.latin1("t");
    middle.typed(int(DataType::Int));
    CborWriter tail(m_tail);
    tail.latin1("rid");
    tail.typed(int(DataType::Int));
    tail.integer(roomId);
    tail.latin1("x");
    tail.typed(int(DataType::Utf));
    tail.latin1("U");
    m_out.reserve(m_head.size() + m_middle.size() + m_tail.size() + 5 * 9 + 2 * 5);
}

// Returns the member buffer itself, which the next call overwrites, so a caller that keeps the
// message longer must copy it.
const QByteArray& PositionMessage::fill(double x, double y, double xv, double yv, double tr, int sc, int t) {
    m_out.resize(0); // keeps the capacity
    m_out.append(m_head);
    CborWriter w(m_out);
    w.integer(sc);
    m_out.append(m_middle);
    w.integer(t);
    // Sorted by key, carrying on after "sc" and "t", to keep the encoder's order.
    const std::pair<const char*, double> reals[] = {{"tr", tr}, {"x", x}, {"xv", xv}, {"y", y}, {"yv", yv}};
    for (const auto& [key, v] : reals) {
        w.latin1(key);
        w.typed(int(DataType::Double));
        // Only the two positions have one-letter keys, so a terminator in second place selects the
        // wider float.
        if (key[1] == 0) // "x", "y"
            float32(m_out, v);
        else
            float16(m_out, v);
    }
    m_out.append(m_tail);
    return m_out;
}
