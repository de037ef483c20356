/*
 * Converts values between the wire format and QVariant, and checks what other players send before
 * the game uses it. The two conversion directions recurse through nested objects and arrays. The
 * checks work on copies: checkKey() keeps, rewrites or removes one key, checkedUserObject()
 * applies it to a user's published data, and checkedUser() and checkedInvitation() are the ways
 * in. A bad user field is removed alone, while a bad room, match type, map or answer time refuses
 * the whole invitation. Limits for tanks, weapons, match types and maps come from the game's data,
 * so that must be loaded first.
 */
#include "game/states/ServerValues.h"

#include "engine/assets/AssetManager.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"
#include "protocol/DataArray.h"

#include <QDomElement>
#include <QSet>

#include <functional>
#include <limits>

using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataType;
using kf::proto::DataValue;

QVariant ServerValues::toVariant(const DataValue& value) {
    switch (value.type()) {
    case DataType::Null:
        return {};
    case DataType::Bool:
        return value.toBool();
    case DataType::Byte:
        // Kept as quint8 rather than int, so that fromVariant() sees a UChar and makes a Byte
        // again.
        return QVariant::fromValue<quint8>(value.toByte());
    case DataType::Int:
        return value.toInt();
    case DataType::Long:
        return qlonglong(value.toLong());
    case DataType::Double:
        return value.toDouble();
    case DataType::Utf:
        return value.toUtf();
    case DataType::IntArray:
        return QVariant::fromValue(QList<int>(value.toIntArray()));
    case DataType::UtfArray:
        return value.toUtfArray();
    case DataType::Object:
        return toVariantMap(value.toObject());
    // An object array becomes a list of maps, the form fromVariant() recognises. An empty one
    // comes back as a plain Array, since an empty list no longer shows what it held.
    case DataType::ObjectArray: {
        QVariantList list;
        for (const DataObject& o : value.toObjectArray())
            list.append(toVariantMap(o));
        return list;
    }
    case DataType::Array: {
        QVariantList list;
        const DataArray array = value.toArray();
        for (const DataValue& v : array.values())
            list.append(toVariant(v));
        return list;
    }
    }
    // Reached only by a type value outside the cases above; it reads as invalid, just like Null.
    return {};
}

QVariantMap ServerValues::toVariantMap(const DataObject& object) {
    QVariantMap map;
    for (auto it = object.values().cbegin(); it != object.values().cend(); ++it)
        map.insert(it.key(), toVariant(it.value()));
    return map;
}

// Two kinds of "nothing" are kept apart: an invalid QVariant becomes a wire Null, while an empty
// optional means the type has no wire form and the caller must leave the value out.
std::optional<DataValue> ServerValues::fromVariant(const QVariant& value) {
    if (!value.isValid())
        return DataValue();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return DataValue::fromBool(value.toBool());
    case QMetaType::UChar:
        return DataValue::fromByte(value.value<quint8>());
    // Small integers other than UChar are widened to Int, so a short does not return from a round
    // trip as a short.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return DataValue::fromInt(value.toInt());
    case QMetaType::UInt: {
        const qint64 v = value.toLongLong();
        // The upper half of the unsigned range does not fit an Int: 2147483647 goes out as Int,
        // 3000000000 as Long.
        return v <= std::numeric_limits<qint32>::max() ? DataValue::fromInt(qint32(v)) : DataValue::fromLong(v);
    }
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return DataValue::fromLong(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return DataValue::fromDouble(value.toDouble());
    case QMetaType::QString:
        return DataValue::fromUtf(value.toString());
    case QMetaType::QStringList:
        return DataValue::fromUtfArray(value.toStringList());
    case QMetaType::QVariantMap:
        return DataValue::fromObject(fromVariantMap(value.toMap()));
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // The test for an empty list is needed because all_of is true for an empty range, which
        // would turn each empty list into an object array.
        const bool allObjects = !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), [](const QVariant& v) {
            return v.metaType().id() == QMetaType::QVariantMap;
        });
        if (allObjects) {
            QVector<DataObject> objects;
            for (const QVariant& v : list)
                objects.append(fromVariantMap(v.toMap()));
            return DataValue::fromObjectArray(objects);
        }
        DataArray array;
        // An element with no wire form is skipped without a trace line, and those after it move
        // up: a list of three with a bad second element gives an array of two.
        for (const QVariant& v : list)
            if (const auto converted = fromVariant(v))
                array.add(*converted);
        return DataValue::fromArray(array);
    }
    default:
        // QList<int> has no built-in type constant to use as a case label, so it is compared here
        // at run time.
        if (value.metaType() == QMetaType::fromType<QList<int>>())
            return DataValue::fromIntArray(value.value<QList<int>>());
        return std::nullopt;
    }
}

