/*
 * Gives the subcommands their streams, their clock and an open database. OpenAndMigrate prepares
 * the folder when the default URL is in use, opens the database and migrates it, and reports a
 * failure itself, so a caller that gets null only has to return a status.
 */
#include "cli/AdminContext.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "store/Database.h"
#include "store/PostgresDatabase.h"

CAdminContext::CAdminContext(std::istream& input, std::ostream& output, std::ostream& errors)
    : in(input), out(output), err(errors)
{
}

std::string CAdminContext::DefaultDatabaseUrl()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset.
    std::string base = data && *data ? data : std::string(home ? home : ".") + "/.local/share";
    return "sqlite:" + base + "/quillo-server/server.sqlite";
}

int64_t CAdminContext::Now() { return static_cast<int64_t>(std::time(nullptr)); }

std::ostream& CAdminContext::Error() { return err << "quillo-server: "; }

std::unique_ptr<CDatabase> CAdminContext::OpenAndMigrate()
{
    if (db == DefaultDatabaseUrl()) {
        // The folder holds the password hashes: only its owner may look in.
        std::error_code ignored;
        // Skips the 7 characters of "sqlite:" to leave the file's path.
        const std::filesystem::path folder = std::filesystem::path(db.substr(7)).parent_path();
        // create_directories answers true only when it made the folder, so the permissions of one
        // that was already there stay as they are.
        if (std::filesystem::create_directories(folder, ignored))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
    std::string error;
    std::unique_ptr<CDatabase> opened = OpenDatabase(db, error);
    if (!opened) {
        Error() << error << "\n";
        return nullptr;
    }
    if (opened->Migrate(error) != DbStatus::Ok) {
        Error() << "cannot use the database " << CPostgresDatabase::WithoutPassword(db) << ": " << error << "\n";
        return nullptr;
    }
    return opened;
}
