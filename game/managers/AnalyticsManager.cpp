/*
 * Builds the property objects of the game's analytics events and hands them to the backend
 * service. The three event builders gather their values from their arguments, from GameData and
 * from the player's profile, and pass through logEvent, which turns booleans into text before the
 * backend sees them. Error reports skip that step and go straight to the backend. init starts the
 * backend; the logging methods do not look at the initialised flag, so the caller has to run init
 * first if the backend needs it.
 */
#include "game/managers/AnalyticsManager.h"

#include "engine/services/NullBackendService.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/utils/Utils.h"

namespace {

// The one spelling of a boolean in a report, shared by logEvent and the builders so that both send
// the same text.
QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The matches played of one match type in the profile; 0 when it holds none.
qint64 matchesPlayed(const UserProfile& profile, qint64 matchType) {
    // A negative index means the profile has no record of this match type; it must not reach at(),
    // which requires a valid index.
    const int index = profile.getMatchDataIndex(matchType);
    return index < 0 ? 0 : qint64(profile.matchesData().at(index).matchesPlayed());
}

} // namespace

AnalyticsManager::AnalyticsManager() : m_backend(std::make_shared<kf::NullBackendService>()) {}

// A null backend is replaced by one that does nothing, so m_backend is never null and the methods
// below call it unchecked.
AnalyticsManager::AnalyticsManager(std::shared_ptr<kf::BackendService> backend, const kf::BackendSettings& settings)
    : m_backend(backend ? std::move(backend) : std::make_shared<kf::NullBackendService>()), m_settings(settings) {}

AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::init() {
    m_backend->start(m_settings.gameId, m_settings.gameKey, Constants::VERSION_NO);
    m_initialised = true;
}

void AnalyticsManager::logEvent(const QString& eventID, const QVariantMap& data) {
    // Works on a copy, as the caller's map is const. Only values at the top level are converted: a
    // boolean inside a nested map or list keeps its type.
    QVariantMap properties = data;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.value().typeId() == QMetaType::Bool)
            it.value() = flag(it.value().toBool());
    m_backend->logEvent(eventID, properties);
}

void AnalyticsManager::logLog(const QVariantMap& error, const QString& message) {
    m_backend->logError(error, message);
}

void AnalyticsManager::logMultiPlayerGameOverEvent(qint64 matchType, bool iWon, bool isUserQuit, quint32 coins,
                                                   quint32 kills, quint32 deaths, bool isMatchTimeOver) {
    // The counts are widened to qint64 so that the full quint32 range stays positive: 4294967295
    // is sent as that number, not as -1. A match type without a name is sent as its number in
    // text, so an unnamed type 42 becomes "42". The tank and weapon ids are those held by GameData
    // at the moment of the call, so log before they change.
    logEvent(MULTI_PLAYER_GAME_OVER,
             {{QStringLiteral("Won"), flag(iWon)},
              {QStringLiteral("UserLeftTheGame"), flag(isUserQuit)},
              {QStringLiteral("CoinsCollected"), qint64(coins)},
              {QStringLiteral("Kills"), qint64(kills)},
              {QStringLiteral("Deaths"), qint64(deaths)},
              {QStringLiteral("MatchType"), Utils::getMatchName(matchType).value_or(QString::number(matchType))},
              {QStringLiteral("CurrentTankId"), QString::number(GameData::currentTankNum)},
              {QStringLiteral("CurrentPrimaryWeaponId"), QString::number(GameData::primaryWeaponID)},
              {QStringLiteral("IsMatchTimeOver"), flag(isMatchTimeOver)}});
}

void AnalyticsManager::logSinglePlayerGameOverEvent(int level, bool won, bool userQuit, quint32 coins,
                                                    quint32 chips, quint32 kills, quint32 deaths, quint32 stars,
                                                    bool matchTimeOver, quint32 gameTime) {
    // The level is part of the event's name, not a property: level 3 is logged as
    // "SinglePlayerGameOverLevel_3". The stars are sent as text, unlike the other counts.
    logEvent(SINGLE_PLAYER_GAME_OVER_LEVEL + QString::number(level),
             {{QStringLiteral("Won"), flag(won)},
              {QStringLiteral("UserLeftTheGame"), flag(userQuit)},
              {QStringLiteral("CoinsCollected"), qint64(coins)},
              {QStringLiteral("ChipsCollected"), qint64(chips)},
              {QStringLiteral("Kills"), qint64(kills)},
              {QStringLiteral("Deaths"), qint64(deaths)},
              {QStringLiteral("Stars"), QString::number(stars)},
              {QStringLiteral("CurrentGameTime"), qint64(gameTime)},
              {QStringLiteral("CurrentTankId"), QString::number(GameData::currentTankNum)},
              {QStringLiteral("CurrentPrimaryWeaponId"), QString::number(GameData::primaryWeaponID)},
              {QStringLiteral("IsMatchTimeOver"), flag(matchTimeOver)}});
}

void AnalyticsManager::logUpgradeBoughtEvent(const QString& upgradeId) {
    // Stays empty when no profile is loaded; the purchase is still logged, only without balances
    // and statistics.
    QVariantMap properties;
    if (const UserProfile* profile = GameData::playerProfile.get()) {
        // "SinglePlayerLevel" is the number of level records in the profile: with four records it
        // is 4, whatever levels they stand for.
        properties = {{QStringLiteral("CurrentCoins"), qint64(profile->coins())},
                      {QStringLiteral("CurrentChips"), qint64(profile->aiChips())},
                      {QStringLiteral("SinglePlayerLevel"), qint64(profile->singlePlayerLevels().size())},
                      {QStringLiteral("MatchesPlayed"), qint64(profile->getTotalMatchesPlayed())},
                      {QStringLiteral("MatchesWon"), qint64(profile->getTotalMatchesWon())},
                      {QStringLiteral("MatchesLost"), qint64(profile->getTotalMatchesLost())},
                      {QStringLiteral("TotalStars"), qint64(profile->getTotalStars())},
                      {QStringLiteral("OneOnOneMatchesPlayed"), matchesPlayed(*profile, Constants::MATCH_ONE_ON_ONE)},
                      {QStringLiteral("CoinsCollectionMatchesPlayed"), matchesPlayed(*profile, Constants::MATCH_COINS)},
                      {QStringLiteral("TrophyCollectionMatchesPlayed"), matchesPlayed(*profile, Constants::MATCH_TROPHY)},
                      {QStringLiteral("InfiltrationMatchesPlayed"),
                       matchesPlayed(*profile, Constants::MATCH_INFILTRATE)},
                      {QStringLiteral("PracticeMatchesPlayed"), matchesPlayed(*profile, Constants::MATCH_PRACTICE)}};
    }
    logEvent(UPGRADE_BOUGHT_EVENT + upgradeId, properties);
}
