#pragma once

#include "engine/net/NetRoom.h"
#include "engine/net/NetRoomVariable.h"
#include "engine/net/NetUser.h"
#include "protocol/DataObject.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

// The match's way to the multiplayer client (Root::sfx()): the match room (the room joined
// last), the users the client knows, the room-extension requests of the match messages, the
// ready flag and the two-slot room variables. Static only.
//
// Each way out can be replaced (tests stand in for the server this way); an empty hook takes the
// client. The two-slot write goes through ConnectionManager::setGameRoomVariable, the one writer
// of "rpc", "rpd", "rpt" and "rpts", unless `pairWriter` is set.
class MatchRoomLink {
public:
    MatchRoomLink() = delete;

    static inline std::function<kf::NetRoom()> roomHook;
    static inline std::function<void(const QString& name, const kf::proto::DataObject& data, bool udp)>
        sendHook;
    static inline std::function<void(const QVector<kf::NetRoomVariable>& variables)> variablesHook;
    static inline std::function<void(const QString& name, qint32 value)> pairWriter;
    static inline std::function<kf::NetUser(const QString& name)> userHook;

    // The match room; an invalid room when the client has none.
    static kf::NetRoom room();
    // The user of that name as the client knows it; a user with the name alone (id 0) when the
    // client no longer lists it (a user who has left the room).
    static kf::NetUser userByName(const QString& name);
    // One room-extension request to the match room.
    static void sendExtension(const QString& name, const kf::proto::DataObject& data, bool udp);
    // The position message already encoded, on the sequenced UDP channel; false (nothing sent) while
    // that channel is not up or a stand-in takes the messages.
    static bool sendEncodedPosition(const QByteArray& message);
    // Sets persistent room variables of the match room in one request.
    static void setRoomVariables(const QVector<kf::NetRoomVariable>& variables);
    // The player's own ready flag ("rp1s" for player 1, "rp2s" for player 2); nothing for another slot.
    static void setReadyFlag(bool ready);
    // Writes the player's own slot of a two-slot room variable.
    static void writePair(const QString& name, qint32 value);

    // A two-slot room variable read by the player's slot: {own, other}. None when the room lacks it,
    // it is not an int array of two, or the player holds no slot.
    static std::optional<std::pair<qint32, qint32>> ownAndOther(const kf::NetRoom& room, const QString& name);

    // The ready-flag variable of a slot (1 or 2), "" for another.
    static QString readyFlagOf(quint32 slot);

    // The user objects kept in GameData (oppUser, winner) as QVariant.
    static QVariant toVariant(const kf::NetUser& user);
    static kf::NetUser fromVariant(const QVariant& value);

    static void reset() {
        roomHook = {};
        sendHook = {};
        variablesHook = {};
        pairWriter = {};
        userHook = {};
    }
};
