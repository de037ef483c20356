/*
 * Keeps the player's progress and moves it between three forms: the fields in memory, the JSON
 * text of the local store, and the records of the server. A match result goes through
 * updateProfile, which changes the counters, then runs the achievement, score and save steps. A
 * server answer goes through applyServerProfile, which checks all of it before changing a field.
 * The update number decides between device and server: each local save raises it, and a server
 * profile with a lower number is not taken. GameData::totalMatchTypes must be set before a profile
 * is reset or loaded, because it decides which match records exist.
 */
#include "game/data/userprofile/UserProfile.h"

#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/achievements/AchievementsType.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/Utils.h"

#include "game/data/Constants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <stdexcept>

namespace {

const char* const unknownMatchType = "Trying to access an unknown MatchType Data !!";
const char* const unknownServerMatchType = "Trying to access an unknown MatchType Data from server !!";

// Adds up one counter over the match records; the getter is passed as a member pointer, so the
// five totals share this loop. The sum is unsigned 32-bit and wraps beyond that range.
template <class F> quint32 sum(const QList<MatchData>& records, F field) {
    quint32 total = 0;
    for (const MatchData& m : records)
        total += (m.*field)();
    return total;
}

QJsonArray toArray(const QList<quint32>& list) {
    QJsonArray a;
    for (quint32 v : list)
        a.append(double(v));
    return a;
}

// An element that is not a number reads as 0 but keeps its place, so the entries after it do not
// shift.
QList<quint32> fromArray(const QJsonArray& a) {
    QList<quint32> list;
    list.reserve(a.size());
    for (const QJsonValue& v : a)
        list.append(toUint32(v.toDouble()));
    return list;
}

using kf::proto::DataObject;
using kf::proto::DataType;

// The checks of the server's answer 2: each gives false with the reason of the first fault.
struct AnswerCheck {
    // Empty as long as no check has failed. It doubles as the overall verdict, so callers may
    // ignore the single results and test it at the end.
    QString fault;

    bool fail(const QString& why) {
        if (fault.isEmpty())
            fault = why;
        return false;
    }
    // Negative numbers are refused because the values are later converted to unsigned counters,
    // where -1 could not be kept as such.
    bool count(const DataObject& r, const QString& key) {
        bool isInt = false;
        const qint32 v = r.getInt(key, 0, &isInt);
        if (!isInt)
            return fail(key + QStringLiteral(" missing or not an int"));
        return v >= 0 || fail(key + QStringLiteral(" below 0"));
    }
    // Both length limits are inclusive and count UTF-16 units, so a character outside the basic
    // plane counts as two.
    bool text(const DataObject& r, const QString& key, int min, int max) {
        bool isText = false;
        const QString v = r.getUtf(key, {}, &isText);
        if (!isText)
            return fail(key + QStringLiteral(" missing or not a text"));
        if (v.size() < min || v.size() > max)
            return fail(key + QStringLiteral(" of %1 characters").arg(v.size()));
        for (QChar c : v)
            if (c.category() == QChar::Other_Control)
                return fail(key + QStringLiteral(" holds a control character"));
        return true;
    }
    bool commaList(const DataObject& r, const QString& key) {
        if (!text(r, key, 1, 512))
            return false;
        for (const QString& piece : r.getUtf(key).split(u',')) {
            // Ten digits are enough for the largest 32-bit value and cannot overflow the 64-bit
            // conversion below. So 4294967295 passes, 4294967296 fails the range test, and "1,,2"
            // fails on its empty piece.
            bool digits = !piece.isEmpty() && piece.size() <= 10;
            for (QChar c : piece)
                digits = digits && c >= u'0' && c <= u'9';
            if (!digits || piece.toULongLong() > std::numeric_limits<quint32>::max())
                return fail(key + QStringLiteral(" is not a list of whole numbers"));
        }
        return true;
    }
    // A present key must hold an array of objects; an absent one reads as empty.
    bool records(const DataObject& answer, const QString& key, QVector<DataObject>* out) {
        // The output list is left untouched here, so the caller has to pass in an empty one.
        if (!answer.contains(key))
            return true;
        bool isArray = false;
        *out = answer.getObjectArray(key, &isArray);
        return isArray || fail(key + QStringLiteral(" is not an array of records"));
    }
};

// These keys must cover what setUserProfile and setMatchDataFromServer read: those setters do no
// checks of their own and turn a missing key into a default.
const QStringList kProfileCounts = {"update_num", "bank_money", "total_coins", "total_ai"};
const QStringList kProfileLists = {"singleplayerlevels", "tanksBought", "upgradesBought"};
const QStringList kMatchCounts = {"match_type",   "match_played", "matches_won",
                                  "matches_lost", "total_kills",  "total_deaths"};

QVariantMap toVariantMap(const DataObject& record) {
    QVariantMap map;
    for (auto it = record.values().cbegin(); it != record.values().cend(); ++it) {
        if (it->type() == DataType::Utf)
            map.insert(it.key(), it->toUtf());
        else if (it->type() == DataType::Byte || it->type() == DataType::Int)
            map.insert(it.key(), double(it->toInt()));
    }
    return map;
}

} // namespace

