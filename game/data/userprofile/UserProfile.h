#pragma once

#include "game/data/userprofile/MatchData.h"
#include "protocol/DataObject.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// The player profile: names, balances, statistics per match type, best stars per infiltration
// level, bought tanks and upgrades, achievement counters and the update counter. One instance
// lives in GameData::playerProfile for the whole run and is changed in place. It is stored locally
// as JSON text (getString / setFromString) and is filled from the server's profile record.
//
// Booking a match or a record for a match type the profile does not hold throws
// std::invalid_argument and changes nothing.
class UserProfile {
public:
    static inline const QString ENTITY_ID = QStringLiteral("playerdata");
    static inline const QString DEFAULT_SOCIAL_ID = QStringLiteral("IS_A_GUEST");
    static inline const QString DEFAULT_DISPLAY_NAME = QStringLiteral("Guest");
    static constexpr quint32 DEFAULT_COINS = 2000;
    static constexpr quint32 DEFAULT_AI_CHIPS = 0;
    static constexpr double DEFAULT_BANK_MONEY = 0;

    // A new profile: one statistics record per match type id 0 .. GameData::totalMatchTypes - 1.
    UserProfile();

    double updateNum() const { return m_updateNum; }
    void setUpdateNum(double v) { m_updateNum = v; }
    bool isPlayerNew() const { return m_isPlayerNew; }
    void setIsPlayerNew(bool v) { m_isPlayerNew = v; }
    const QString& displayName() const { return m_displayName; }
    void setDisplayName(const QString& v) { m_displayName = v; }
    const QString& socialID() const { return m_socialID; }
    void setSocialID(const QString& v) { m_socialID = v; }
    quint32 coins() const { return m_coins; }
    void setCoins(quint32 v) { m_coins = v; }
    quint32 aiChips() const { return m_aiChips; }
    void setAiChips(quint32 v) { m_aiChips = v; }
    double bankMoney() const { return m_bankMoney; }
    void setBankMoney(double v) { m_bankMoney = v; }
    quint32 globalRank() const { return m_globalRank; }
    void setGlobalRank(quint32 v) { m_globalRank = v; }

    // Achievement counters 1 to 9 (2 friends invited, 3 multiplayer wins in a row, 4 challenges
    // accepted, 5 social shares, 6 tweets; the others are only stored and restored).
    quint32 achID(int n) const { return m_ach[index(n)]; }
    void setAchID(int n, quint32 v) { m_ach[index(n)] = v; }
    quint32 achID_2() const { return achID(2); }
    void setAchID_2(quint32 v) { setAchID(2, v); }
    quint32 achID_3() const { return achID(3); }
    void setAchID_3(quint32 v) { setAchID(3, v); }
    quint32 achID_4() const { return achID(4); }
    void setAchID_4(quint32 v) { setAchID(4, v); }
    quint32 achID_5() const { return achID(5); }
    void setAchID_5(quint32 v) { setAchID(5, v); }
    quint32 achID_6() const { return achID(6); }
    void setAchID_6(quint32 v) { setAchID(6, v); }

    // The lists are handed out for callers to change in place.
    QList<MatchData>& matchesData() { return m_matchesData; }
    const QList<MatchData>& matchesData() const { return m_matchesData; }
    void setMatchesData(const QList<MatchData>& v) { m_matchesData = v; }
    QList<quint32>& singlePlayerLevels() { return m_singlePlayerLevels; }
    const QList<quint32>& singlePlayerLevels() const { return m_singlePlayerLevels; }
    void setSinglePlayerLevels(const QList<quint32>& v) { m_singlePlayerLevels = v; }
    QList<quint32>& boughtTanks() { return m_boughtTanks; }
    const QList<quint32>& boughtTanks() const { return m_boughtTanks; }
    QList<quint32>& boughtUpgradeIDs() { return m_boughtUpgradeIDs; }
    const QList<quint32>& boughtUpgradeIDs() const { return m_boughtUpgradeIDs; }
    void setBoughtUpgradeIDs(const QList<quint32>& v) { m_boughtUpgradeIDs = v; }

    quint32 getTotalMatchesPlayed() const;
    quint32 getTotalMatchesWon() const;
    quint32 getTotalMatchesLost() const;
    quint32 getTotalKills() const;
    quint32 getTotalDeaths() const;
    // The sum of the best stars over the infiltration levels.
    quint32 getTotalStars() const;
    // Index in matchesData of the first record of that type, or -1.
    int getMatchDataIndex(qint64 matchType) const;

    // Books one match into that type's statistics.
    void setMatchData(qint64 matchType, bool won = true, quint32 kills = 0, quint32 deaths = 0);
    // Replaces one type's statistics from a server "matchdata" record.
    void setMatchDataFromServer(const QVariantMap& record);
    // Fills the profile from a server "profile" record and marks it as not new.
    void setUserProfile(const QVariantMap& record);
    // What applyServerProfile did with an answer.
    enum class ServerProfileOutcome {
        Applied,  // the server's profile, statistics and achievement counters replaced the device's
        Kept,     // the server holds no profile, or an older one: the device's stays and is saved
        Malformed // a field failed its check: nothing changed
    };
    // Applies the server's answer 2 to the profile check whole: {"id" 2, "profile" (its last record
    // counts), "matchdata", "achData" (its first record)}. Every field is checked before any is
    // applied: the record's social id must be this profile's, the display name 1 to 12 characters,
    // numbers whole and not below 0, the comma lists whole numbers, the match types known to this
    // profile. Then the update-number rule: the answer is applied only when its "update_num" is at
    // least this profile's; otherwise the device keeps its profile and saves it to the server
    // (ServiceHooks::saveProfileToServer). Applied counters of "achData" are followed by
    // ServiceHooks::setAchievementsFromData. The local store is not written.
    ServerProfileOutcome applyServerProfile(const kf::proto::DataObject& answer);

    // Back to a new profile's values, keeping the display name and the achievement counters.
    void clearProfile();

    // Books a finished match: update number, balances, statistics, then the achievements, the
    // backend score, the local store and the server save. The match type is checked first.
    void updateProfile(qint64 matchType, bool iWon, quint32 coins, quint32 kills, quint32 deaths,
                       quint32 chips = 0);
    // Saves without a match: update number, backend score, local store, server save.
    void saveProfile();

    // The stored form (JSON text).
    QString getString() const;
    // Takes the values of a stored form. A text that is not a JSON object changes nothing and
    // gives false; an absent key keeps its current value; a match type missing from the stored
    // statistics gets a new record, so every type can be booked.
    bool setFromString(const QString& text);

private:
    static int index(int n) { return qBound(1, n, 9) - 1; }
    void resetToNew();
    static QList<quint32> listFromCommaText(const QString& text);

    double m_updateNum = 0;
    bool m_isPlayerNew = true;
    QString m_displayName = DEFAULT_DISPLAY_NAME;
    QString m_socialID = DEFAULT_SOCIAL_ID;
    quint32 m_coins = DEFAULT_COINS;
    quint32 m_aiChips = DEFAULT_AI_CHIPS;
    double m_bankMoney = DEFAULT_BANK_MONEY;
    quint32 m_ach[9] = {};
    quint32 m_globalRank = 0;
    QList<MatchData> m_matchesData;
    QList<quint32> m_singlePlayerLevels;
    QList<quint32> m_boughtTanks;
    QList<quint32> m_boughtUpgradeIDs;
};
