#pragma once

#include "protocol/DataObject.h"

#include <QString>

// Who a user is, as others see it in the user variable "uo": the login kind "lp" and the social
// id "ufi" are the server's to say. With a social id bound to the session, "ufi" is that id and
// "lp" is "LPFb"; without one there is no "ufi", and a claimed "LPFb" reads "LPG".
struct UserIdentity {
    // Rewrites "uo" of a user's variables; true when it changed.
    static bool apply(kf::proto::DataObject& variables, const QString& socialId);
};