UserProfile::UserProfile() {
    resetToNew();
}

void UserProfile::resetToNew() {
    m_updateNum = 0;
    m_isPlayerNew = true;
    m_socialID = DEFAULT_SOCIAL_ID;
    m_coins = DEFAULT_COINS;
    m_aiChips = DEFAULT_AI_CHIPS;
    m_bankMoney = DEFAULT_BANK_MONEY;
    m_globalRank = 0;
    // Each list starts with the single entry 0: one level with no stars, tank 0 and upgrade 0.
    m_singlePlayerLevels = {0};
    m_boughtTanks = {0};
    m_boughtUpgradeIDs = {0};
    m_matchesData.clear();
    // One zeroed record for each match type id from 0 up. If the total is still 0 at this moment,
    // the list stays empty and recording a match would throw.
    for (quint32 id = 0; id < GameData::totalMatchTypes; ++id) {
        MatchData m;
        m.setMatchType(id);
        m_matchesData.append(m);
    }
}

quint32 UserProfile::getTotalMatchesPlayed() const {
    return sum(m_matchesData, &MatchData::matchesPlayed);
}
quint32 UserProfile::getTotalMatchesWon() const {
    return sum(m_matchesData, &MatchData::matchesWon);
}
quint32 UserProfile::getTotalMatchesLost() const {
    return sum(m_matchesData, &MatchData::matchesLost);
}
quint32 UserProfile::getTotalKills() const {
    return sum(m_matchesData, &MatchData::kills);
}
quint32 UserProfile::getTotalDeaths() const {
    return sum(m_matchesData, &MatchData::deaths);
}

// Each entry of the list is the star count of one level, so levels with 3, 2 and 0 stars give 5.
quint32 UserProfile::getTotalStars() const {
    quint32 total = 0;
    for (quint32 stars : m_singlePlayerLevels)
        total += stars;
    return total;
}

// Searches by id instead of using the id as the index, because loaded records can stand in any
// order. The wide signed parameter lets a negative type compare correctly: it matches nothing and
// gives -1.
int UserProfile::getMatchDataIndex(qint64 matchType) const {
    for (int i = 0; i < m_matchesData.size(); ++i)
        if (m_matchesData[i].matchType() == matchType)
            return i;
    return -1;
}

// Adds one finished match to its record. Whatever is not a win counts as a loss, so each call
// raises exactly one of the two. An unknown type throws before anything changes.
void UserProfile::setMatchData(qint64 matchType, bool won, quint32 kills, quint32 deaths) {
    const int i = getMatchDataIndex(matchType);
    if (i < 0)
        throw std::invalid_argument(unknownMatchType);
    MatchData& m = m_matchesData[i];
    m.setMatchesPlayed(m.matchesPlayed() + 1);
    if (won)
        m.setMatchesWon(m.matchesWon() + 1);
    else
        m.setMatchesLost(m.matchesLost() + 1);
    m.setKills(m.kills() + kills);
    m.setDeaths(m.deaths() + deaths);
}

