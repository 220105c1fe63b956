#pragma once
// CTourCommands: `quillo-server tour add|list|end|remove` and `quillo-server table`. Dates are
// read and printed as ISO 8601 in local time unless a zone is given (epoch seconds are read
// too); the lists print aligned columns under a header, or JSON with --json.
#include <cstdint>
#include <string>

#include "cli/AdminContext.h"

namespace CLI {
class App;
}
enum class DbStatus;

class CTourCommands {
public:
    explicit CTourCommands(CAdminContext& context) : context_(context) {}

    void Register(CLI::App& app);
    bool Chosen() const;
    int Run();

private:
    int Add();
    int List();
    int End();
    int Remove();
    int Table();
    int Finish(DbStatus status, const char* failure);

    CAdminContext& context_;
    CLI::App* add_ = nullptr;
    CLI::App* list_ = nullptr;
    CLI::App* end_ = nullptr;
    CLI::App* remove_ = nullptr;
    CLI::App* table_ = nullptr;
    std::string title_;
    std::string start_ = "now";
    int days_ = 0;
    int64_t seed_ = -1;
    int size_ = 10;
    bool unverified_ = false;
    int64_t id_ = 0;
    bool json_ = false;
};
