#pragma once
// CMadeFolders: creates a folder with its missing parents and remembers which ones it made, so a
// caller whose work came to nothing can take them away again (only while they are empty).
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

class CMadeFolders {
public:
    // Creates `dir` and its missing parents. False (with the error) when that fails; what was
    // made before the failure is still remembered.
    bool Make(const std::filesystem::path& dir, std::error_code& error);
    // Removes the folders Make created that are still empty, deepest first, and forgets them.
    void RemoveEmpty();

private:
    std::vector<std::filesystem::path> made_;  // deepest first
};

}  // namespace platform
