/*
 * Settles on one existing folder, keeps it in a process-wide string and builds resource file names
 * from it. ChooseResourceDir tries its candidates in a fixed order and stores the first that is a
 * folder through SetResourceDir; ResourcePath and ResourceDir then read it. The string has no
 * lock, so the choice has to be made before other threads ask for paths.
 */
#include "platform/sys/ResourceDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace platform {
namespace {
// Built on first use, so a call during static initialisation still finds a constructed string.
std::string& Folder()
{
    static std::string folder;
    return folder;
}

bool IsDir(const std::string& path)
{
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as no folder.
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string RunningProgram()
{
    std::error_code ec;
    // When the link cannot be read the path is empty, and both candidates that depend on it drop
    // out.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.string();
}

// The installed share/quillo/resources, found from the program's own folder.
std::string BesideProgram(const std::filesystem::path& program)
{
    return (program.parent_path() / QUILLO_RESOURCES_FROM_BINARY).lexically_normal().string();
}

// The folder the build-tree marker beside the program names; empty without one.
std::string FromBuildTree(const std::filesystem::path& program)
{
    std::ifstream in(program.parent_path() / kBuildTreeMarker);
    std::string folder;
    std::getline(in, folder);
    return folder;
}
}  // namespace

bool ChooseResourceDir(const std::string& commandLineValue) { return ChooseResourceDir(commandLineValue, RunningProgram()); }

bool ChooseResourceDir(const std::string& commandLineValue, const std::string& programPath)
{
    const char* env = std::getenv("QUILLO_RESOURCES");
    const std::filesystem::path program(programPath);
    const std::string candidates[] = {commandLineValue, env ? env : "",
                                      programPath.empty() ? "" : BesideProgram(program),
                                      QUILLO_INSTALLED_RESOURCES,
                                      programPath.empty() ? "" : FromBuildTree(program)};
    for (const std::string& dir : candidates) {
        if (dir.empty()) continue;
        // An explicit choice that does not exist is an error, not a reason to look elsewhere.
        if (!IsDir(dir)) {
            // Comparing addresses tells which candidate this is. An unset option or variable was
            // skipped as empty above, so it does not end the search.
            if (&dir == &candidates[0] || &dir == &candidates[1]) return false;
            continue;
        }
        SetResourceDir(dir);
        return true;
    }
    return false;
}

void SetResourceDir(const std::string& dir) { Folder() = dir; }
const std::string& ResourceDir() { return Folder(); }

std::string ResourcePath(int id, const char16_t* type)
{
    if (!type) return {};
    const std::u16string_view t(type);
    const char* sub = nullptr;
    const char* ext = nullptr;
    if (t == u"GIF") sub = "pictures", ext = ".gif";
    else if (t == u"JPEG") sub = "pictures", ext = ".jpg";
    else if (t == u"WAVE") sub = "sounds", ext = ".wav";
    else if (t == u"PTMOD") sub = "music", ext = ".mod";
    else return {};
    // For example, id 12 with u"WAVE" gives FOLDER/sounds/12.wav. Whether the file exists is not
    // checked here.
    return Folder() + "/" + sub + "/" + std::to_string(id) + ext;
}

}  // namespace platform
