// The built game driven headless by scripts that use the scene commands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TempStore.h"

namespace {
struct GameRun {
    int status = -1;
    std::string out, err;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Runs the game headless on `script` ("-" reads `input`) with its own store and home.
GameRun Game(const TempDir& dir, const std::string& script, const std::string& input = "")
{
    Write(dir.File("in.txt"), input);
    const std::string command = "env HOME='" + dir.Path() + "' XDG_DATA_HOME='" + dir.File("xdg") +
                                "' SDL_AUDIODRIVER=dummy timeout 60 '" QUILLO_BINARY "' --headless --store '" +
                                dir.File("registry.sqlite") + "' --script '" + script + "' <'" +
                                dir.File("in.txt") + "' >'" + dir.File("out.txt") + "' 2>'" +
                                dir.File("err.txt") + "'";
    const int raw = std::system(command.c_str());
    GameRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read(dir.File("out.txt"));
    r.err = Read(dir.File("err.txt"));
    return r;
}
}  // namespace

TEST(SceneScript, DumpShowsTheCurrentScreenAndItsElements)
{
    TempDir dir;
    Write(dir.File("s.txt"), "until-screen 1 5000\n"
                             "expect-screen 1\n"
                             "wait 100\n"
                             "dump " + dir.File("d.json") + "\n");
    const GameRun r = Game(dir, dir.File("s.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = nlohmann::json::parse(Read(dir.File("d.json")), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["screen"], 1);
    EXPECT_EQ(dump["stack"], nlohmann::json::array({1}));
    EXPECT_GE(dump["tick"].get<int64_t>(), 1003600);
    int buttons = 0, pictures = 0;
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
        TempDir dir;
        Write(dir.File("s.txt"), c.script);
        const GameRun r = Game(dir, dir.File("s.txt"));
        EXPECT_EQ(r.status, 3) << c.script;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(SceneScript, StandardInputAnswersTheSceneCommands)
{
    TempDir dir;
    const GameRun r = Game(dir, "-", "until-screen 0 100\nexpect-screen 4\nuntil-screen x 5\ndump\nexpect-screen 0\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nerror expected screen 4, current: 0\nerror bad screen id: x\nerror usage: dump FILE\nok\nok\n");
}
