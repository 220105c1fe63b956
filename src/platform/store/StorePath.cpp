#include "platform/store/StorePath.h"

#include <cstdlib>

namespace platform {
namespace {
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

std::string ResolveStorePath(const std::string& commandLineValue)
{
    if (!commandLineValue.empty()) return commandLineValue;
    if (std::string env = Env("QUILLO_STORE"); !env.empty()) return env;
    std::string base = Env("XDG_DATA_HOME");
    // Relative XDG paths are invalid by the base-directory rules and are ignored.
    if (base.empty() || base[0] != '/') base = Env("HOME") + "/.local/share";
    return base + "/quillo/registry.sqlite";
}

}  // namespace platform
