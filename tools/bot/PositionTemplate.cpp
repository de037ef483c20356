/*
 * Assembles a position request from four pre-encoded pieces and three numbers. The constructor
 * writes the pieces in the order they have on the wire, and fill() puts "sc", "t" and "x" into the
 * gaps between them. No piece is a complete message, so a change to the keys has to be made in the
 * constructor, fill() and params() together.
 */
#include "PositionTemplate.h"

#include "protocol/CborWriter.h"
#include "protocol/DataType.h"

using kf::proto::CborWriter;
using kf::proto::DataType;

PositionTemplate::PositionTemplate(int rid) {
    // {"c": "xt", "p": {"p": {sc, t, tr, x, xv, y, yv}, "rid", "x": "U"}}, keys in the encoder's order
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
    // CBOR states the number of entries ahead of them, so this 7 must match the keys spread over
    // all four pieces: sc, t, tr, x, xv, y, yv.
    head.map(7);
    head.latin1("sc");
    head.typed(int(DataType::Int));
    CborWriter middle(m_middle);
    middle.latin1("t");
    middle.typed(int(DataType::Int));
    CborWriter beforeX(m_beforeX);
    beforeX.latin1("tr");
    beforeX.typed(int(DataType::Double));
    beforeX.real(0.5);
    beforeX.latin1("x");
    beforeX.typed(int(DataType::Double));
    CborWriter tail(m_tail);
    for (const auto& [key, v] : {std::pair<const char*, double>{"xv", 60}, {"y", 200}, {"yv", 0}}) {
        tail.latin1(key);
        tail.typed(int(DataType::Double));
        tail.real(v);
    }
    tail.latin1("rid");
    tail.typed(int(DataType::Int));
    tail.integer(rid);
    tail.latin1("x");
    tail.typed(int(DataType::Utf));
    tail.latin1("U");
    // A CBOR integer of 32 bits takes up to 5 bytes and a double up to 9, so fill() need not
    // reallocate.
    m_out.reserve(m_head.size() + m_middle.size() + m_beforeX.size() + m_tail.size() + 2 * 5 + 9);
}

kf::proto::DataObject PositionTemplate::params(double x, int sc, int t) {
    kf::proto::DataObject u;
    u.putDouble("x", x);
    u.putDouble("y", 200);
    u.putDouble("xv", 60);
    u.putDouble("yv", 0);
    u.putDouble("tr", 0.5);
    u.putInt("sc", sc);
    u.putInt("t", t);
    return u;
}

// The result refers to the reused buffer and is overwritten by the next call.
const QByteArray& PositionTemplate::fill(double x, int sc, int t) {
    m_out.resize(0); // keeps the capacity
    m_out.append(m_head);
    CborWriter w(m_out);
    w.integer(sc);
    m_out.append(m_middle);
    w.integer(t);
    m_out.append(m_beforeX);
    w.real(x);
    m_out.append(m_tail);
    return m_out;
}
