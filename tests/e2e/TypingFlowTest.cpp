// Keys typed into the built game: the script's typing commands are there, and with no text box
// on the screen typed text goes nowhere.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;

TEST(TypingFlow, TypingOnTheMenuChangesNothing)
{
    CTempDir dir;
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg")};
    // Nobody listens, so the run opens no audio device.
    o.unsetEnv.push_back("SDL_AUDIODRIVER");
    // Text and Backspace have no box to go to; Space is no shortcut on the menu.
    o.input = "until-screen 1 5000\ntype q x\nkey backspace\nkey space\nwait 300\nexpect-screen 1\n"
              "key F1\nquit\n";
    const ProcessResult r = RunProcess({QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"),
                                        "--script", "-"},
                                       o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nok\nok\nok\nok\nok\nerror unknown key: F1\nok\n");
}
