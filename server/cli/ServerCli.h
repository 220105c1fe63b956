#pragma once
// CServerCli: the quillo-server command line. `serve` runs the server; `user`, `tour` and
// `table` administer the same database (CUserCommands, CTourCommands). Every subcommand takes
// --db and has --help. Names, aliases and titles are checked before anything is stored, so
// that nothing the server later sends can break the game's grammar.
#include <iosfwd>
#include <memory>
#include <string>

#include "cli/AdminContext.h"

class CServerCli {
public:
    CServerCli(std::istream& in, std::ostream& out, std::ostream& err) : context_(in, out, err) {}

    // The process's exit status: 0 done, 1 failed, 2 bad usage.
    int Run(int argc, char** argv);

    static std::string DefaultDatabaseUrl() { return CAdminContext::DefaultDatabaseUrl(); }

private:
    struct ServeOptions;
    int Serve(const ServeOptions& o);

    CAdminContext context_;
};
