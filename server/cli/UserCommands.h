#pragma once
// CUserCommands: `quillo-server user add|passwd|alias|lock|unlock|remove|list`. A password is
// never an argument: it is asked for with echo off when standard input is a terminal, else
// read as the first line of standard input.
#include <string>

#include "cli/AdminContext.h"

namespace CLI {
class App;
}
class CDbTransaction;
enum class DbStatus;

class CUserCommands {
public:
    explicit CUserCommands(CAdminContext& context) : context_(context) {}

    void Register(CLI::App& app);
    // True when the command line chose one of these commands.
    bool Chosen() const;
    int Run();

private:
    int Add();
    int Passwd();
    int Alias();
    int SetLocked(bool locked);
    int Remove();
    int List();
    bool ReadPassword(std::string& password);
    // Says why `alias` cannot be `name`'s (a broken rule, or another user has it).
    bool AliasAllowed(CDbTransaction& txn, const std::string& name, const std::string& alias);
    int Finish(DbStatus status, const char* failure);

    CAdminContext& context_;
    CLI::App* add_ = nullptr;
    CLI::App* passwd_ = nullptr;
    CLI::App* alias_ = nullptr;
    CLI::App* lock_ = nullptr;
    CLI::App* unlock_ = nullptr;
    CLI::App* remove_ = nullptr;
    CLI::App* list_ = nullptr;
    std::string name_;
    std::string aliasArg_;
    bool json_ = false;
};
