/*
 * Maps each prepared statement's enum value to its SQL text. The enum value is the index into the
 * text array, so a caller names a statement and the lookup returns the string at that position.
 * Everything is constant, with no state and no call order of its own.
 */
#pragma once
// The statements both engines prepare, in the SQL they share. Parameters are "$1".."$n"; the
// SQLite engine binds them by name, so their order in the text does not matter.
#include <array>

enum class Stmt {
    FindUser,
    AddUser,
    SetLocked,
    AddTour,
    FindTour,
    ListTours,
    RunningTours,
    // An equal or higher score replaces the stored row and a lower one leaves it untouched:
    // against a stored 500, 500 overwrites and 499 changes nothing.
    SaveBestResult,
    ReadTable,
    SetPassword,
    SetAlias,
    // Results carry their own copy of the alias, taken when saved, so changing the user's row
    // alone leaves old table entries under the former alias.
    SetResultAlias,
    // Finds the user id through the name, so it has to run before RemoveUser; afterwards the name
    // matches no row and nothing is deleted.
    RemoveUserResults,
    RemoveUser,
    ListUsers,
    FindAliasOwner,
    SetTourEnd,
    RemoveTourResults,
    RemoveTour,
    ReadTablePage,
    CountResults,
    // Counts strictly higher scores, so ties share a place: among 900, 700, 700 the answer for 700
    // is 1.
    CountBetter,
    // The hash narrows the search before the full log is compared; rows whose hash is 0 are
    // compared as well.
    FindLogOfOther,
    ListResults,
    RemoveResult,
    Count
};

// Entries must follow the enum's order. A missing one shifts those after it and leaves a null
// pointer at the end, without a compile error.
inline constexpr std::array<const char*, static_cast<size_t>(Stmt::Count)> kStatementSql = {
    "SELECT id, name, alias, pass_hash, locked FROM users WHERE name = $1",
    "INSERT INTO users (name, alias, pass_hash, locked) VALUES ($1, $2, $3, $4) RETURNING id",
    "UPDATE users SET locked = $2 WHERE name = $1",
    "INSERT INTO tournaments (title, start_time, days, seed, table_size, end_time, verified)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
    "SELECT id, title, start_time, days, seed, table_size, end_time, verified FROM tournaments WHERE id = $1",
    "SELECT id, title, start_time, days, seed, table_size, end_time, verified FROM tournaments ORDER BY id",
    "SELECT id, title, start_time, days, seed, table_size, end_time, verified FROM tournaments"
    " WHERE start_time <= $1 AND end_time > $1 ORDER BY id",
    "INSERT INTO results (tour_id, user_id, score, days, log, log_hash, alias)"
    " VALUES ($1, $2, $3, $4, $5, $6, (SELECT alias FROM users WHERE id = $2))"
    " ON CONFLICT (tour_id, user_id) DO UPDATE"
    " SET score = excluded.score, days = excluded.days, log = excluded.log, log_hash = excluded.log_hash,"
    " alias = excluded.alias"
    " WHERE excluded.score >= results.score",
    "SELECT alias, score, days FROM results WHERE tour_id = $1 ORDER BY score DESC, days, alias LIMIT $2",
    "UPDATE users SET pass_hash = $2 WHERE name = $1",
    "UPDATE users SET alias = $2 WHERE name = $1",
    "UPDATE results SET alias = $2 WHERE user_id IN (SELECT id FROM users WHERE name = $1)",
    "DELETE FROM results WHERE user_id IN (SELECT id FROM users WHERE name = $1)",
    "DELETE FROM users WHERE name = $1",
    "SELECT u.name, u.alias, u.locked, (SELECT COUNT(*) FROM results r WHERE r.user_id = u.id)"
    " FROM users u ORDER BY u.name",
    "SELECT name FROM users WHERE alias = $1 ORDER BY id LIMIT 1",
    "UPDATE tournaments SET end_time = $2 WHERE id = $1",
    "DELETE FROM results WHERE tour_id = $1",
    "DELETE FROM tournaments WHERE id = $1",
    "SELECT alias, score, days FROM results WHERE tour_id = $1 ORDER BY score DESC, days, alias"
    " LIMIT $2 OFFSET $3",
    "SELECT COUNT(*) FROM results WHERE tour_id = $1",
    "SELECT COUNT(*) FROM results WHERE tour_id = $1 AND score > $2",
    "SELECT 1 FROM results WHERE tour_id = $1 AND log_hash IN ($4, 0) AND user_id <> $2 AND log = $3 LIMIT 1",
    "SELECT u.name, r.alias, r.score, r.days, LENGTH(r.log) FROM results r JOIN users u ON u.id = r.user_id"
    " WHERE r.tour_id = $1 ORDER BY r.score DESC, r.days, r.alias",
    "DELETE FROM results WHERE tour_id = $1 AND user_id = (SELECT id FROM users WHERE name = $2)"
    " RETURNING score, days, LENGTH(log)",
};

// Count is not a valid argument, as it would index one past the end.
inline const char* StatementSql(Stmt s) { return kStatementSql[static_cast<size_t>(s)]; }
