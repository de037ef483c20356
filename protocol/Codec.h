#pragma once

#include "protocol/CodecLimits.h"
#include "protocol/DataObject.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kf::proto {

// The CBOR form of a data object. An object is a CBOR map from text keys to typed values; every
// value is a two-element array [type number, value] so that a byte stays a byte and an int pair
// stays an int array:
//   bool: CBOR bool; byte, int, long: CBOR integer (range checked); double: CBOR float;
//   utf: text string; int array: array of integers; utf array: array of text;
//   object: map; object array: array of maps; generic array: array of typed values.
// TCP frames are a 4-byte big-endian payload length followed by the payload; ENet packets carry
// the payload alone.
class Codec {
public:
    static QByteArray encode(const DataObject& object);
    // The encoded object behind its 4-byte length.
    static QByteArray encodeFrame(const DataObject& object);
    // Decodes one payload; refuses anything malformed, over a limit or followed by more bytes.
    static std::optional<DataObject> decode(const QByteArray& payload, const CodecLimits& limits = {},
                                            QString* error = nullptr);

    // What the decoder counts of an object: its values (every typed value, object and array
    // element, all levels) and the nesting depth it checks against maxDepth. An object decodes
    // under given limits exactly when these are within them (with its bytes, strings and array
    // lengths), so the server can tell before sending whether a client will take a frame.
    struct Measure {
        int values = 0;
        int depth = 0;
    };
    static Measure measure(const DataObject& object);
};

} // namespace kf::proto
