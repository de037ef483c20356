/*
 * Passes login and logout on to the backend service and turns the profile's stored match records
 * into scores. One table ties each match type to three board names and three server tables;
 * postScore looks up the current type there and sends each figure by two routes, the backend and
 * DBManager. It only reads the profile, so a finished match has to be recorded there before the
 * call.
 */
#include "game/managers/PlayerManager.h"

#include "engine/services/NullBackendService.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/userprofile/UserProfile.h"
#include "game/managers/DBManager.h"
#include "game/utils/Log.h"
#include "game/utils/NumberConversion.h"

namespace {

const PlayerManager::TypeBoards kBoards[] = {
    {Constants::MATCH_COINS, "coinsmatcheswon", "coinsmatcheskills", "coinsmatchesdeaths",
     DBManager::COIN_COLLECTION_WONS, DBManager::COIN_COLLECTION_KILLS, DBManager::COIN_COLLECTION_DEATHS},
    {Constants::MATCH_TROPHY, "trophymatcheswon", "trophymatcheskills", "trophymatchesdeaths",
     DBManager::TROPHY_COLLECTION_WONS, DBManager::TROPHY_COLLECTION_KILLS,
     DBManager::TROPHY_COLLECTION_DEATHS},
    {Constants::MATCH_ONE_ON_ONE, "oneononematcheswon", "oneononekills", "oneononedeaths",
     DBManager::ONE_ON_ONE_WONS, DBManager::ONE_ON_ONE_KILLS, DBManager::ONE_ON_ONE_DEATHS},
};

// The totals are added over these types, in this order.
const qint64 kMultiplayerTypes[] = {Constants::MATCH_COINS, Constants::MATCH_ONE_ON_ONE,
                                    Constants::MATCH_TROPHY};

} // namespace

PlayerManager::PlayerManager() : PlayerManager(nullptr) {}

// A null backend is replaced by a NullBackendService, so m_backend is set from construction on and
// the other methods use it without a check.
PlayerManager::PlayerManager(std::shared_ptr<kf::BackendService> backend)
    : m_backend(backend ? std::move(backend) : std::make_shared<kf::NullBackendService>()) {}

PlayerManager::~PlayerManager() = default;

const PlayerManager::TypeBoards* PlayerManager::boardsOf(qint64 matchType) {
    for (const TypeBoards& b : kBoards)
        if (b.matchType == matchType)
            return &b;
    return nullptr;
}

void PlayerManager::login(const QString& key) {
    m_backend->login(key, GameData::socialAccessToken,
                     [](bool ok) { log("PlayerManager", ok ? "Login Successful" : "Login failed"); });
}

void PlayerManager::logout() {
    m_backend->logout();
}

// Returns before sending anything when there is no social login, no board row for the current
// match type, or no profile.
void PlayerManager::postScore() {
    if (!GameData::fbIsLoggedIn)
        return;
    const TypeBoards* boards = boardsOf(GameData::CURRENT_MATCH_TYPE);
    const UserProfile* profile = GameData::playerProfile.get();
    if (!boards || !profile)
        return;
    const QString name = profile->displayName();
    // Widening to qint64 keeps the whole quint32 range positive on this route; the server route
    // goes through toInt32 instead.
    auto post = [&](const char* board, quint32 value) {
        m_backend->postScore(QString::fromLatin1(board), qint64(value), name);
    };
    auto send = [](quint32 table, quint32 value) {
        DBManager::sendScoreToLeaderboard(table, toInt32(value));
    };

    // the match type's own statistics
    const int index = profile->getMatchDataIndex(boards->matchType);
    // A negative index means the profile holds no record of this type. A default MatchData then
    // stands in, so the three boards still get their posts.
    const MatchData record = index >= 0 ? profile->matchesData().at(index) : MatchData();
    post(boards->won, record.matchesWon());
    post(boards->kills, record.kills());
    post(boards->deaths, record.deaths());
    send(boards->wonTable, record.matchesWon());
    send(boards->killsTable, record.kills());
    send(boards->deathsTable, record.deaths());

    // the coin balance
    post("totalcoins", profile->coins());
    send(DBManager::TOTAL_COINS, profile->coins());

    // the totals over the multiplayer types
    quint32 won = 0, kills = 0, deaths = 0;
    // A type without a record adds nothing. With 3 coin wins, 2 trophy wins and no one-on-one
    // record, won ends at 5.
    for (qint64 type : kMultiplayerTypes) {
        const int i = profile->getMatchDataIndex(type);
        if (i < 0)
            continue;
        const MatchData& m = profile->matchesData().at(i);
        won += m.matchesWon();
        kills += m.kills();
        deaths += m.deaths();
    }
    post("multiplayermatcheswon", won);
    post("multiplayermatcheskills", kills);
    post("multiplayermatchesdeaths", deaths);
    send(DBManager::TOTAL_WONS, won);
    send(DBManager::TOTAL_KILLS, kills);
    send(DBManager::TOTAL_DEATHS, deaths);
}
