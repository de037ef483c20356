/*
 * Builds a user from a message object, leaving isItMe at false.
 */
#include "engine/net/NetUser.h"

namespace kf {

NetUser NetUser::fromObject(const proto::DataObject& o) {
    NetUser u;
    u.id = o.getInt("id");
    u.name = o.getUtf("un");
    u.variables = o.getObject("vars");
    return u;
}

} // namespace kf
