// The built game driven headless by scripts that use the scene commands.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/HeadlessGame.h"
#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;
using testsupport::WriteTextFile;

namespace {
// Runs the game headless on `script` ("-" reads `input`) with its own store and home.
ProcessResult Game(const CTempDir& dir, const std::string& script, const std::string& input = "")
{
    testsupport::ProcessOptions o;
    o.input = input;
    // Pointing both variables into the temporary directory keeps each run away from the user's own
    // home and data.
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg")};
    // Nobody listens, so the run opens no audio device.
    o.unsetEnv.push_back("SDL_AUDIODRIVER");
    return testsupport::RunProcess({QUILLO_BINARY, "--headless", "--store", testsupport::GameStorePath(dir),
                                    "--script", script},
                                   o);
}
}  // namespace

TEST(SceneScript, DumpShowsTheCurrentScreenAndItsElements)
{
    CTempDir dir;
    // A screen counts as current one frame before its elements are built, so the script waits 100
    // ms between reaching screen 1 and dumping it.
    WriteTextFile(dir.File("s.txt"), "until-screen 1 5000\n"
                             "expect-screen 1\n"
                             "wait 100\n"
                             "dump " + dir.File("d.json") + "\n");
    const ProcessResult r = Game(dir, dir.File("s.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = testsupport::ReadDump(dir.File("d.json"));
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["screen"], 1);
    EXPECT_EQ(dump["stack"], nlohmann::json::array({1}));
    EXPECT_GE(dump["tick"].get<int64_t>(), 1003600);
    int buttons = 0, pictures = 0;
    // Starting at the lowest value lets the first element pass with any z, and equal neighbours
    // pass too; only a drop in z fails.
    int lastZ = INT32_MIN;
    for (const auto& e : dump["elements"]) {
        EXPECT_GE(e["z"].get<int>(), lastZ);  // list order is z order
        lastZ = e["z"].get<int>();
        EXPECT_TRUE(e["text"].is_null());
        EXPECT_TRUE(e["value"].is_null());
        if (e["class"] == "CFilledRect" && e["enabled"] == true) ++buttons;
        if (e["class"] == "CImageVisual") {
            ++pictures;
            EXPECT_EQ(e["width"], 320);
            EXPECT_EQ(e["height"], 240);
        }
    }
    EXPECT_EQ(buttons, 6) << dump.dump();
    EXPECT_EQ(pictures, 1) << dump.dump();
}

TEST(SceneScript, FailedScreenChecksExitWithStatusThree)
{
    struct Case {
        std::string script;
        std::string reason;
    };
    const Case cases[] = {
        {"expect-screen 1\n", "line 1: expected screen 1, current: 0"},
        {"wait 10\nuntil-screen 5 300\n", "line 2: screen 5 not current after 300 ms (current: 0)"},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        WriteTextFile(dir.File("s.txt"), c.script);
        const ProcessResult r = Game(dir, dir.File("s.txt"));
        EXPECT_EQ(r.status, 3) << c.script;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(SceneScript, StandardInputAnswersTheSceneCommands)
{
    CTempDir dir;
    // Commands read from standard input are answered one by one, and a failing one does not end
    // the run as it does in a script file. Here six commands give six answers: screen 0 is current
    // from the start, so the first succeeds at once, the next three report errors, the last two
    // succeed, and the exit status stays 0.
    const ProcessResult r = Game(dir, "-", "until-screen 0 100\nexpect-screen 4\nuntil-screen x 5\ndump\nexpect-screen 0\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nerror expected screen 4, current: 0\nerror bad screen id: x\nerror usage: dump FILE\nok\nok\n");
}
