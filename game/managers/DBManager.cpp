/*
 * Turns the profile and game data into database commands and hands them to the multiplayer client
 * without waiting for an answer. The public operations check their guard, start a parameter object
 * with command(), add their keys and pass it to send(). Commands 0 and 5 share their guard and
 * identity keys through profileCommand(), commands 3 and 4 share their whole content through
 * friendCommand(). Numbers pass through count() or whole() where the profile's range is wider than
 * the signed wire int.
 */
#include "game/managers/DBManager.h"

#include "engine/net/ServerClient.h"
#include "game/core/Root.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"
#include "protocol/DataArray.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <optional>

using kf::proto::DataArray;
using kf::proto::DataObject;
using kf::proto::DataValue;

namespace {

bool isConnected() {
    const kf::ServerClient* client = Root::sfx();
    return client && client->isConnected();
}

bool isUdpUp() {
    const kf::ServerClient* client = Root::sfx();
    return client && client->isUdpReady();
}

// The trace line of a command that is not sent: the command and the state of every guard.
void notSent(const char* what, int code) {
    log("DBManager", what, QStringLiteral("command %1").arg(code),
        QStringLiteral("database=%1").arg(Constants::ENABLE_DATABASE ? "on" : "off"),
        QStringLiteral("connected=%1").arg(isConnected() ? "yes" : "no"),
        QStringLiteral("udp=%1").arg(isUdpUp() ? "yes" : "no"),
        QStringLiteral("socialLogin=%1").arg(GameData::fbIsLoggedIn ? "yes" : "no"));
}

DataObject command(quint8 code) {
    DataObject p;
    p.putByte(Constants::EXT_DATABASE_CMD, code);
    return p;
}

void send(const DataObject& params) {
    // a request made while not connected is dropped by the client
    if (kf::ServerClient* client = Root::sfx())
        client->sendZoneExtensionRequest(Constants::EXT_DATABASE_QUERY, params);
}

// An empty list is sent as "0", never as an empty text; {1, 4, 7} becomes "1,4,7".
QString commaList(const QList<quint32>& values) {
    QStringList pieces;
    pieces.reserve(values.size());
    for (quint32 v : values)
        pieces << QString::number(v);
    return pieces.isEmpty() ? QStringLiteral("0") : pieces.join(u',');
}

// The wire's ints are signed: counters beyond their range are sent as the largest one.
qint32 count(quint32 v) {
    return qint32(std::min<quint32>(v, quint32(std::numeric_limits<qint32>::max())));
}

// Cuts the fraction and keeps the result within 0 and the largest signed int: 12.9 gives 12, -3
// gives 0 and 5e9 gives 2147483647. NaN and both infinities give 0.
qint32 whole(double v) {
    if (!std::isfinite(v) || v <= 0)
        return 0;
    // The range is tested before the cast because converting a double beyond quint32's range is
    // undefined behaviour.
    return count(v >= 4294967295.0 ? std::numeric_limits<quint32>::max() : quint32(v));
}

// Commands 0 and 5, for the social login's profile while connected: the command with "sid", "un"
// and "dn", or none (and the trace line of a command not sent).
std::optional<DataObject> profileCommand(quint8 code, const char* notSentText) {
    if (!(Constants::ENABLE_DATABASE && isConnected() && GameData::fbIsLoggedIn)) {
        notSent(notSentText, code);
        return std::nullopt;
    }
    // This test also covers the callers: once they hold a command, they use
    // GameData::playerProfile without checking it again.
    const UserProfile* profile = GameData::playerProfile.get();
    if (!profile) {
        notSent(notSentText, code);
        return std::nullopt;
    }
    DataObject p = command(code);
    p.putUtf("sid", profile->socialID());
    p.putUtf("un", GameData::myUserName);
    p.putUtf("dn", profile->displayName());
    return p;
}

// Commands 3 and 4: "pid" while logged in socially, "fids" with one friend or none.
DataObject friendCommand(quint8 code) {
    DataObject p = command(code);
    QStringList fids;
    // Without a social login, or with no friends, "fids" still goes out, as an empty array; "pid"
    // is left out only without the login.
    if (GameData::fbIsLoggedIn) {
        p.putUtf(Constants::EXT_DATABASE_PLAYER_ID, GameData::fbID);
        const QVariantList friends = GameData::fbFriends.value_or(QVariantList());
        if (!friends.isEmpty()) {
            qsizetype index = 0;
            if (friends.size() > 1) {
                // A factor r in [0, 1) picks the friend: 0.7 with 3 friends gives floor(2.1) = 2,
                // the last one. The clamp keeps the index valid even if the replaceable random
                // function returns 1.0, which would otherwise give 3. A single friend is taken
                // without drawing a number.
                const double r =
                    DBManager::random ? DBManager::random() : QRandomGenerator::global()->generateDouble();
                index = std::clamp<qsizetype>(qsizetype(std::floor(r * double(friends.size()))), 0,
                                              friends.size() - 1);
            }
            fids << friends[index].toMap().value(QStringLiteral("id")).toString();
        }
    }
    p.putUtfArray(Constants::EXT_DATABASE_FRIENDS_ID, fids);
    return p;
}

} // namespace

