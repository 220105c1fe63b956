/*
 * Runs the game to its end on a script file and reads back the JSON dumps it wrote.
 */
#include "support/HeadlessGame.h"

namespace testsupport {

std::string GameStorePath(const CTempDir& dir) { return dir.File("registry.sqlite"); }

// The file names depend only on dir, so a second run in the same folder replaces the script but is
// given the same store.
ProcessResult PlayScript(const CTempDir& dir, const std::string& script,
                         const std::vector<std::string>& extraEnv, int timeoutSeconds,
                         const std::vector<std::string>& extraArgs)
{
    WriteTextFile(dir.File("script.txt"), script);
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg")};
    // Nobody listens, so the run opens no audio device.
    o.unsetEnv.push_back("SDL_AUDIODRIVER");
    // An SDL_AUDIODRIVER entry in extraEnv still reaches the run, because unsetEnv removes only
    // inherited variables.
    o.setEnv.insert(o.setEnv.end(), extraEnv.begin(), extraEnv.end());
    o.timeoutSeconds = timeoutSeconds;
    std::vector<std::string> argv = {QUILLO_BINARY, "--headless", "--store", GameStorePath(dir), "--script",
                                     dir.File("script.txt")};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    return RunProcess(argv, o);
}

nlohmann::json ReadDump(const std::string& path)
{
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

}  // namespace testsupport
