/*
 * Works on a copy of the "uo" object and stores it back only when it differs, so a true result
 * tells the caller that there is something to announce.
 */
#include "server/UserIdentity.h"

namespace {
const QString kUserObject = QStringLiteral("uo");
const QString kSocialId = QStringLiteral("ufi");
const QString kLoginKind = QStringLiteral("lp");
const QString kSocialLogin = QStringLiteral("LPFb");
const QString kGuestLogin = QStringLiteral("LPG");
} // namespace

bool UserIdentity::apply(kf::proto::DataObject& variables, const QString& socialId) {
    bool isObject = false;
    kf::proto::DataObject uo = variables.getObject(kUserObject, &isObject);
    // Variables without a "uo" object stay as they are; none is created, even with a social id
    // bound.
    if (!isObject)
        return false;
    const kf::proto::DataObject before = uo;
    if (!socialId.isEmpty()) {
        uo.putUtf(kSocialId, socialId);
        uo.putUtf(kLoginKind, kSocialLogin);
    } else {
        uo.remove(kSocialId);
        if (uo.getUtf(kLoginKind) == kSocialLogin)
            uo.putUtf(kLoginKind, kGuestLogin);
    }
    if (uo == before)
        return false;
    variables.putObject(kUserObject, uo);
    return true;
}