void DBManager::checkProfileOnServer() {
    // The refresh depends on the UDP channel alone, so it can happen even when the guard below
    // then holds the command back.
    if (isUdpUp())
        Utils::setUserStatsOnServer();
    std::optional<DataObject> p =
        profileCommand(Constants::EXT_DATABASE_NEW_PROFILE, "Profile check not sent");
    if (!p)
        return;
    // Here "md" is only the number of match records; command 5 uses the same key for the records
    // themselves.
    p->putInt("md", qint32(GameData::playerProfile->matchesData().size()));
    if (!GameData::socialAccessToken.isEmpty())
        p->putUtf("tok", GameData::socialAccessToken);
    send(*p);
}

void DBManager::saveProfileToServer() {
    if (isUdpUp())
        Utils::setUserStatsOnServer();
    // Queued ahead of the guard, so a missing connection or social login stops only command 5 and
    // not the backend save.
    if (queueBackendSave)
        queueBackendSave();
    std::optional<DataObject> command5 =
        profileCommand(Constants::EXT_DATABASE_UPDATE_PROFILE, "Profile save not sent");
    if (!command5)
        return;
    const UserProfile* profile = GameData::playerProfile.get();
    DataObject& p = *command5;
    p.putInt("bm", whole(profile->bankMoney()));
    p.putInt("tc", count(profile->coins()));
    p.putInt("tai", count(profile->aiChips()));
    p.putInt("tmp", count(profile->getTotalMatchesPlayed()));
    p.putInt("tmw", count(profile->getTotalMatchesWon()));
    p.putInt("tml", count(profile->getTotalMatchesLost()));
    p.putInt("tk", count(profile->getTotalKills()));
    p.putInt("td", count(profile->getTotalDeaths()));
    p.putUtf("spp", commaList(profile->singlePlayerLevels()));
    p.putUtf("tbo", commaList(profile->boughtTanks()));
    p.putUtf("ubo", commaList(profile->boughtUpgradeIDs()));
    p.putInt("unm", whole(profile->updateNum()));
    // One six-int array per match type, in a fixed order: type, played, won, lost, kills, deaths.
    // The position is the only label a value has, so the order must not change on this side alone.
    DataArray md;
    for (const MatchData& m : profile->matchesData())
        md.add(DataValue::fromIntArray({count(m.matchType()), count(m.matchesPlayed()), count(m.matchesWon()),
                                        count(m.matchesLost()), count(m.kills()), count(m.deaths())}));
    p.putArray("md", md);
    // Ten keys go out, ach_id_0 to ach_id_9. Ids 2 to 6 are counters kept in the profile; 0, 1, 7,
    // 8 and 9 come from the achievementValue hook, and are 0 while it is empty.
    for (int id = 0; id <= 9; ++id) {
        const bool counter = id >= 2 && id <= 6;
        const double value =
            counter ? double(profile->achID(id)) : (achievementValue ? achievementValue(id) : 0.0);
        p.putInt(QStringLiteral("ach_id_%1").arg(id), whole(value));
    }
    send(p);
}

void DBManager::getLeaderBoard(const QString& order) {
    if (!(Constants::ENABLE_DATABASE && isUdpUp()))
        return notSent("Leaderboard not connected", Constants::EXT_DATABASE_LEADERBOARD);
    DataObject p = command(Constants::EXT_DATABASE_LEADERBOARD);
    p.putUtf(Constants::EXT_LEADERBOARD_ORDER, order);
    send(p);
}

void DBManager::getPlayerActivity() {
    // No guard and no trace line here: with no client, send() simply does nothing.
    send(friendCommand(Constants::EXT_DATABASE_GET_PLAYER_ACTIVITY));
}

void DBManager::getFriendsAchievementData() {
    send(friendCommand(Constants::EXT_DATABASE_GET_FRIEND_ACHIEVEMENT));
}

void DBManager::saveFeedbackToServer(const QString& text) {
    if (!(Constants::ENABLE_DATABASE && isConnected()))
        return notSent("Feedback not sent", Constants::SUBMIT_FEEDBACK);
    const UserProfile* profile = GameData::playerProfile.get();
    DataObject p = command(Constants::SUBMIT_FEEDBACK);
    // "sid" holds a social id only in the first case; otherwise it is a display name, the default
    // one when there is no profile.
    if (GameData::fbIsLoggedIn && profile)
        p.putUtf("sid", profile->socialID());
    else
        p.putUtf("sid", profile ? profile->displayName() : UserProfile::DEFAULT_DISPLAY_NAME);
    p.putUtf("feed", text);
    send(p);
}

void DBManager::sendScoreToLeaderboard(quint32 leaderboardId, qint32 score) {
    if (!(Constants::ENABLE_DATABASE && isConnected() && GameData::fbIsLoggedIn))
        return notSent("Leaderboard not connected", Constants::EXT_DATABASE_SUBMIT_LEADERBOARD_SCORE);
    // TOTAL_COINS is the highest table id, so one comparison is enough for an unsigned value: 12
    // passes, 13 is refused. It also guarantees that the cast to a byte below loses nothing.
    if (leaderboardId > TOTAL_COINS)
        return log("DBManager", "Unknown leaderboard table", leaderboardId);
    DataObject p = command(Constants::EXT_DATABASE_SUBMIT_LEADERBOARD_SCORE);
    p.putByte("tableid", quint8(leaderboardId));
    p.putInt("score", score);
    p.putUtf("sid", GameData::fbID);
    send(p);
}
