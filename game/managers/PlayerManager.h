#pragma once

#include <QString>

#include <memory>

namespace kf {
class BackendService;
}

// The backend player statistics: the player's login to the hosted game-backend service after a
// social login, and after every booked match the multiplayer statistics posted twice, to the
// thirteen named leaderboards of the backend and as database command 8 to the server. One object,
// made first of Root's managers and reached through Root::playerManager().
//
// Every post is sent and forgotten. Nothing is posted for a player not logged in socially, nor
// after a match of a type other than coin collection (0), capture the trophy (1) and one on one
// (5). A booked match posts the three statistics of its type (won, kills, deaths), the coin
// balance, and the three totals over types 0, 5 and 1: seven backend scores and seven commands 8,
// each a running total under the display name of the moment.
class PlayerManager {
public:
    // The leaderboards of one match type: its won, kills and deaths boards, in posting order.
    struct TypeBoards {
        qint64 matchType;
        const char* won;
        const char* kills;
        const char* deaths;
        quint32 wonTable, killsTable, deathsTable;
    };

    // Without a backend service: the backend posts go nowhere.
    PlayerManager();
    explicit PlayerManager(std::shared_ptr<kf::BackendService> backend);
    virtual ~PlayerManager();

    // Logs in to the backend with the key (the social id), proven by the social login's token
    // (GameData::socialAccessToken); "[PlayerManager] Login Successful" or "Login failed" follows.
    virtual void login(const QString& key);
    // Ends the player's part of the backend (after a social logout).
    virtual void logout();
    virtual void postScore();

    kf::BackendService* backend() const { return m_backend.get(); }
    // The boards of match types 0, 1 and 5.
    static const TypeBoards* boardsOf(qint64 matchType);

private:
    std::shared_ptr<kf::BackendService> m_backend;
};
