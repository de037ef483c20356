#include "server/ServerRoom.h"

#include "server/ServerUser.h"

kf::proto::DataObject ServerRoom::toObject(const QHash<int, ServerUser*>& allUsers, int listLimit) const {
    kf::proto::DataObject o;
    o.putInt("id", id);
    o.putUtf("n", name);
    o.putUtf("grp", group);
    o.putBool("game", isGame);
    o.putInt("maxu", maxUsers);
    QVector<kf::proto::DataObject> list;
    for (int uid : users) {
        if (list.size() >= listLimit)
            break;
        if (const ServerUser* u = allUsers.value(uid))
            list.append(u->toObject());
    }
    o.putObjectArray("users", list);
    QVector<kf::proto::DataObject> vars;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        vars.append(it->toObject(it.key()));
    o.putObjectArray("vars", vars);
    return o;
}
