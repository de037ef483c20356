/*
 * Builds the user's object and measures what it costs to send.
 */
#include "server/ServerUser.h"

#include "protocol/Codec.h"

kf::proto::DataObject ServerUser::toObject() const {
    kf::proto::DataObject o;
    o.putInt("id", id);
    o.putUtf("un", name);
    o.putObject("vars", variables);
    return o;
}

// Has to run again after a change, since ServerRoom::toObject budgets with these numbers.
void ServerUser::measure() {
    const kf::proto::DataObject o = toObject();
    objectBytes = int(kf::proto::Codec::encode(o).size());
    objectValues = kf::proto::Codec::measure(o).values;
}