// Overwrites the counters with the server's totals instead of adding to them, so applying the same
// record twice gives the same result.
void UserProfile::setMatchDataFromServer(const QVariantMap& record) {
    const int i = getMatchDataIndex(toUint32(record.value("match_type").toDouble()));
    // The key's presence is tested as well, because a missing match_type reads as 0 and would
    // otherwise overwrite the record of type 0.
    if (i < 0 || !record.contains("match_type"))
        throw std::invalid_argument(unknownServerMatchType);
    MatchData& m = m_matchesData[i];
    m.setMatchesPlayed(toUint32(record.value("match_played").toDouble()));
    m.setMatchesWon(toUint32(record.value("matches_won").toDouble()));
    m.setMatchesLost(toUint32(record.value("matches_lost").toDouble()));
    m.setKills(toUint32(record.value("total_kills").toDouble()));
    m.setDeaths(toUint32(record.value("total_deaths").toDouble()));
}

QList<quint32> UserProfile::listFromCommaText(const QString& text) {
    QList<quint32> list;
    for (const QString& piece : text.split(u','))
        list.append(toUint32(piece.toDouble()));
    return list;
}

// Takes over one server profile record, replacing the balances and lists outright. The match
// records and achievement counters are not touched; applyServerProfile sets those separately.
void UserProfile::setUserProfile(const QVariantMap& record) {
    m_isPlayerNew = false;
    m_updateNum = record.value("update_num").toDouble();
    m_socialID = record.value("social_id").toString();
    m_displayName = record.value("display_name").toString();
    m_bankMoney = record.value("bank_money").toDouble();
    m_coins = toUint32(record.value("total_coins").toDouble());
    m_aiChips = toUint32(record.value("total_ai").toDouble());
    // The lists are refilled in place: callers may hold them.
    m_singlePlayerLevels.clear();
    m_singlePlayerLevels.append(listFromCommaText(record.value("singleplayerlevels").toString()));
    m_boughtTanks.clear();
    m_boughtTanks.append(listFromCommaText(record.value("tanksBought").toString()));
    m_boughtUpgradeIDs.clear();
    m_boughtUpgradeIDs.append(listFromCommaText(record.value("upgradesBought").toString()));
}

