// Keys typed into the built game: the script's typing commands are there, and with no text box
// on the screen nothing reacts to them.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;

TEST(TypingFlow, KeysOnTheMenuChangeNothing)
{
    CTempDir dir;
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg"), "SDL_AUDIODRIVER=dummy"};
    // "q" and Enter would do something if any screen took keys as commands.
    o.input = "until-screen 1 5000\ntype q x\nkey enter\nkey backspace\nkey space\nwait 300\nexpect-screen 1\n"
              "key escape\nquit\n";
    const ProcessResult r = RunProcess({QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"),
                                        "--script", "-"},
                                       o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nok\nok\nok\nok\nok\nok\nerror unknown key: escape\nok\n");
}
