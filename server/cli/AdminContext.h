#pragma once
// CAdminContext: what the subcommands share: the streams, the database URL given by --db, and
// opening that database. Messages start with "quillo-server: " and name what failed.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class CDatabase;

class CAdminContext {
public:
    // The process's exit statuses.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    CAdminContext(std::istream& in, std::ostream& out, std::ostream& err);

    // Opens the database and brings its schema up to date; null after saying why.
    std::unique_ptr<CDatabase> OpenAndMigrate();
    // err, with the program's name in front.
    std::ostream& Error();
    static int64_t Now();

    // sqlite:$XDG_DATA_HOME/quillo-server/server.sqlite (or under ~/.local/share).
    static std::string DefaultDatabaseUrl();

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string db = DefaultDatabaseUrl();
};
