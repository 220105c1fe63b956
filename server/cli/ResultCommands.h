#pragma once
// CResultCommands: the `result` group of the administration, for results an operator must deal
// with by hand (a cheat found by other means). `result list TOUR` prints every stored result of
// a tournament in table order: rank, login name, alias, score, when it was made, log bytes.
// `result remove TOUR USER` removes one player's result and prints what it was.
#include <cstdint>
#include <string>

#include "cli/AdminContext.h"

namespace CLI {
class App;
}

class CResultCommands {
public:
    explicit CResultCommands(CAdminContext& context) : context_(context) {}

    void Register(CLI::App& app);
    bool Chosen() const;
    int Run();

private:
    int List();
    int Remove();

    CAdminContext& context_;
    CLI::App* list_ = nullptr;
    CLI::App* remove_ = nullptr;
    int64_t tourId_ = 0;
    std::string user_;
};
