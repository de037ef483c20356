#pragma once

#include "protocol/CodecLimits.h"
#include "protocol/DataObject.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kf::proto {

// One request, response or event: a command name and its parameter object. On the wire it is
// the data object {"c": utf command, "p": object parameters}.
struct Message {
    QString command;
    DataObject params;

    DataObject toObject() const;
    static std::optional<Message> fromObject(const DataObject& object);

    QByteArray encode() const;      // the payload (ENet packets)
    QByteArray encodeFrame() const; // length-prefixed (TCP)
    static std::optional<Message> decode(const QByteArray& payload, const CodecLimits& limits = {},
                                         QString* error = nullptr);
};

} // namespace kf::proto
