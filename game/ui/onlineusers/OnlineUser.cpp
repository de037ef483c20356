/*
 * Turns the user data received from the server into a record the interface can show. Each field
 * read from the user object is checked or brought into range on the way in: counts are not
 * negative, tank and weapon are valid indices, names are one short line and social ids are digits.
 * The overload for a QVariant first unwraps the network user and yields nothing if it holds
 * another type.
 */
#include "game/ui/onlineusers/OnlineUser.h"

#include "engine/ui/ImageLoader.h"
#include "game/data/BulletData.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/utils/Log.h"

#include <algorithm>

namespace {
constexpr int MAX_SOCIAL_ID_LENGTH = 32;

// A missing, unreadable or negative number counts as 0.
quint32 count(const kf::proto::DataObject& uo, const QString& key) {
    bool ok = false;
    const qint32 v = uo.getInt(key, 0, &ok);
    return ok && v > 0 ? quint32(v) : 0;
}
} // namespace

bool OnlineUser::isSocial() const {
    return loginKind == Constants::LOGIN_PROFILE_FB;
}

void OnlineUser::loadPicture(kf::ImageLoader* loader) const {
    if (!loader)
        return;
    const QString urlTemplate = Constants::PROFILE_PICTURE_URL_TEMPLATE();
    if (isSocial() && !socialId.isEmpty() && !urlTemplate.isEmpty())
        loader->setSourceWithId(urlTemplate, socialId);
    else
        loader->setSource({});
}

std::optional<kf::NetUser> OnlineUser::netUser(const QVariant& user) {
    // canConvert() also accepts types that merely convert to a network user; comparing the meta
    // types demands exactly that type.
    if (!user.isValid() || !user.canConvert<kf::NetUser>() ||
        user.metaType() != QMetaType::fromType<kf::NetUser>())
        return std::nullopt;
    return user.value<kf::NetUser>();
}

std::optional<OnlineUser> OnlineUser::read(const QVariant& user) {
    const std::optional<kf::NetUser> n = netUser(user);
    if (!n)
        return std::nullopt;
    return read(*n);
}

OnlineUser OnlineUser::read(const kf::NetUser& user) {
    OnlineUser u;
    u.user = user;
    bool ok = false;
    const kf::proto::DataObject uo = user.variables.getObject(Constants::USER_OBJECT, &ok);
    if (!ok) {
        if (!user.isItMe)
            log("OnlineUser", "a user without a readable uo", user.name);
        // The record still carries the network user, with all other fields at their defaults.
        return u;
    }
    u.displayName = plainName(uo.getUtf(Constants::USER_DISPLAY_NAME));
    const QString kind = uo.getUtf(Constants::LOGIN_PROFILE);
    // An unknown login kind is dropped and the field keeps its default.
    if (kind == Constants::LOGIN_PROFILE_FB || kind == Constants::LOGIN_PROFILE_GUEST ||
        kind == Constants::LOGIN_PROFILE_GPLUS)
        u.loginKind = kind;
    u.socialId = digitsOnly(uo.getUtf(Constants::USER_FB_ID));
    // At least 1, because std::clamp needs an upper bound not below the lower one; with no tank
    // data the type becomes 0.
    const qsizetype tanks = std::max<qsizetype>(1, GameData::tankData.size());
    u.tankType = std::clamp<qint64>(uo.getByte(Constants::USER_TANK_TYPE), 0, tanks - 1);
    u.primaryWeapon = std::clamp<qint32>(uo.getByte(Constants::USER_TANK_PRIMARY_WEAPON), 0,
                                         BulletData::PRIMARY_WEAPONS - 1);
    u.globalRank = count(uo, Constants::STATS_GLOBAL_RANK);
    u.kills = count(uo, Constants::STATS_TOTAL_KILLS);
    u.deaths = count(uo, Constants::STATS_TOTAL_DEATHS);
    u.played = count(uo, Constants::STATS_MATCHES_PLAYED);
    u.won = count(uo, Constants::STATS_MATCHES_WON);
    u.lost = count(uo, Constants::STATS_MATCHES_LOST);
    return u;
}

QString OnlineUser::plainName(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    // Runs of spaces, including those just put in for control characters, shrink to one before the
    // cut, so they use up none of the length: "A", two line feeds and "B" give "A B".
    line = line.simplified();
    return line.left(Constants::MAX_NAME_LENGTH);
}

// One wrong character rejects the whole id, so "12a4" gives an empty string and not "124";
// loadPicture() then clears the picture.
QString OnlineUser::digitsOnly(const QString& id) {
    if (id.isEmpty() || id.size() > MAX_SOCIAL_ID_LENGTH)
        return {};
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return {};
    return id;
}
