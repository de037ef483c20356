#pragma once

namespace kf::proto {

// Hard limits on what a decoder accepts; anything beyond them is refused as a bad frame. The
// defaults are what every client of the protocol decodes, so nothing the server builds may go
// beyond them; the server reads requests with stricter limits of its own (its settings).
struct CodecLimits {
    int maxFrameBytes = 256 * 1024; // payload bytes of one frame
    int maxDepth = 16;              // nested objects and arrays
    int maxStringLength = 16 * 1024; // UTF-16 units of one string (keys included)
    int maxArrayLength = 8192;      // elements of one array, entries of one object
    int maxElements = 65536;        // values in one frame, all levels together
};

// The largest payload a client takes from its UDP channel (ENet packets); anything larger that
// the server has to send goes over TCP.
inline constexpr int kMaxDatagramPayloadBytes = 8 * 1024;

} // namespace kf::proto
