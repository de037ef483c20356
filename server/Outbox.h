#pragma once

#include "protocol/Message.h"

#include <QVector>

// How the zone's messages leave the server. The zone decides the route; the transport falls back
// to TCP for a user whose UDP channel is not up.
class Outbox {
public:
    enum class Route { Tcp, UdpReliable, UdpSequenced };
    virtual ~Outbox() = default;
    virtual void send(const QVector<int>& userIds, const kf::proto::Message& message, Route route) = 0;
    // The same for a message already encoded (the payload without its length), for answers that
    // are built as bytes.
    virtual void sendPayload(const QVector<int>& userIds, const QByteArray& payload, Route route) = 0;
    // Frames already encoded with their lengths, over TCP (lobby entries sent by the thousand).
    virtual void sendFrames(const QVector<int>& userIds, const QByteArray& frames) = 0;
    // One user's answer (a position answer, 60 times a second per player).
    virtual void sendPayloadTo(int userId, const QByteArray& payload, Route route) = 0;
};
