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
    return {};
}

QVariantMap ServerValues::toVariantMap(const DataObject& object) {
    QVariantMap map;
    for (auto it = object.values().cbegin(); it != object.values().cend(); ++it)
        map.insert(it.key(), toVariant(it.value()));
    return map;
}

std::optional<DataValue> ServerValues::fromVariant(const QVariant& value) {
    if (!value.isValid())
        return DataValue();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return DataValue::fromBool(value.toBool());
    case QMetaType::UChar:
        return DataValue::fromByte(value.value<quint8>());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return DataValue::fromInt(value.toInt());
    case QMetaType::UInt: {
        const qint64 v = value.toLongLong();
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
        for (const QVariant& v : list)
            if (const auto converted = fromVariant(v))
                array.add(*converted);
        return DataValue::fromArray(array);
    }
    default:
        if (value.metaType() == QMetaType::fromType<QList<int>>())
            return DataValue::fromIntArray(value.value<QList<int>>());
        return std::nullopt;
    }
}

DataObject ServerValues::fromVariantMap(const QVariantMap& map) {
    DataObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (const auto v = fromVariant(it.value()))
            object.put(it.key(), *v);
        else
            log("ServerValues", "value of no wire type left out", it.key());
    }
    return object;
}

// ---- checks --------------------------------------------------------------------------------

namespace {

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
    const DataType t = o.typeOf(key);
    if (t != DataType::Byte && t != DataType::Int && t != DataType::Long)
        return std::nullopt;
    return o.getLong(key);
}

bool isDigits(const QString& text) {
    if (text.isEmpty() || text.size() > ServerValues::MAX_SOCIAL_ID_LENGTH)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The ids of the garage's primary weapons (its first weapon slot), from the parsed garage data.
QSet<qint64> primaryWeaponIds() {
    QSet<qint64> ids;
    const kf::AssetManager* store = Root::assets();
    if (!store || !store->hasXml(QStringLiteral("GarageData")))
        return ids;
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
    log("ServerValues", "dropped a bad value from", who, key, value.debugString());
}

DataObject checkedUserObject(const DataObject& uo, const QString& who) {
    DataObject out = uo;
    const QString& name = Constants::USER_DISPLAY_NAME;
    if (uo.contains(name)) {
        if (uo.typeOf(name) == DataType::Utf) {
            out.putUtf(name, ServerValues::plainName(uo.getUtf(name)));
        } else {
            drop(who, name, uo.value(name));
            out.remove(name);
        }
    }
    const QString& tank = Constants::USER_TANK_TYPE;
    if (uo.contains(tank)) {
        const auto v = wholeNumber(uo, tank);
        if (v && *v >= 0 && *v < GameData::tankData.size()) {
            out.putByte(tank, quint8(*v));
        } else {
            drop(who, tank, uo.value(tank));
            out.remove(tank);
        }
    }
    const QString& weapon = Constants::USER_TANK_PRIMARY_WEAPON;
    if (uo.contains(weapon)) {
        const auto v = wholeNumber(uo, weapon);
        if (v && *v >= 0 && *v <= 255 && primaryWeaponIds().contains(*v)) {
            out.putByte(weapon, quint8(*v));
        } else {
            drop(who, weapon, uo.value(weapon));
            out.remove(weapon);
        }
    }
    const QString& social = Constants::USER_FB_ID;
    if (uo.contains(social) && !(uo.typeOf(social) == DataType::Utf && isDigits(uo.getUtf(social)))) {
        drop(who, social, uo.value(social));
        out.remove(social);
    }
    const QString& kind = Constants::LOGIN_PROFILE;
    if (uo.contains(kind)) {
        const QString k = uo.getUtf(kind);
        if (uo.typeOf(kind) != DataType::Utf || (k != Constants::LOGIN_PROFILE_GUEST && k != Constants::LOGIN_PROFILE_FB)) {
            drop(who, kind, uo.value(kind));
            out.remove(kind);
        }
    }
    for (const QString& stat : {Constants::STATS_GLOBAL_RANK, Constants::STATS_MATCHES_PLAYED,
                                Constants::STATS_MATCHES_WON, Constants::STATS_MATCHES_LOST,
                                Constants::STATS_TOTAL_KILLS, Constants::STATS_TOTAL_DEATHS}) {
        if (!uo.contains(stat))
            continue;
        const auto v = wholeNumber(uo, stat);
        if (v && *v >= 0 && *v <= std::numeric_limits<qint32>::max()) {
            out.putInt(stat, qint32(*v));
        } else {
            drop(who, stat, uo.value(stat));
            out.remove(stat);
        }
    }
    return out;
}

} // namespace

QString ServerValues::plainName(const QString& name) {
    return Utils::cutDisplayName(oneLine(name));
}

kf::NetUser ServerValues::checkedUser(const kf::NetUser& user) {
    if (user.isItMe || !user.variables.contains(Constants::USER_OBJECT))
        return user;
    kf::NetUser out = user;
    bool ok = false;
    const DataObject uo = user.variables.getObject(Constants::USER_OBJECT, &ok);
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
        log("ServerValues", "dropped an invitation with a bad value from", who, key, p.value(key).debugString());
        return std::nullopt;
    };
    const QString room = p.getUtf(Constants::CHALLENGE_ROOM_NAME);
    if (p.typeOf(Constants::CHALLENGE_ROOM_NAME) != DataType::Utf || room.isEmpty() ||
        room.size() > MAX_ROOM_NAME_LENGTH || oneLine(room) != room)
        return refuse(Constants::CHALLENGE_ROOM_NAME);
    const auto matchType = wholeNumber(p, Constants::CHALLENGE_MATCH_TYPE);
    if (!matchType || !isMultiplayerType(*matchType))
        return refuse(Constants::CHALLENGE_MATCH_TYPE);
    const auto map = wholeNumber(p, Constants::CHALLENGE_MAP_NUM);
    if (!map || *map < 1 || *map > qint64(GameData::totalMaps))
        return refuse(Constants::CHALLENGE_MAP_NUM);
    if (invitation.secondsForAnswer < 1 || invitation.secondsForAnswer > MAX_ANSWER_SECONDS) {
        log("ServerValues", "dropped an invitation with a bad answer time from", who, invitation.secondsForAnswer);
        return std::nullopt;
    }

    kf::NetInvitation out = invitation;
    out.inviter = checkedUser(invitation.inviter);
    DataObject& q = out.params;
    q.putByte(Constants::CHALLENGE_MATCH_TYPE, quint8(*matchType));
    q.putByte(Constants::CHALLENGE_MAP_NUM, quint8(*map));
    const QString& sender = Constants::CHALLENGE_SENDER_NAME;
    if (p.typeOf(sender) == DataType::Utf) {
        q.putUtf(sender, plainName(p.getUtf(sender)));
    } else if (p.contains(sender)) {
        drop(who, sender, p.value(sender));
        q.remove(sender);
    }
    const QString& tank = Constants::CHALLENGE_TANK_TYPE;
    if (p.contains(tank)) {
        const auto v = wholeNumber(p, tank);
        if (v && *v >= 0 && *v < GameData::tankData.size()) {
            q.putByte(tank, quint8(*v));
        } else {
            drop(who, tank, p.value(tank));
            q.remove(tank);
        }
    }
    return out;
}
