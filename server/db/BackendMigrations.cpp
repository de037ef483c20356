#include "server/db/BackendMigrations.h"

const QStringList& backendSchemaStep() {
    static const QStringList step = {
        // One saved entity per player and entity name; its data is the JSON text the game sent.
        "CREATE TABLE backend_entities ("
        " social_id TEXT NOT NULL,"
        " entity TEXT NOT NULL,"
        " data TEXT NOT NULL,"
        " updated_at BIGINT NOT NULL,"
        " PRIMARY KEY (social_id, entity))",

        // The named leaderboards: one row per board and player; a score's time is when it last changed.
        "CREATE TABLE backend_scores ("
        " leaderboard TEXT NOT NULL,"
        " social_id TEXT NOT NULL,"
        " player_name TEXT NOT NULL,"
        " score BIGINT NOT NULL,"
        " updated_at BIGINT NOT NULL,"
        " PRIMARY KEY (leaderboard, social_id))",

        "CREATE INDEX backend_scores_rank ON backend_scores (leaderboard, score DESC, updated_at, social_id)",

        // Analytics events and error reports as the game sends them (JSON texts), with the player
        // when the request carried a good token.
        "CREATE TABLE backend_events ("
        " id {id},"
        " game_id TEXT NOT NULL,"
        " social_id TEXT,"
        " name TEXT NOT NULL,"
        " properties TEXT NOT NULL,"
        " created_at BIGINT NOT NULL)",

        "CREATE TABLE backend_errors ("
        " id {id},"
        " game_id TEXT NOT NULL,"
        " social_id TEXT,"
        " error TEXT NOT NULL,"
        " message TEXT NOT NULL,"
        " created_at BIGINT NOT NULL)",

        // App requests (invitations to the game) from one account to a friend, one row per friend.
        "CREATE TABLE app_requests ("
        " id {id},"
        " from_id TEXT NOT NULL REFERENCES accounts (social_id) ON DELETE CASCADE,"
        " to_id TEXT NOT NULL REFERENCES accounts (social_id) ON DELETE CASCADE,"
        " title TEXT NOT NULL,"
        " message TEXT NOT NULL,"
        " created_at BIGINT NOT NULL)",

        "CREATE INDEX app_requests_to ON app_requests (to_id, created_at)",
    };
    return step;
}
