#pragma once
// CResultCommands: the `result` group of the administration, for results an operator must deal
// with by hand (a cheat found by other means). `result list TOUR` prints every stored result of
// a tournament in table order: rank, login name, alias, score, days since the start, log bytes.
// `result remove TOUR USER` removes one player's result and prints what it was.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}
class CDatabase;

class CResultCommands {
public:
    // Adds the group to `app`; the parsed values land in this object, which must outlive the
    // parse.
    void Register(CLI::App& app);
    // One of the group's commands was given.
    bool Chosen() const;
    // The process's exit status: 0 done, 1 failed (said on `err`).
    int Run(CDatabase& db, std::ostream& out, std::ostream& err) const;

private:
    int List(CDatabase& db, std::ostream& out, std::ostream& err) const;
    int Remove(CDatabase& db, std::ostream& out, std::ostream& err) const;

    CLI::App* list_ = nullptr;
    CLI::App* remove_ = nullptr;
    int64_t tourId_ = 0;
    std::string user_;
};
