/*
 * Carries the match's traffic to and from the room joined last. Each outward call tries its hook
 * first and otherwise goes to the client from Root::sfx(), doing nothing when there is none; the
 * pair write falls back to ConnectionManager instead. The player's slot in GameData::I_AM_PLAYER
 * picks the ready flag's name and the order in which a two-slot variable is read.
 */
#include "game/ui/uistates/gameplay/MatchRoomLink.h"

#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/managers/ConnectionManager.h"

kf::NetRoom MatchRoomLink::room() {
    if (roomHook)
        return roomHook();
    kf::ServerClient* client = Root::sfx();
    return client ? client->lastJoinedRoom() : kf::NetRoom{};
}

kf::NetUser MatchRoomLink::userByName(const QString& name) {
    kf::NetUser user;
    if (userHook)
        user = userHook(name);
    else if (kf::ServerClient* client = Root::sfx())
        user = client->userByName(name);
    // This also covers a hook's result and a missing client, so callers can show the name they
    // asked for in each case.
    if (user.name.isEmpty())
        user.name = name;
    return user;
}

void MatchRoomLink::sendExtension(const QString& name, const kf::proto::DataObject& data, bool udp) {
    if (sendHook) {
        sendHook(name, data, udp);
        return;
    }
    if (kf::ServerClient* client = Root::sfx())
        client->sendRoomExtensionRequest(name, data, udp);
}

bool MatchRoomLink::sendEncodedPosition(const QByteArray& message) {
    // The sequenced channel has no hook of its own; answering false tells the caller that nothing
    // went out, so that it can send the position another way.
    if (sendHook)
        return false;
    kf::ServerClient* client = Root::sfx();
    return client && client->sendEncodedPosition(message);
}

void MatchRoomLink::setRoomVariables(const QVector<kf::NetRoomVariable>& variables) {
    if (variablesHook) {
        variablesHook(variables);
        return;
    }
    if (kf::ServerClient* client = Root::sfx())
        client->setRoomVariables(variables);
}

QString MatchRoomLink::readyFlagOf(quint32 slot) {
    if (slot == 1)
        return QStringLiteral("rp1s");
    if (slot == 2)
        return QStringLiteral("rp2s");
    return {};
}

void MatchRoomLink::setReadyFlag(bool ready) {
    const QString name = readyFlagOf(GameData::I_AM_PLAYER);
    // An empty name means that the player holds no slot, and no request is made.
    if (name.isEmpty())
        return;
    setRoomVariables({kf::NetRoomVariable{name, kf::proto::DataValue::fromBool(ready), true}});
}

void MatchRoomLink::writePair(const QString& name, qint32 value) {
    if (pairWriter)
        pairWriter(name, value);
    else
        ConnectionManager::setGameRoomVariable(name, value);
}

std::optional<std::pair<qint32, qint32>> MatchRoomLink::ownAndOther(const kf::NetRoom& room,
                                                                    const QString& name) {
    // Checked first because the slot becomes an array index below; only 1 and 2 give the valid
    // indexes 0 and 1.
    if (GameData::I_AM_PLAYER != 1 && GameData::I_AM_PLAYER != 2)
        return std::nullopt;
    if (!room.containsVariable(name))
        return std::nullopt;
    bool ok = false;
    const QVector<qint32> pair = room.variable(name).value.toIntArray(&ok);
    if (!ok || pair.size() != 2)
        return std::nullopt;
    // For player 2 and the pair [3, 5], own is 1 and the result is {5, 3}; player 1 gets {3, 5}.
    const int own = int(GameData::I_AM_PLAYER) - 1;
    return std::make_pair(pair[own], pair[1 - own]);
}

QVariant MatchRoomLink::toVariant(const kf::NetUser& user) {
    return QVariant::fromValue(user);
}

// A variant that holds no user, such as one never set, gives a default user, so callers need no
// check of their own.
kf::NetUser MatchRoomLink::fromVariant(const QVariant& value) {
    if (value.canConvert<kf::NetUser>())
        return value.value<kf::NetUser>();
    return {};
}
