/*
 * Takes the pair from the client's last joined room, changes it and sends the whole array back.
 */
#include "RoomPairWriter.h"

#include "engine/net/ServerClient.h"

void RoomPairWriter::write(kf::ServerClient& client, quint32 slot, const QString& name, qint32 value) {
    const kf::NetRoom room = client.lastJoinedRoom();
    if (!room.containsVariable(name) || (slot != 1 && slot != 2))
        return;
    QVector<qint32> current = room.variable(name).value.toIntArray();
    if (current.size() != 2)
        current = {0, 0};
    // Slots count from 1 and the array from 0: slot 2 gives own 1, other 0.
    const int own = int(slot) - 1, other = 1 - own;
    QVector<qint32> pair(2, 0);
    pair[own] = value;
    pair[other] = name == QLatin1String("rpt") ? 0 : current[other];
    client.setRoomVariables({kf::NetRoomVariable{name, kf::proto::DataValue::fromIntArray(pair), true}});
}
