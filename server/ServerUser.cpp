#include "server/ServerUser.h"

kf::proto::DataObject ServerUser::toObject() const {
    kf::proto::DataObject o;
    o.putInt("id", id);
    o.putUtf("un", name);
    o.putObject("vars", variables);
    return o;
}
