#include "platform/sys/MadeFolders.h"

namespace platform {

bool CMadeFolders::Make(const std::filesystem::path& dir, std::error_code& error)
{
    error.clear();
    if (dir.empty() || std::filesystem::is_directory(dir, error)) return true;
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = dir; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    if (missing.empty()) {
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    // Parents first, so each one made is known even if a deeper one fails.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!std::filesystem::create_directory(*it, error)) {
            if (error) return false;
            continue;  // made meanwhile by someone else: not ours to remove
        }
        made_.insert(made_.begin(), *it);
    }
    return true;
}

void CMadeFolders::RemoveEmpty()
{
    std::error_code ignored;
    for (const auto& folder : made_) std::filesystem::remove(folder, ignored);  // fails when not empty
    made_.clear();
}

}  // namespace platform
