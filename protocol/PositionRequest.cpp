/*
 * Reads a position request in one forward pass over its bytes, without allocating. A cursor checks
 * each CBOR head, key and type tag as it moves, and the first mismatch ends the parse with no
 * result. The outer keys must come in one fixed order, while the keys of the innermost map may
 * come in any order.
 */
#include "protocol/PositionRequest.h"

#include "protocol/DataType.h"

#include <cstring>
#include <limits>

namespace kf::proto {

namespace {

// A cursor over the payload that gives up (false) at the first byte outside the accepted shape.
struct Cursor {
    const uchar* p;
    const uchar* end;

    // A definite head of `major` with its argument.
    bool head(int major, quint64& value) {
        // The top three bits of a head hold the major type and the low five bits hold the value or
        // its width.
        if (p >= end || (*p >> 5) != major)
            return false;
        const int info = *p & 0x1f;
        ++p;
        if (info < 24) {
            value = quint64(info);
            return true;
        }
        if (info > 27)
            return false;
        // Values 24 to 27 mean that 1, 2, 4 or 8 big-endian bytes follow. With 25 and the bytes 01
        // 2c, the value is 300.
        const int n = 1 << (info - 24);
        if (end - p < n)
            return false;
        value = 0;
        for (int i = 0; i < n; ++i)
            value = (value << 8) | p[i];
        p += n;
        return true;
    }
    // A short ASCII key; `key` points at its bytes.
    bool key(const char*& key, int& size) {
        if (p >= end || (*p >> 5) != 3 || (*p & 0x1f) >= 24)
            return false;
        size = *p & 0x1f;
        ++p;
        if (end - p < size)
            return false;
        key = reinterpret_cast<const char*>(p);
        for (int i = 0; i < size; ++i)
            if (p[i] >= 0x80)
                return false;
        p += size;
        return true;
    }
    bool typed(DataType type) {
        // 0x82 opens a two-item array whose first item is the type number. The value after it is
        // left for the next call.
        if (end - p < 2 || p[0] != 0x82 || p[1] != uchar(type))
            return false;
        p += 2;
        return true;
    }
    bool int32(qint64& out) {
        quint64 v = 0;
        if (p < end && (*p >> 5) == 1) {
            if (!head(1, v) || v > quint64(std::numeric_limits<qint32>::max()))
                return false;
            // CBOR stores a negative n as -1 - n, so a stored 4 gives -5. The largest accepted
            // argument, 2147483647, gives the lowest qint32.
            out = -1 - qint64(v);
            return true;
        }
        if (!head(0, v) || v > quint64(std::numeric_limits<qint32>::max()))
            return false;
        out = qint64(v);
        return true;
    }
    bool real(double& out) {
        if (end - p < 9 || *p != 0xfb)
            return false;
        quint64 bits = 0;
        for (int i = 1; i <= 8; ++i)
            bits = (bits << 8) | p[i];
        // The bits were assembled by shifting, so the result does not depend on the host's byte
        // order. NaN and infinity pass here; GameRoomExtension::handlePosition tests for them.
        std::memcpy(&out, &bits, sizeof out);
        p += 9;
        return true;
    }
    bool text(const char* want, int size) {
        const char* k = nullptr;
        int n = 0;
        return key(k, n) && n == size && std::memcmp(k, want, size_t(size)) == 0;
    }
};

bool is(const char* k, int n, const char* want) {
    return int(std::strlen(want)) == n && std::memcmp(k, want, size_t(n)) == 0;
}

bool readNumbers(Cursor& c, PositionRequest& r) {
    quint64 entries = 0;
    if (!c.head(5, entries) || entries > 7)
        return false;
    // One bit per entry of `keys`, used both to refuse a repeated key and to find a missing one.
    unsigned seen = 0;
    for (quint64 e = 0; e < entries; ++e) {
        const char* k = nullptr;
        int n = 0;
        if (!c.key(k, n))
            return false;
        static const char* const keys[] = {"x", "y", "xv", "yv", "tr", "sc", "t"};
        int index = 0;
        while (index < 7 && !is(k, n, keys[index]))
            ++index;
        if (index == 7)
            return false;
        double* const numbers[] = {&r.x, &r.y, &r.xv, &r.yv, &r.tr};
        double* target = index < 5 ? numbers[index] : nullptr;
        const unsigned bit = 1u << index;
        if (seen & bit)
            return false;
        seen |= bit;
        if (target) {
            if (!c.typed(DataType::Double) || !c.real(*target))
                return false;
        } else {
            qint64 ignored = 0;
            if (!c.typed(DataType::Int) || !c.int32(ignored))
                return false;
        }
    }
    // Bits 0 to 4 are the five required doubles. "sc" and "t" set bits 5 and 6, which the mask
    // ignores, so they may be absent.
    return (seen & 0x1f) == 0x1f;
}

} // namespace

std::optional<PositionRequest> PositionRequest::parse(const QByteArray& payload) {
    Cursor c{reinterpret_cast<const uchar*>(payload.constData()),
             reinterpret_cast<const uchar*>(payload.constData()) + payload.size()};
    PositionRequest r;
    quint64 entries = 0;
    if (!c.head(5, entries) || entries != 2)
        return std::nullopt;
    if (!c.text("c", 1) || !c.typed(DataType::Utf) || !c.text("xt", 2))
        return std::nullopt;
    if (!c.text("p", 1) || !c.typed(DataType::Object) || !c.head(5, entries) || entries != 3)
        return std::nullopt;
    if (!c.text("p", 1) || !c.typed(DataType::Object) || !readNumbers(c, r))
        return std::nullopt;
    qint64 rid = 0;
    if (!c.text("rid", 3) || !c.typed(DataType::Int) || !c.int32(rid))
        return std::nullopt;
    if (!c.text("x", 1) || !c.typed(DataType::Utf) || !c.text("U", 1))
        return std::nullopt;
    // Bytes left after the last value also make the payload something else.
    if (c.p != c.end)
        return std::nullopt;
    r.rid = int(rid);
    return r;
}

} // namespace kf::proto
