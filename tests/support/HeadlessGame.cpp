#include "support/HeadlessGame.h"

namespace testsupport {

std::string GameStorePath(const CTempDir& dir) { return dir.File("registry.sqlite"); }

ProcessResult PlayScript(const CTempDir& dir, const std::string& script,
                         const std::vector<std::string>& extraEnv, int timeoutSeconds)
{
    WriteTextFile(dir.File("script.txt"), script);
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg"), "SDL_AUDIODRIVER=dummy"};
    o.setEnv.insert(o.setEnv.end(), extraEnv.begin(), extraEnv.end());
    o.timeoutSeconds = timeoutSeconds;
    return RunProcess({QUILLO_BINARY, "--headless", "--store", GameStorePath(dir), "--script",
                       dir.File("script.txt")},
                      o);
}

nlohmann::json ReadDump(const std::string& path)
{
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

}  // namespace testsupport
