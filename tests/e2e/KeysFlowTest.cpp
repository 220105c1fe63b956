// The keyboard shortcuts and the pause on losing the focus, played through the built game: the
// script presses keys and drops the focus as the window would, and dumps show what came of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/HeadlessGame.h"
#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::PlayScript;
using testsupport::ProcessResult;
using testsupport::ReadTextFile;

namespace {
const std::string kToMenu = "until-screen 1 5000\n";
// Start game, then past the "Level 1" message, so the level runs.
const std::string kToLevel = kToMenu + "tap 162 70\nuntil-screen 2 2000\nwait 2500\n";

// Each name becomes "key NAME" unless it is a command of its own (focus-lost, wait ...).
std::string Keys(const std::vector<std::string>& names)
{
    std::string script;
    for (const std::string& name : names)
        script += (name == "focus-lost" || name.rfind("wait", 0) == 0 ? name : "key " + name) + "\nwait 100\n";
    return script;
}

nlohmann::json PlayAndDump(const CTempDir& dir, const std::string& script, const std::vector<std::string>& args = {})
{
    const ProcessResult r = PlayScript(dir, script + "dump " + dir.File("end.json") + "\n", {}, 60, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(ReadTextFile(dir.File("end.json")), nullptr, false);
}

struct GameCase {
    const char* what;
    std::vector<std::string> keys;
    std::vector<std::string> args;
    int screen;
    std::optional<bool> paused;  // when the game screen is still current
};

void PrintTo(const GameCase& c, std::ostream* os) { *os << c.what; }

class GameKeys : public testing::TestWithParam<GameCase> {};
}  // namespace

TEST_P(GameKeys, ActAsTheButtons)
{
    const GameCase& c = GetParam();
    CTempDir dir;
    const nlohmann::json dump = PlayAndDump(dir, kToLevel + Keys(c.keys), c.args);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["screen"], c.screen);
    if (c.paused) {
        EXPECT_EQ(dump["game"]["paused"], *c.paused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameKeys,
    testing::Values(GameCase{"P pauses", {"p"}, {}, 2, true},
                    GameCase{"Space resumes what P paused", {"p", "space"}, {}, 2, false},
                    GameCase{"Esc pauses", {"escape"}, {}, 2, true},
                    GameCase{"a second Esc quits to the menu", {"escape", "escape"}, {}, 1, {}},
                    GameCase{"P after Esc resumes", {"escape", "p"}, {}, 2, false},
                    GameCase{"losing the focus pauses", {"focus-lost"}, {}, 2, true},
                    GameCase{"the pause outlasts the focus loss", {"focus-lost", "wait 5000", "focus-lost"}, {}, 2,
                             true},
                    GameCase{"no auto-pause keeps the level running", {"focus-lost"}, {"--no-auto-pause"}, 2,
                             false},
                    GameCase{"M mutes without pausing", {"m"}, {}, 2, false}),
    [](const testing::TestParamInfo<GameCase>& tested) { return "Case" + std::to_string(tested.index); });

// A level keeps its time while paused by losing the focus: 5 s away do not use the clock up.
TEST(KeysFlow, FocusLossHoldsTheLevelClock)
{
    CTempDir dir;
    const nlohmann::json dump = PlayAndDump(dir, kToLevel + Keys({"focus-lost", "wait 95000"}));
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["screen"], 2);
    EXPECT_EQ(dump["game"]["paused"], true);
}

namespace {
struct MenuCase {
    const char* what;
    std::vector<std::string> keys;
    int screen;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.what; }

class MenuKeys : public testing::TestWithParam<MenuCase> {};
}  // namespace

TEST_P(MenuKeys, MoveThroughAndPressTheButtons)
{
    const MenuCase& c = GetParam();
    CTempDir dir;
    const nlohmann::json dump = PlayAndDump(dir, kToMenu + Keys(c.keys));
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["screen"], c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    testing::Values(MenuCase{"Enter starts a game", {"enter"}, 2},
                    MenuCase{"the first arrow only shows the ring", {"down", "enter"}, 2},
                    MenuCase{"two steps down is Help", {"down", "down", "down", "enter"}, 3},
                    MenuCase{"right moves like down", {"right", "right", "enter"}, 4},
                    MenuCase{"up from Start wraps round to the bottom", {"up", "up", "up", "enter"}, 9},
                    MenuCase{"Esc on Help goes back to the menu", {"down", "down", "down", "enter", "escape"}, 1},
                    MenuCase{"Esc on the options goes back to the menu",
                             {"down", "down", "down", "down", "enter", "escape"}, 1},
                    MenuCase{"Esc on the hall of fame goes back to the menu", {"down", "down", "enter", "escape"}, 1},
                    MenuCase{"Esc on the tournaments goes back to the menu", {"up", "up", "up", "enter", "escape"}, 1},
                    MenuCase{"Esc on the menu only moves the ring to Exit", {"escape"}, 1},
                    MenuCase{"the menu takes no typed letters", {"p", "m", "space"}, 1}),
    [](const testing::TestParamInfo<MenuCase>& tested) { return "Case" + std::to_string(tested.index); });

// The ring is drawn around the button in focus: one pixel outside the Hall of Fame button.
TEST(KeysFlow, FocusRingSurroundsTheButtonInFocus)
{
    CTempDir dir;
    const nlohmann::json dump = PlayAndDump(dir, kToMenu + Keys({"down", "down"}));
    ASSERT_FALSE(dump.is_discarded());
    bool ringed = false;
    for (const auto& e : dump["elements"])
        ringed |= e["class"] == "CFilledRect" && e["visible"] == true && e["x"] == 101 && e["y"] == 82 &&
                  e["width"] == 122 && e["height"] == 24;
    EXPECT_TRUE(ringed) << dump["elements"].dump();
}

// Esc, then Enter, ends the program from the menu as its Exit button does: the script's last
// command never runs.
TEST(KeysFlow, EscThenEnterOnTheMenuExits)
{
    CTempDir dir;
    const ProcessResult r =
        PlayScript(dir, kToMenu + Keys({"escape", "enter"}) + "wait 1000\ndump " + dir.File("after.json") + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadTextFile(dir.File("after.json")), "");
}
