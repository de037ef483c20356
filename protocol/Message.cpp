/*
 * Converts between a message and its wire bytes by way of a data object, leaving the byte format
 * to Codec. Decoding runs in two stages, Codec first and then fromObject, and each has its own
 * error text.
 */
#include "protocol/Message.h"

#include "protocol/Codec.h"

namespace kf::proto {

DataObject Message::toObject() const {
    DataObject o;
    o.putUtf(QStringLiteral("c"), command);
    o.putObject(QStringLiteral("p"), params);
    return o;
}

std::optional<Message> Message::fromObject(const DataObject& object) {
    bool okC = false, okP = false;
    Message m;
    m.command = object.getUtf(QStringLiteral("c"), {}, &okC);
    m.params = object.getObject(QStringLiteral("p"), &okP);
    // Exactly two entries are allowed, so an object with "c", "p" and a third key is refused.
    if (!okC || !okP || m.command.isEmpty() || object.size() != 2)
        return std::nullopt;
    return m;
}

QByteArray Message::encode() const { return Codec::encode(toObject()); }
QByteArray Message::encodeFrame() const { return Codec::encodeFrame(toObject()); }

std::optional<Message> Message::decode(const QByteArray& payload, const CodecLimits& limits, QString* error) {
    const auto object = Codec::decode(payload, limits, error);
    if (!object)
        return std::nullopt;
    auto m = fromObject(*object);
    if (!m && error)
        *error = QStringLiteral("not a message");
    return m;
}

} // namespace kf::proto