DataObject ServerValues::fromVariantMap(const QVariantMap& map) {
    DataObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One unsupported value costs only its own key; the rest of the map is still converted.
        if (const auto v = fromVariant(it.value()))
            object.put(it.key(), *v);
        else
            log("ServerValues", "value of no wire type left out", it.key());
    }
    return object;
}

// ---- checks --------------------------------------------------------------------------------

namespace {

// Removes control characters without putting a space in their place, so "a", newline, "b" becomes
// "ab". The line and paragraph separators are tested by name because Unicode puts them in
// categories of their own, outside the control characters.
QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out.append(c);
    return out;
}

// A whole number of any integer wire type.
std::optional<qint64> wholeNumber(const DataObject& o, const QString& key) {
    // The type is tested before the value is read, so a Double is refused even when it holds a
    // whole number such as 3.0.
    const DataType t = o.typeOf(key);
    if (t != DataType::Byte && t != DataType::Int && t != DataType::Long)
        return std::nullopt;
    return o.getLong(key);
}

bool isDigits(const QString& text) {
    // The empty text is refused explicitly, since all_of would accept it.
    if (text.isEmpty() || text.size() > ServerValues::MAX_SOCIAL_ID_LENGTH)
        return false;
    // Compares with '0' to '9' because QChar::isDigit() would also accept the digits of other
    // scripts.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The ids of the garage's primary weapons (its first weapon slot), from the parsed garage data.
QSet<qint64> primaryWeaponIds() {
    QSet<qint64> ids;
    const kf::AssetManager* store = Root::assets();
    // Without the garage data the set is empty, and primaryWeaponId() then refuses every weapon.
    if (!store || !store->hasXml(QStringLiteral("GarageData")))
        return ids;
    // A missing element gives a null QDomElement, whose children are null too, so an incomplete
    // document ends in an empty set without further tests.
    const QDomElement slot =
        store->getXml(QStringLiteral("GarageData")).documentElement().firstChildElement("weapons").firstChildElement("slot");
    for (QDomElement w = slot.firstChildElement("weapon"); !w.isNull(); w = w.nextSiblingElement("weapon"))
        ids.insert(w.attribute("id").toLongLong());
    return ids;
}

bool isMultiplayerType(qint64 id) {
    for (const MatchType& m : GameData::multiPlayerMatches)
        if (qint64(m.id) == id)
            return true;
    return false;
}

void drop(const QString& who, const QString& key, const DataValue& value) {
    // The value is cut to 60 characters, so a long one cannot flood the log.
    log("ServerValues", "dropped a bad value from", who, key, value.debugString().left(60));
}

// What a check keeps of a value: the value to keep (perhaps changed), or none to drop it.
using Check = std::function<std::optional<DataValue>(const DataObject&, const QString&)>;

// Keeps `key` of `in` in `out` as the check makes it; a value it refuses is dropped with a trace
// line, an absent key stays absent.
void checkKey(const DataObject& in, DataObject& out, const QString& key, const QString& who, const Check& check) {
    if (!in.contains(key))
        return;
    if (const auto kept = check(in, key)) {
        out.put(key, *kept);
    } else {
        drop(who, key, in.value(key));
        // out begins as a copy of in, so a refused value would stay there if it were not removed.
        out.remove(key);
    }
}

// Refuses only a wrong type; text of any content is kept in its cleaned and shortened form.
std::optional<DataValue> plainText(const DataObject& o, const QString& key) {
    if (o.typeOf(key) != DataType::Utf)
        return std::nullopt;
    return DataValue::fromUtf(ServerValues::plainName(o.getUtf(key)));
}

std::optional<DataValue> tankId(const DataObject& o, const QString& key) {
    const auto v = wholeNumber(o, key);
    // The id is an index into tankData: with 5 tanks, 0 to 4 pass and 5 is refused. Whatever
    // integer type arrived, the kept value is a Byte.
    if (!v || *v < 0 || *v >= GameData::tankData.size())
        return std::nullopt;
    return DataValue::fromByte(quint8(*v));
}

std::optional<DataValue> primaryWeaponId(const DataObject& o, const QString& key) {
    const auto v = wholeNumber(o, key);
    // The range is tested before the cast, which would turn 256 into 0. It also spares the garage
    // lookup for ids that could not fit a Byte.
    if (!v || *v < 0 || *v > 255 || !primaryWeaponIds().contains(*v))
        return std::nullopt;
    return DataValue::fromByte(quint8(*v));
}

std::optional<DataValue> socialId(const DataObject& o, const QString& key) {
    if (o.typeOf(key) != DataType::Utf || !isDigits(o.getUtf(key)))
        return std::nullopt;
    return o.value(key);
}

std::optional<DataValue> loginKind(const DataObject& o, const QString& key) {
    const QString kind = o.getUtf(key);
    if (o.typeOf(key) != DataType::Utf || (kind != Constants::LOGIN_PROFILE_GUEST && kind != Constants::LOGIN_PROFILE_FB))
        return std::nullopt;
    return o.value(key);
}

std::optional<DataValue> statistic(const DataObject& o, const QString& key) {
    const auto v = wholeNumber(o, key);
    // Statistics are stored as Int, so a Long is accepted only up to 2147483647.
    if (!v || *v < 0 || *v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return DataValue::fromInt(qint32(*v));
}

DataObject checkedUserObject(const DataObject& uo, const QString& who) {
    // Starts from a full copy, so keys with no check below stay as received.
    DataObject out = uo;
    checkKey(uo, out, Constants::USER_DISPLAY_NAME, who, plainText);
    checkKey(uo, out, Constants::USER_TANK_TYPE, who, tankId);
    checkKey(uo, out, Constants::USER_TANK_PRIMARY_WEAPON, who, primaryWeaponId);
    checkKey(uo, out, Constants::USER_FB_ID, who, socialId);
    checkKey(uo, out, Constants::LOGIN_PROFILE, who, loginKind);
    for (const QString& stat : {Constants::STATS_GLOBAL_RANK, Constants::STATS_MATCHES_PLAYED,
                                Constants::STATS_MATCHES_WON, Constants::STATS_MATCHES_LOST,
                                Constants::STATS_TOTAL_KILLS, Constants::STATS_TOTAL_DEATHS})
        checkKey(uo, out, stat, who, statistic);
    return out;
}

} // namespace

QString ServerValues::plainName(const QString& name) {
    // Control characters are taken out before the cut, so they do not use up the length allowed
    // for the name.
    return Utils::cutDisplayName(oneLine(name));
}

kf::NetUser ServerValues::checkedUser(const kf::NetUser& user) {
    // The player's own entry is returned as it is; the checks are meant for data from others. A
    // user who has published no object has nothing to check.
    if (user.isItMe || !user.variables.contains(Constants::USER_OBJECT))
        return user;
    kf::NetUser out = user;
    bool ok = false;
    const DataObject uo = user.variables.getObject(Constants::USER_OBJECT, &ok);
    // A value under this key that is not an object is removed whole, but the user is kept.
    if (!ok) {
        drop(user.name, Constants::USER_OBJECT, user.variables.value(Constants::USER_OBJECT));
        out.variables.remove(Constants::USER_OBJECT);
        return out;
    }
    out.variables.putObject(Constants::USER_OBJECT, checkedUserObject(uo, user.name));
    return out;
}

std::optional<kf::NetInvitation> ServerValues::checkedInvitation(const kf::NetInvitation& invitation) {
    const QString who = invitation.inviter.name;
    const DataObject& p = invitation.params;
    auto refuse = [&](const QString& key) {
        log("ServerValues", "dropped an invitation with a bad value from", who, key,
            p.value(key).debugString().left(60));
        return std::nullopt;
    };
    const QString room = p.getUtf(Constants::CHALLENGE_ROOM_NAME);
    // A room name is refused rather than cleaned, because a changed name would point to a
    // different room.
    if (p.typeOf(Constants::CHALLENGE_ROOM_NAME) != DataType::Utf || room.isEmpty() ||
        room.size() > MAX_ROOM_NAME_LENGTH || oneLine(room) != room)
        return refuse(Constants::CHALLENGE_ROOM_NAME);
    const auto matchType = wholeNumber(p, Constants::CHALLENGE_MATCH_TYPE);
    if (!matchType || !isMultiplayerType(*matchType))
        return refuse(Constants::CHALLENGE_MATCH_TYPE);
    const auto map = wholeNumber(p, Constants::CHALLENGE_MAP_NUM);
    // Maps are numbered from 1: with totalMaps at 10, 0 and 11 are refused and 10 passes.
    if (!map || *map < 1 || *map > qint64(GameData::totalMaps))
        return refuse(Constants::CHALLENGE_MAP_NUM);
    // The answer time is a field of the invitation, not a key in its parameters, so it is logged
    // here instead of through refuse().
    if (invitation.secondsForAnswer < 1 || invitation.secondsForAnswer > MAX_ANSWER_SECONDS) {
        log("ServerValues", "dropped an invitation with a bad answer time from", who, invitation.secondsForAnswer);
        return std::nullopt;
    }

    kf::NetInvitation out = invitation;
    out.inviter = checkedUser(invitation.inviter);
    DataObject& q = out.params;
    // Both numbers may have arrived as any integer type; they are rewritten as Byte so that later
    // readers meet a single type.
    q.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(*matchType));
    q.putByte(Constants::CHALLENGE_MAP_NUM, quint8(*map));
    // Sender name and tank are not essential: a bad one is removed and the invitation still
    // stands.
    checkKey(p, q, Constants::CHALLENGE_SENDER_NAME, who, plainText);
    checkKey(p, q, Constants::CHALLENGE_TANK_TYPE, who, tankId);
    return out;
}
