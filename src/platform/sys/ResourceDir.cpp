#include "platform/sys/ResourceDir.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {
namespace {
std::string& Folder()
{
    static std::string folder = QUILLO_SOURCE_RESOURCES;
    return folder;
}

bool IsDir(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The installed share/quillo/resources, found from the running program's own folder.
std::string BesideProgram()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    return (program.parent_path() / QUILLO_RESOURCES_FROM_BINARY).lexically_normal().string();
}
}  // namespace

bool ChooseResourceDir(const std::string& commandLineValue)
{
    const char* env = std::getenv("QUILLO_RESOURCES");
    const std::string candidates[] = {commandLineValue, env ? env : "", BesideProgram(),
                                      QUILLO_INSTALLED_RESOURCES, QUILLO_SOURCE_RESOURCES};
    for (const std::string& dir : candidates) {
        if (dir.empty()) continue;
        // An explicit choice that does not exist is an error, not a reason to look elsewhere.
        if (!IsDir(dir)) {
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
    return Folder() + "/" + sub + "/" + std::to_string(id) + ext;
}

}  // namespace platform
