#pragma once

#include "engine/net/NetInvitation.h"
#include "engine/net/NetUser.h"
#include "protocol/DataObject.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

// Values to and from the multiplayer server, as the connection states hand them to the game.
//
// Conversions between the client's typed objects and QVariant keep each wire type: a byte is a
// quint8, an int an int, a long a qlonglong, a double a double, a bool a bool, utf a QString, an
// int array a QList<int>, a utf array a QStringList, an object a QVariantMap, an array of objects a
// QVariantList of maps, a generic array a QVariantList; a null value is an invalid QVariant.
// Going back, those types give the same wire types (other integer types become int or long, a
// float a double); a value of any other type is left out.
//
// Checks of what other players send. Another player's user variable "uo" and the parameters of
// an invitation are checked before the game sees them: names are plain one-line text cut to
// Constants::MAX_NAME_LENGTH characters; tank ids lie within the garage's tanks and primary
// weapon ids among its primary weapons; social ids are ASCII digits only; the login kind is
// "LPG" or "LPFb"; statistics are whole numbers not below 0; the match type is one of the
// multiplayer types, the map number within 1 .. GameData::totalMaps, the room name plain text of
// 1 to 32 characters and the answer time within 1 .. 60 s. A bad value is dropped with a trace
// line; an invitation without a usable room name, match type, map number or answer time is
// dropped whole.
class ServerValues {
public:
    ServerValues() = delete;

    static QVariant toVariant(const kf::proto::DataValue& value);
    static QVariantMap toVariantMap(const kf::proto::DataObject& object);
    static std::optional<kf::proto::DataValue> fromVariant(const QVariant& value);
    static kf::proto::DataObject fromVariantMap(const QVariantMap& map);

    // The user with its "uo" checked (the player's own user is returned as it is).
    static kf::NetUser checkedUser(const kf::NetUser& user);
    // The invitation with its parameters and inviter checked; none when it cannot be used.
    static std::optional<kf::NetInvitation> checkedInvitation(const kf::NetInvitation& invitation);
    // A name of another player as the game shows it: one line, at most 12 characters.
    static QString plainName(const QString& name);

    // The longest room name an invitation may carry.
    static constexpr int MAX_ROOM_NAME_LENGTH = 32;
    static constexpr int MAX_SOCIAL_ID_LENGTH = 32;
    static constexpr int MAX_ANSWER_SECONDS = 60;
};