// Works in three stages: check the whole answer, compare update numbers, then apply. No field
// changes in the first two, so a Malformed or Kept outcome leaves the profile as it was.
UserProfile::ServerProfileOutcome UserProfile::applyServerProfile(const DataObject& answer) {
    AnswerCheck check;
    QVector<DataObject> profiles, matches, achievements;
    bool isInt = false;
    if (answer.getInt(QStringLiteral("id"), -1, &isInt) != 2 || !isInt)
        check.fail(QStringLiteral("not answer 2"));
    check.records(answer, QStringLiteral("profile"), &profiles);
    check.records(answer, QStringLiteral("matchdata"), &matches);
    check.records(answer, QStringLiteral("achData"), &achievements);
    for (const DataObject& r : std::as_const(profiles)) {
        for (const QString& key : kProfileCounts)
            check.count(r, key);
        for (const QString& key : kProfileLists)
            check.commaList(r, key);
        check.text(r, QStringLiteral("display_name"), 1, Constants::MAX_NAME_LENGTH);
        // An answer that belongs to another account must not replace this profile, so the id has
        // to equal the one already held.
        if (check.text(r, QStringLiteral("social_id"), 1, 64) &&
            r.getUtf(QStringLiteral("social_id")) != m_socialID)
            check.fail(QStringLiteral("social_id is not this profile's"));
    }
    for (const DataObject& r : std::as_const(matches)) {
        for (const QString& key : kMatchCounts)
            check.count(r, key);
        // Checking the type here ensures that setMatchDataFromServer finds its record below and
        // does not throw halfway through applying. The type is looked up only while no fault has
        // been found, so an ill-formed value is not reported a second time.
        if (check.fault.isEmpty() && getMatchDataIndex(r.getInt(QStringLiteral("match_type"))) < 0) {
            log(this, unknownServerMatchType);
            check.fail(QStringLiteral("unknown match type"));
        }
    }
    // Only the first achievement record is used, and only when there is one. Numbers 2 to 6 are
    // the achievements whose counts are kept in the profile itself.
    if (!achievements.isEmpty())
        for (int n = 2; n <= 6; ++n)
            check.count(achievements.first(), QStringLiteral("achievement_id_%1").arg(n));
    if (!check.fault.isEmpty()) {
        log(this, "Server profile not applied", check.fault);
        return ServerProfileOutcome::Malformed;
    }

    // The last profile record decides, since records are applied in order and the last one wins.
    // With 7 on the device, a server 6 is refused and the device's profile sent instead, while an
    // equal 7 is applied. An answer without a profile record is also Kept, even if it carries
    // match data.
    if (profiles.isEmpty() || double(profiles.last().getInt(QStringLiteral("update_num"))) < m_updateNum) {
        log(this, "Server profile is older than the device's: keeping and saving the device's", m_updateNum);
        if (ServiceHooks::saveProfileToServer)
            ServiceHooks::saveProfileToServer();
        return ServerProfileOutcome::Kept;
    }
    for (const DataObject& r : std::as_const(profiles))
        setUserProfile(toVariantMap(r));
    for (const DataObject& r : std::as_const(matches))
        setMatchDataFromServer(toVariantMap(r));
    if (!achievements.isEmpty()) {
        for (int n = 2; n <= 6; ++n)
            setAchID(n, quint32(achievements.first().getInt(QStringLiteral("achievement_id_%1").arg(n))));
        // Runs after the counters are set, so that the hook finds the new values.
        if (ServiceHooks::setAchievementsFromData)
            ServiceHooks::setAchievementsFromData();
    }
    return ServerProfileOutcome::Applied;
}

void UserProfile::clearProfile() {
    resetToNew();
}

// Books a finished match: balances and statistics first, then the steps that depend on them. Coins
// and chips are amounts to add, not new balances.
void UserProfile::updateProfile(qint64 matchType, bool iWon, quint32 coins, quint32 kills, quint32 deaths,
                                quint32 chips) {
    // Tested before the first change, so an unknown type throws with the balances and update
    // number still intact.
    if (getMatchDataIndex(matchType) < 0)
        throw std::invalid_argument(unknownMatchType);
    m_updateNum += 1;
    m_coins += coins;
    m_aiChips += chips;
    setMatchData(matchType, iWon, kills, deaths);

    if (ServiceHooks::trackAchievements) {
        // These achievements are tracked with 0 as the value, while the consecutive wins pass on
        // the stored counter, which this method does not change itself. The tracking has to follow
        // the updates above, or totals taken from the profile would lack this match.
        for (int type : {AchievementsType::MAX_COINS_COLLECTOR, AchievementsType::MAX_TROPHY_SNATCHER,
                         AchievementsType::MULTIPLAYER_FIRST_WIN, AchievementsType::KILL_DEATH_RATIO,
                         AchievementsType::MAX_KILLS})
            ServiceHooks::trackAchievements(type, 0);
        ServiceHooks::trackAchievements(AchievementsType::MULTIPLAYER_CONSECUTIVE_WINS, achID_3());
    }
    if (ServiceHooks::postScore)
        ServiceHooks::postScore();
    Utils::writeSO();
    if (ServiceHooks::saveProfileToServer)
        ServiceHooks::saveProfileToServer();
}

void UserProfile::saveProfile() {
    // Marks the device's profile as newer. After going from 7 to 8, a server answer still carrying
    // 7 is refused by applyServerProfile.
    m_updateNum += 1;
    if (ServiceHooks::postScore)
        ServiceHooks::postScore();
    Utils::writeSO();
    if (ServiceHooks::saveProfileToServer)
        ServiceHooks::saveProfileToServer();
}

