#pragma once

#include <QString>
#include <QtGlobal>

namespace kf {
class ServerClient;
}

// The two-slot write of the match room's int pairs ("rpc", "rpd", "rpt", "rpts") for this harness,
// standing in for ConnectionManager::setGameRoomVariable until the connection states fill it:
// the own slot gets the value, the other slot keeps the room's current value ("rpt": 0), and the
// pair goes out as one persistent room variable. Nothing is sent without the variable or a slot.
class RoomPairWriter {
public:
    static void write(kf::ServerClient& client, quint32 slot, const QString& name, qint32 value);
};
