// The protocol as the server and the client read it: a byte stream cut into frames, each payload
// decoded, and the position fast path beside the general decoder.
//
// Besides not crashing, the reading must agree with itself:
// - the stream cut anywhere gives the same frames as the stream in one piece;
// - a decoded object encodes to bytes that decode to the same object and encode again to the
//   same bytes, and what Codec::measure counts of it is exactly where the decoder's value and
//   depth limits refuse it (the server relies on that to know what a client takes);
// - what the fast path reads, the general decoder reads as the same request with the same
//   numbers, and the fast path takes the encoder's form of every request of its shape.

#include "fuzz/FuzzSupport.h"
#include "protocol/Codec.h"
#include "protocol/DataType.h"
#include "protocol/FrameReader.h"
#include "protocol/Message.h"
#include "protocol/PositionRequest.h"

#include <QSet>

#include <cstring>
#include <limits>
#include <vector>

using namespace kf::proto;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameNumbers(const PositionRequest& a, const PositionRequest& b) {
    return a.rid == b.rid && sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.xv, b.xv) &&
           sameBits(a.yv, b.yv) && sameBits(a.tr, b.tr);
}

// The request the fast path reads, as the general decoder gives it, or nothing.
std::optional<PositionRequest> asPosition(const DataObject& object) {
    const auto m = Message::fromObject(object);
    if (!m || m->command != QLatin1String("xt"))
        return std::nullopt;
    const DataObject& p = m->params;
    if (p.size() != 3 || p.typeOf("p") != DataType::Object || p.typeOf("rid") != DataType::Int ||
        p.typeOf("x") != DataType::Utf || p.getUtf("x") != QLatin1String("U"))
        return std::nullopt;
    const DataObject numbers = p.getObject("p");
    static const QSet<QString> doubles = {"x", "y", "xv", "yv", "tr"}, ints = {"sc", "t"};
    int found = 0;
    for (const QString& key : numbers.keys()) {
        if (doubles.contains(key) && numbers.typeOf(key) == DataType::Double)
            ++found;
        else if (!ints.contains(key) || numbers.typeOf(key) != DataType::Int)
            return std::nullopt;
    }
    if (found != 5)
        return std::nullopt;
    PositionRequest r;
    r.rid = p.getInt("rid");
    r.x = numbers.getDouble("x");
    r.y = numbers.getDouble("y");
    r.xv = numbers.getDouble("xv");
    r.yv = numbers.getDouble("yv");
    r.tr = numbers.getDouble("tr");
    return r;
}

void checkPayload(const QByteArray& payload, const CodecLimits& limits) {
    const auto object = Codec::decode(payload, limits);
    const auto fast = PositionRequest::parse(payload);
    if (fast && payload.size() <= limits.maxFrameBytes) {
        KF_FUZZ_CHECK(object.has_value());
        const auto general = asPosition(*object);
        KF_FUZZ_CHECK(general.has_value());
        KF_FUZZ_CHECK(sameNumbers(*fast, *general));
    }
    if (!object)
        return;

    // re-encoding: the canonical form may be larger (64-bit floats, definite lengths) but holds
    // the same values, lengths and depth
    CodecLimits roomy = limits;
    roomy.maxFrameBytes = std::numeric_limits<int>::max();
    const QByteArray once = Codec::encode(*object);
    const auto again = Codec::decode(once, roomy);
    KF_FUZZ_CHECK(again.has_value());
    KF_FUZZ_CHECK(*again == *object);
    KF_FUZZ_CHECK(Codec::encode(*again) == once);

    // the measure is exactly what the decoder counts
    const Codec::Measure m = Codec::measure(*object);
    KF_FUZZ_CHECK(m.values <= limits.maxElements && m.depth <= limits.maxDepth);
    CodecLimits tight = roomy;
    tight.maxElements = m.values - 1;
    KF_FUZZ_CHECK(!Codec::decode(once, tight).has_value());
    if (m.depth > 0) {
        tight = roomy;
        tight.maxDepth = m.depth - 1;
        KF_FUZZ_CHECK(!Codec::decode(once, tight).has_value());
    }

    // the fast path takes the encoder's form of a request of its shape
    if (const auto general = asPosition(*object)) {
        const auto reread = PositionRequest::parse(once);
        KF_FUZZ_CHECK(reread.has_value());
        KF_FUZZ_CHECK(sameNumbers(*reread, *general));
    }
}

// The frames of a stream, and whether (and how) the reader failed.
struct Frames {
    std::vector<QByteArray> payloads;
    QString error;
    bool operator==(const Frames& o) const { return payloads == o.payloads && error == o.error; }
};

Frames readStream(const QByteArray& stream, const CodecLimits& limits, const QByteArray& cuts) {
    FrameReader reader(limits);
    Frames out;
    qsizetype at = 0;
    int cut = 0;
    while (at < stream.size()) {
        // piece sizes from the input's own bytes: 1 to 64, or the rest when no cuts are given
        const qsizetype n = cuts.isEmpty() ? stream.size() - at
                                           : std::min<qsizetype>(stream.size() - at, 1 + uchar(cuts[cut++ % cuts.size()]) % 64);
        reader.append(stream.constData() + at, n);
        at += n;
        QByteArray payload;
        while (reader.next(&payload))
            out.payloads.push_back(payload);
        KF_FUZZ_CHECK(reader.buffered() >= 0);
    }
    out.error = reader.error();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kf::fuzz::quiet();
    const QByteArray input = kf::fuzz::bytes(data, size);
    // what a client decodes and what the server takes from its clients
    CodecLimits server;
    server.maxFrameBytes = 64 * 1024;
    server.maxElements = 16384;
    for (const CodecLimits& limits : {CodecLimits{}, server}) {
        const Frames whole = readStream(input, limits, {});
        const Frames pieces = readStream(input, limits, input.left(16));
        KF_FUZZ_CHECK(whole == pieces);
        for (size_t i = 0; i < whole.payloads.size() && i < 8; ++i)
            checkPayload(whole.payloads[i], limits);
        checkPayload(input, limits);
    }
    return 0;
}
