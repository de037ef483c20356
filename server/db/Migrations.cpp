/*
 * Builds the list of schema steps for one kind of database. The statements are written once, with
 * markers where the column types of the databases differ, and the markers are replaced when the
 * list is requested. Within a step the order of statements matters, because a table must exist
 * before another refers to it or an index is made on it: accounts precedes friendships, and
 * profiles precedes match_data.
 */
#include "server/db/Migrations.h"

#include "server/db/BackendMigrations.h"

namespace {

// Version 1: accounts of the identity provider with friends, pictures and authorization codes;
// the game's profiles, statistics per match type, leaderboard tables and feedback.
const char* const kVersion1[] = {
    "CREATE TABLE accounts ("
    " social_id TEXT PRIMARY KEY,"
    " display_name TEXT NOT NULL,"
    " password_hash TEXT NOT NULL,"
    " picture {blob},"
    " picture_type TEXT,"
    " created_at BIGINT NOT NULL)",

    "CREATE TABLE friendships ("
    " social_id TEXT NOT NULL REFERENCES accounts (social_id) ON DELETE CASCADE,"
    " friend_id TEXT NOT NULL REFERENCES accounts (social_id) ON DELETE CASCADE,"
    " PRIMARY KEY (social_id, friend_id))",

    "CREATE TABLE auth_codes ("
    " code_hash TEXT PRIMARY KEY,"
    " social_id TEXT NOT NULL,"
    " client_id TEXT NOT NULL,"
    " redirect_uri TEXT NOT NULL,"
    " code_challenge TEXT NOT NULL,"
    " challenge_method TEXT NOT NULL,"
    " expires_at BIGINT NOT NULL)",

    "CREATE INDEX auth_codes_expiry ON auth_codes (expires_at)",

    "CREATE TABLE profiles ("
    " social_id TEXT PRIMARY KEY,"
    " user_name TEXT NOT NULL,"
    " display_name TEXT NOT NULL,"
    " bank_money BIGINT NOT NULL,"
    " total_coins BIGINT NOT NULL,"
    " total_ai BIGINT NOT NULL,"
    " matches_played BIGINT NOT NULL,"
    " matches_won BIGINT NOT NULL,"
    " matches_lost BIGINT NOT NULL,"
    " total_kills BIGINT NOT NULL,"
    " total_deaths BIGINT NOT NULL,"
    " singleplayerlevels TEXT NOT NULL,"
    " tanks_bought TEXT NOT NULL,"
    " upgrades_bought TEXT NOT NULL,"
    " update_num BIGINT NOT NULL,"
    " ach_0 BIGINT NOT NULL, ach_1 BIGINT NOT NULL, ach_2 BIGINT NOT NULL, ach_3 BIGINT NOT NULL,"
    " ach_4 BIGINT NOT NULL, ach_5 BIGINT NOT NULL, ach_6 BIGINT NOT NULL, ach_7 BIGINT NOT NULL,"
    " ach_8 BIGINT NOT NULL, ach_9 BIGINT NOT NULL,"
    " updated_at BIGINT NOT NULL)",

    "CREATE TABLE match_data ("
    " social_id TEXT NOT NULL REFERENCES profiles (social_id) ON DELETE CASCADE,"
    " match_type INTEGER NOT NULL,"
    " match_played BIGINT NOT NULL,"
    " matches_won BIGINT NOT NULL,"
    " matches_lost BIGINT NOT NULL,"
    " total_kills BIGINT NOT NULL,"
    " total_deaths BIGINT NOT NULL,"
    " PRIMARY KEY (social_id, match_type))",

    // One row per leaderboard table and player; a score's time is when it last changed.
    "CREATE TABLE scores ("
    " table_id INTEGER NOT NULL,"
    " social_id TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " updated_at BIGINT NOT NULL,"
    " PRIMARY KEY (table_id, social_id))",

    // The ranking order itself: a top ten reads ten index entries, however many players there are.
    "CREATE INDEX scores_rank ON scores (table_id, score DESC, updated_at, social_id)",

    "CREATE TABLE feedback ("
    " id {id},"
    " sender TEXT NOT NULL,"
    " social_id TEXT,"
    " user_name TEXT NOT NULL,"
    " text TEXT NOT NULL,"
    " created_at BIGINT NOT NULL)",
};

// Replaces the two markers in each statement, so "picture {blob}" becomes "picture BYTEA" for
// PostgreSQL and "picture BLOB" otherwise. A statement without markers passes through unchanged.
QStringList forKind(const QStringList& statements, Database::Kind kind) {
    const bool pg = kind == Database::Kind::Postgres;
    QStringList out;
    // The loop variable is a copy on purpose: replace() works in place and the list passed in is
    // const.
    for (QString sql : statements) {
        sql.replace(QLatin1String("{blob}"), pg ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
        // The marker stands for type and primary key together, so a table that uses it must not
        // declare another primary key. GENERATED ALWAYS makes PostgreSQL refuse an insert that
        // names its own id, so inserts leave that column out.
        sql.replace(QLatin1String("{id}"),
                    pg ? QLatin1String("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                       : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
        out << sql;
    }
    return out;
}

} // namespace

// Both steps go through forKind, so the statements of backendSchemaStep() may use the same
// markers. A new step is appended with the next version number and needs the same call if it uses
// them.
QVector<Migration> schemaMigrations(Database::Kind kind) {
    return {
        {1, forKind(QStringList(std::begin(kVersion1), std::end(kVersion1)), kind)},
        {2, forKind(backendSchemaStep(), kind)},
    };
}
