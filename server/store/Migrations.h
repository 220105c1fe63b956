#pragma once
// The numbered schema migrations, one SQL text per version, shared by both engines. The text
// uses "$1".. parameters and the token @ID@ for an integer key the engine numbers itself; each
// engine substitutes its own form of it. A version, once released, never changes: a new schema
// is a new entry, in version order. Each version not yet recorded in the database runs, so
// versions written in parallel may reach a database in any order and must not depend on
// each other.
#include <span>
#include <string>
#include <vector>

struct Migration {
    int version;
    const char* sql;  // statements separated by ";"
};

std::span<const Migration> Migrations();

// The version the last migration makes; a database beyond it was made by a newer server.
int LatestSchemaVersion();
inline constexpr char kNewerSchemaError[] =
    "the database was made by a newer quillo-server; this one will not touch it";

// `sql` with @ID@ replaced by `idType`, split into its statements.
std::vector<std::string> MigrationStatements(const Migration& migration, const std::string& idType);
