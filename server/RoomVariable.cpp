/*
 * Packs a room variable for sending and leaves ownerId out of the object.
 */
#include "server/RoomVariable.h"

kf::proto::DataObject RoomVariable::toObject(const QString& name) const {
    kf::proto::DataObject o;
    o.putUtf("n", name);
    o.put("v", value);
    o.putBool("pst", persistent);
    return o;
}
