/*
 * Builds the object that describes a room to a client, with as much of its user list as the budget
 * holds and its variables in full. The budget counts sizes stored in the users, so
 * ServerUser::measure has to run before.
 */
#include "server/ServerRoom.h"

#include "server/ServerUser.h"

kf::proto::DataObject ServerRoom::toObject(const QHash<int, ServerUser*>& allUsers, const ListBudget& budget,
                                           int firstUserId, QVector<int>* listed) const {
    kf::proto::DataObject o;
    o.putInt("id", id);
    o.putUtf("n", name);
    o.putUtf("grp", group);
    o.putBool("game", isGame);
    o.putInt("maxu", maxUsers);
    QVector<kf::proto::DataObject> list;
    qint64 bytes = 0, values = 0;
    const auto add = [&](const ServerUser* u) {
        // With 100 bytes allowed and users of 40, 50 and 30 bytes, the third would make 120, so
        // the list ends after two.
        if (list.size() >= budget.users || bytes + u->objectBytes > budget.bytes ||
            values + u->objectValues > budget.values)
            return false;
        bytes += u->objectBytes;
        values += u->objectValues;
        list.append(u->toObject());
        if (listed)
            listed->append(u->id);
        return true;
    };
    // An id that is not in this room is ignored.
    const ServerUser* first = firstUserId && contains(firstUserId) ? allUsers.value(firstUserId) : nullptr;
    if (first)
        add(first);
    for (int uid : users) {
        const ServerUser* u = allUsers.value(uid);
        if (u && u != first && !add(u))
            break;
    }
    o.putObjectArray("users", list);
    QVector<kf::proto::DataObject> vars;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        vars.append(it->toObject(it.key()));
    o.putObjectArray("vars", vars);
    return o;
}
