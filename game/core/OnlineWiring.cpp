#include "game/core/OnlineWiring.h"

#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/core/ServiceHooks.h"
#include "game/data/Constants.h"
#include "game/managers/DBManager.h"
#include "game/ui/singleplayergameover/GameOverLinks.h"
#include "game/utils/NumberConversion.h"

using kf::proto::DataObject;
using kf::proto::DataType;

namespace {

// "uo" on the wire: the tank and weapon ids are bytes, the statistics ints, the rest texts.
DataObject toUserObject(const QVariantMap& map) {
    DataObject uo;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& v = it.value();
        if (key == Constants::USER_TANK_TYPE || key == Constants::USER_TANK_PRIMARY_WEAPON)
            uo.putByte(key, quint8(std::clamp<qint64>(v.toLongLong(), 0, 255)));
        else if (v.typeId() == QMetaType::QString)
            uo.putUtf(key, v.toString());
        else
            uo.putInt(key, toInt32(v.toDouble()));
    }
    return uo;
}

QVariantMap toMap(const DataObject& uo) {
    QVariantMap map;
    for (auto it = uo.values().cbegin(); it != uo.values().cend(); ++it) {
        switch (it->type()) {
        case DataType::Utf:
            map.insert(it.key(), it->toUtf());
            break;
        case DataType::Byte:
        case DataType::Int:
        case DataType::Long:
            map.insert(it.key(), it->toLong());
            break;
        case DataType::Double:
            map.insert(it.key(), it->toDouble());
            break;
        case DataType::Bool:
            map.insert(it.key(), it->toBool());
            break;
        default:
            break; // nothing of "uo" is nested
        }
    }
    return map;
}

} // namespace

void OnlineWiring::install() {
    ServiceHooks::saveProfileToServer = [] { DBManager::saveProfileToServer(); };
    GameOverLinks::getPlayerActivity = [] { DBManager::getPlayerActivity(); };
    ServiceHooks::isUdpReady = [] {
        kf::ServerClient* client = Root::sfx();
        return client && client->isUdpReady();
    };
    ServiceHooks::ownUserObject = []() -> std::optional<QVariantMap> {
        kf::ServerClient* client = Root::sfx();
        bool ok = false;
        const DataObject uo = client ? client->mySelf().variables.getObject(Constants::USER_OBJECT, &ok) : DataObject();
        if (!ok)
            return std::nullopt;
        return toMap(uo);
    };
    ServiceHooks::sendUserObject = [](const QVariantMap& uo) {
        if (kf::ServerClient* client = Root::sfx()) {
            DataObject vars;
            vars.putObject(Constants::USER_OBJECT, toUserObject(uo));
            client->setUserVariables(vars);
        }
    };
}
