#include "server/ServerRoom.h"

#include "server/ServerUser.h"

kf::proto::DataObject ServerRoom::toObject(const QHash<int, ServerUser*>& allUsers, int listLimit,
                                           int firstUserId) const {
    kf::proto::DataObject o;
    o.putInt("id", id);
    o.putUtf("n", name);
    o.putUtf("grp", group);
    o.putBool("game", isGame);
    o.putInt("maxu", maxUsers);
    QVector<kf::proto::DataObject> list;
    const ServerUser* first = firstUserId && contains(firstUserId) ? allUsers.value(firstUserId) : nullptr;
    if (first && listLimit > 0)
        list.append(first->toObject());
    for (int uid : users) {
        if (list.size() >= listLimit)
            break;
        if (const ServerUser* u = allUsers.value(uid); u && u != first)
            list.append(u->toObject());
    }
    o.putObjectArray("users", list);
    QVector<kf::proto::DataObject> vars;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        vars.append(it->toObject(it.key()));
    o.putObjectArray("vars", vars);
    return o;
}
