#pragma once
// CServerCli: the quillo-server command line. `serve` runs the server; `user`, `tour` and
// `table` administer the same database. Every subcommand takes --db and has --help. Names,
// aliases and titles are checked here, before anything is stored, so that nothing the server
// later sends can break the game's grammar. Passwords come from standard input only.
#include <iosfwd>
#include <memory>
#include <string>

class CDatabase;

class CServerCli {
public:
    CServerCli(std::istream& in, std::ostream& out, std::ostream& err)
        : in_(in), out_(out), err_(err)
    {
    }

    // The process's exit status: 0 done, 1 failed, 2 bad usage.
    int Run(int argc, char** argv);

    // sqlite:$XDG_DATA_HOME/quillo-server/server.sqlite (or under ~/.local/share).
    static std::string DefaultDatabaseUrl();

private:
    struct Options;
    int Dispatch(const Options& o);
    std::unique_ptr<CDatabase> OpenAndMigrate(const std::string& url);
    int Serve(const Options& o);
    int UserAdd(const Options& o);
    int UserLock(const Options& o, bool locked);
    int TourAdd(const Options& o);
    int TourList(const Options& o);
    int Table(const Options& o);
    bool ReadPassword(std::string& password);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};
