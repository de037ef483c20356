#include "game/data/userprofile/UserProfile.h"

#include "game/core/ServiceHooks.h"
#include "game/data/GameData.h"
#include "game/data/achievements/AchievementsType.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"
#include "game/utils/Utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

const char* const unknownMatchType = "Trying to access an unknown MatchType Data !!";
const char* const unknownServerMatchType = "Trying to access an unknown MatchType Data from server !!";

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

QList<quint32> fromArray(const QJsonArray& a) {
    QList<quint32> list;
    list.reserve(a.size());
    for (const QJsonValue& v : a)
        list.append(toUint32(v.toDouble()));
    return list;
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
    m_singlePlayerLevels = {0};
    m_boughtTanks = {0};
    m_boughtUpgradeIDs = {0};
    m_matchesData.clear();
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

quint32 UserProfile::getTotalStars() const {
    quint32 total = 0;
    for (quint32 stars : m_singlePlayerLevels)
        total += stars;
    return total;
}

int UserProfile::getMatchDataIndex(qint64 matchType) const {
    for (int i = 0; i < m_matchesData.size(); ++i)
        if (m_matchesData[i].matchType() == matchType)
            return i;
    return -1;
}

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

void UserProfile::setMatchDataFromServer(const QVariantMap& record) {
    const int i = getMatchDataIndex(toUint32(record.value("match_type").toDouble()));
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

void UserProfile::clearProfile() {
    resetToNew();
}

void UserProfile::updateProfile(qint64 matchType, bool iWon, quint32 coins, quint32 kills, quint32 deaths,
                                quint32 chips) {
    if (getMatchDataIndex(matchType) < 0)
        throw std::invalid_argument(unknownMatchType);
    m_updateNum += 1;
    m_coins += coins;
    m_aiChips += chips;
    setMatchData(matchType, iWon, kills, deaths);

    if (ServiceHooks::trackAchievements) {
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
    m_updateNum += 1;
    if (ServiceHooks::postScore)
        ServiceHooks::postScore();
    Utils::writeSO();
    if (ServiceHooks::saveProfileToServer)
        ServiceHooks::saveProfileToServer();
}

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
        const QByteArray key = QByteArray("achID_") + QByteArray::number(n);
        if (has(key.constData()))
            setAchID(n, counter(key.constData()));
    }
    if (has("globalRank"))
        m_globalRank = counter("globalRank");
    if (has("matchesData")) {
        m_matchesData.clear();
        for (const QJsonValue& v : o.value("matchesData").toArray()) {
            MatchData m;
            m.setFromObj(v.toObject());
            m_matchesData.append(m);
        }
    }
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
