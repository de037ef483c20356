#pragma once

#include <QByteArray>

#include <optional>

namespace kf::proto {

// The position request of a match room, read straight from its payload without building data
// objects: {"c": "xt", "p": {"p": {"x", "y", "xv", "yv", "tr" doubles, "sc"/"t" ints}, "rid": int,
// "x": "U"}}. Only that exact shape is taken: definite containers, short keys, each key once, the
// five numbers as 64-bit floats. Anything else (other keys or types, a missing number, a malformed
// byte) is not a position request for this reader and goes to the general decoder, whose answer
// stays the rule.
struct PositionRequest {
    int rid = -1;
    double x = 0, y = 0, xv = 0, yv = 0, tr = 0;

    static std::optional<PositionRequest> parse(const QByteArray& payload);
};

} // namespace kf::proto