// Builds the text that setFromString reads back. Its keys differ from the server's, for example
// coins here and total_coins there, so the two forms cannot be swapped. isPlayerNew is stored as
// the text true or false, because the reader parses it from a string.
QString UserProfile::getString() const {
    QJsonObject o;
    o.insert("updateNum", m_updateNum);
    o.insert("isPlayerNew", m_isPlayerNew ? "true" : "false");
    o.insert("displayName", m_displayName);
    o.insert("socialID", m_socialID);
    o.insert("coins", double(m_coins));
    o.insert("aiChips", double(m_aiChips));
    o.insert("bankMoney", m_bankMoney);
    for (int n = 1; n <= 9; ++n)
        o.insert(QStringLiteral("achID_%1").arg(n), double(achID(n)));
    o.insert("globalRank", double(m_globalRank));
    QJsonArray matches;
    for (const MatchData& m : m_matchesData)
        matches.append(m.toObj());
    o.insert("matchesData", matches);
    o.insert("singlePlayerLevels", toArray(m_singlePlayerLevels));
    o.insert("boughtTanks", toArray(m_boughtTanks));
    o.insert("boughtUpgrades", toArray(m_boughtUpgradeIDs));
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    log(this, "Object string to save", text);
    return text;
}

// Loads a stored text over the present values. Text that is not a JSON object returns false with
// no field changed; a key that is absent keeps its current value, so an incomplete text still
// loads.
bool UserProfile::setFromString(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        log(this, "stored profile is not a JSON object; keeping a new profile", error.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    auto counter = [&o](const char* key) { return toUint32(o.value(QLatin1String(key)).toDouble()); };

    if (has("updateNum"))
        m_updateNum = o.value("updateNum").toDouble();
    if (has("isPlayerNew"))
        m_isPlayerNew = Utils::getBoolFromStr(o.value("isPlayerNew").toString());
    if (has("displayName"))
        m_displayName = o.value("displayName").toString();
    if (has("socialID"))
        m_socialID = o.value("socialID").toString();
    if (has("coins"))
        m_coins = counter("coins");
    if (has("aiChips"))
        m_aiChips = counter("aiChips");
    if (has("bankMoney"))
        m_bankMoney = o.value("bankMoney").toDouble();
    for (int n = 1; n <= 9; ++n) {
        // The key is kept in a local variable because the two calls below use a pointer into its
        // buffer, which must outlive them.
        const QByteArray key = QByteArray("achID_") + QByteArray::number(n);
        if (has(key.constData()))
            setAchID(n, counter(key.constData()));
    }
    if (has("globalRank"))
        m_globalRank = counter("globalRank");
    if (has("matchesData")) {
        // The stored records replace those made by the reset; appending without clearing would
        // leave two per type, and lookups would find only the first.
        m_matchesData.clear();
        for (const QJsonValue& v : o.value("matchesData").toArray()) {
            MatchData m;
            m.setFromObj(v.toObject());
            m_matchesData.append(m);
        }
    }
    // Adds a zeroed record for each match type the text did not contain. With four types and only
    // 0 and 1 stored, 2 and 3 are appended, so that updateProfile accepts every id below the
    // total.
    for (quint32 id = 0; id < GameData::totalMatchTypes; ++id) {
        if (getMatchDataIndex(id) < 0) {
            MatchData m;
            m.setMatchType(id);
            m_matchesData.append(m);
        }
    }
    if (has("singlePlayerLevels"))
        m_singlePlayerLevels = fromArray(o.value("singlePlayerLevels").toArray());
    if (has("boughtTanks"))
        m_boughtTanks = fromArray(o.value("boughtTanks").toArray());
    if (has("boughtUpgrades"))
        m_boughtUpgradeIDs = fromArray(o.value("boughtUpgrades").toArray());
    return true;
}
