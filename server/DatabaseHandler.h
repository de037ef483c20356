#pragma once

#include "protocol/DataObject.h"

#include <functional>
#include <optional>

struct ServerUser;

// The zone extension's database commands ("dbq"). The handler answers through `reply` (the answer
// goes back as "dbr") or not at all. Every statement it runs is prepared with bound values. It may
// bind a social id to the user (Zone::bindSocialId).
class DatabaseHandler {
public:
    using Reply = std::function<void(const kf::proto::DataObject& answer)>;
    virtual ~DatabaseHandler() = default;
    virtual void handle(ServerUser& user, const kf::proto::DataObject& command, const Reply& reply) = 0;
};
