#include "store/Migrations.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<Migration, 5> kMigrations = {{
    {1,
     "CREATE TABLE users ("
     "  id @ID@,"
     "  name TEXT NOT NULL UNIQUE,"
     "  alias TEXT NOT NULL,"
     "  pass_hash TEXT NOT NULL,"
     "  locked INTEGER NOT NULL DEFAULT 0);"
     "CREATE TABLE tournaments ("
     "  id @ID@,"
     "  title TEXT NOT NULL,"
     "  start_time BIGINT NOT NULL,"
     "  days INTEGER NOT NULL,"
     "  seed BIGINT NOT NULL,"
     "  table_size INTEGER NOT NULL);"
     "CREATE TABLE results ("
     "  tour_id BIGINT NOT NULL REFERENCES tournaments(id),"
     "  user_id BIGINT NOT NULL REFERENCES users(id),"
     "  score BIGINT NOT NULL,"
     "  days DOUBLE PRECISION NOT NULL,"
     "  log TEXT NOT NULL,"
     "  PRIMARY KEY (tour_id, user_id));"
     "CREATE INDEX results_by_rank ON results (tour_id, score DESC, days)"},
    // Tournaments from before verification keep accepting logs without moves.
    {3, "ALTER TABLE tournaments ADD COLUMN verified INTEGER NOT NULL DEFAULT 0"},
    // A tournament can be ended before its days are up.
    {4,
     "ALTER TABLE tournaments ADD COLUMN end_time BIGINT NOT NULL DEFAULT 0;"
     "UPDATE tournaments SET end_time = start_time + days * 86400"},
    // The copy check finds a log by its hash instead of comparing every log of the tournament;
    // rows stored before keep 0, and the check still compares those.
    {5,
     "ALTER TABLE results ADD COLUMN log_hash BIGINT NOT NULL DEFAULT 0;"
     "CREATE INDEX results_by_log ON results (tour_id, log_hash)"},
    // The table's order read from one index, alias included, so no query sorts: each result
    // keeps its player's alias.
    {6,
     "ALTER TABLE results ADD COLUMN alias TEXT NOT NULL DEFAULT '';"
     "UPDATE results SET alias = (SELECT u.alias FROM users u WHERE u.id = results.user_id);"
     "DROP INDEX results_by_rank;"
     "CREATE INDEX results_in_order ON results (tour_id, score DESC, days, alias)"},
}};

}  // namespace

std::span<const Migration> Migrations() { return kMigrations; }

int LatestSchemaVersion() { return kMigrations.back().version; }

std::vector<std::string> MigrationStatements(const Migration& migration, const std::string& idType)
{
    std::string sql = migration.sql;
    constexpr std::string_view kToken = "@ID@";
    // The search resumes at the replaced spot, so `idType` must not contain the token or the loop
    // would not end.
    for (size_t at = sql.find(kToken); at != std::string::npos; at = sql.find(kToken, at))
        sql.replace(at, kToken.size(), idType);
    std::vector<std::string> out;
    size_t begin = 0;
    while (begin < sql.size()) {
        // A plain split that knows no SQL: a semicolon inside a string literal would cut the
        // statement in two. The last statement needs none after it.
        size_t end = sql.find(';', begin);
        if (end == std::string::npos) end = sql.size();
        out.push_back(sql.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}
