/*
 * Prints a load failure to stderr the first time its path is seen, using a set of paths shared by
 * all callers under one mutex.
 */
#include "platform/sys/ResourceFailure.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

void ReportResourceFailure(const std::string& path, const std::string& reason)
{
    static std::mutex lock;
    static std::set<std::string>* said = new std::set<std::string>;  // alive until the very end
    const std::lock_guard<std::mutex> hold(lock);
    // Only the path is the key, so a second failure with a different reason stays silent too.
    if (!said->insert(path).second) return;
    std::fprintf(stderr, "quillo: cannot load %s (%s)\n", path.c_str(), reason.c_str());
}

}  // namespace platform
