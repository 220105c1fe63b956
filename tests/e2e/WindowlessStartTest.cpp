// Started where there is no display at all, the game says so in plain words and points to
// --headless, besides the shell's own error text, and fails.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;

TEST(WindowlessStart, SaysThereIsNoDisplayAndNamesHeadless)
{
    CTempDir dir;
    ProcessOptions o;
    o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg"), "SDL_AUDIODRIVER=dummy"};
    const ProcessResult r = RunProcess({QUILLO_BINARY, "--store", dir.File("registry.sqlite")}, o);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("there is no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Could not open display."), std::string::npos) << r.err;
}
