// The splash, the main menu and help, played through the built game: headless scripts tap the
// menu's painted buttons and read the screens back from dumps.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "support/HeadlessGame.h"
#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;
using testsupport::ReadDump;

using testsupport::GameStorePath;
using testsupport::PlayScript;

namespace {
constexpr int64_t kStartTick = 1000000;

// Centres of the buttons painted in the menu and the sub-screens.
const char* const kMenuStart = "tap 162 70\n";
const char* const kMenuScores = "tap 162 94\n";
const char* const kMenuHelp = "tap 164 117\n";
const char* const kMenuOptions = "tap 162 144\n";
const char* const kMenuTournaments = "tap 163 165\n";
const char* const kMenuExit = "tap 161 215\n";
const char* const kCornerMenu = "tap 28 47\n";
const char* const kCornerStart = "tap 285 47\n";
const char* const kAnywhere = "tap 160 120\n";

std::string Dump(const CTempDir& dir, const std::string& name)
{
    return "dump " + dir.File(name) + "\n";
}

const std::string kToMenu = "until-screen 1 5000\n";
}  // namespace

// Splash

TEST(MenuFlow, SplashIsCurrentFromTheFirstFrameAndTheMenuFollowsAfterAboutThreeAndAHalfSeconds)
{
    CTempDir dir;
    const ProcessResult r = PlayScript(dir, "until-screen 0 50\n" + Dump(dir, "first.json") +
                                          "wait 3300\nexpect-screen 0\n" + kToMenu +
                                          Dump(dir, "menu.json"));
    ASSERT_EQ(r.status, 0) << r.err;

    const auto first = ReadDump(dir.File("first.json"));
    EXPECT_EQ(first["screen"], 0);
    EXPECT_EQ(first["stack"], nlohmann::json::array({0}));
    // The shell's start-up takes a little virtual time before the first frame.
    EXPECT_LT(first["tick"].get<int64_t>() - kStartTick, 200);

    const auto menu = ReadDump(dir.File("menu.json"));
    EXPECT_EQ(menu["screen"], 1);
    EXPECT_EQ(menu["stack"], nlohmann::json::array({1}));
    const int64_t elapsed = menu["tick"].get<int64_t>() - first["tick"].get<int64_t>();
    EXPECT_GE(elapsed, 3450);
    EXPECT_LE(elapsed, 3650);
}

TEST(MenuFlow, TapsDuringTheSplashAreIgnored)
{
    // Each tap lands where a menu button will be; had any been kept, the menu would have left
    // for help, ended the program or started a game.
    CTempDir dir;
    const ProcessResult r =
        PlayScript(dir, std::string("wait 500\n") + kMenuHelp + "wait 2500\n" + kMenuExit + "wait 450\n" +
                      kMenuStart + "expect-screen 0\n" + kToMenu + "wait 300\nexpect-screen 1\n" +
                      Dump(dir, "menu.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadDump(dir.File("menu.json"))["stack"], nlohmann::json::array({1}));
}

// Menu, help and the screens behind them

struct ButtonCase {
    const char* name;
    std::vector<std::string> taps;
    int screen;
    std::vector<int> stack;
};

const ButtonCase kButtonCases[] = {
    {"Start", {kMenuStart}, 2, {2}},
    {"HallOfFame", {kMenuScores}, 4, {4}},
    {"Help", {kMenuHelp}, 3, {3}},
    {"OptionsOnTopOfTheMenu", {kMenuOptions}, 5, {1, 5}},
    {"Tournaments", {kMenuTournaments}, 9, {9}},
    {"HelpAndBack", {kMenuHelp, kCornerMenu}, 1, {1}},
    {"HelpThenStart", {kMenuHelp, kCornerStart}, 2, {2}},
    {"ATapBesideTheButtons", {"tap 40 120\n"}, 1, {1}},
    {"HelpATapOnItsText", {kMenuHelp, kAnywhere}, 3, {3}},
    // The game drops taps while "Level 1" shows; its exit button leads back.
    {"GameAndBack", {kMenuStart, "wait 2000\ntap 191 226\n"}, 1, {1}},
    {"OptionsAndBack", {kMenuOptions, kCornerMenu}, 1, {1}},
    {"OptionsATapBesideItsControls", {kMenuOptions, kAnywhere}, 5, {1, 5}},
    {"BackFromOptionsThenHelp", {kMenuOptions, kCornerMenu, kMenuHelp}, 3, {3}},
};

// One game process per case, so the cases run side by side.
class MenuButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(MenuButtonTest, LeadsToItsScreen)
{
    const ButtonCase& c = GetParam();
    CTempDir dir;
    std::string script = kToMenu;
    for (const std::string& tap : c.taps) script += tap + "wait 200\n";
    script += Dump(dir, "end.json");
    const ProcessResult r = PlayScript(dir, script);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = ReadDump(dir.File("end.json"));
    EXPECT_EQ(dump["screen"], c.screen);
    EXPECT_EQ(dump["stack"], nlohmann::json(c.stack));
}

INSTANTIATE_TEST_SUITE_P(MenuFlow, MenuButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(MenuFlow, ExitEndsTheProgramWithStatusZero)
{
    // From the menu straight away, and after a round through options and help.
    const std::string paths[] = {
        kMenuExit,
        std::string(kMenuOptions) + "wait 200\n" + kCornerMenu + "wait 200\n" + kMenuHelp +
            "wait 200\n" + kCornerMenu + "wait 200\n" + kMenuExit,
    };
    for (const std::string& path : paths) {
        CTempDir dir;
        // The wait after the tap would run for ever were the program not to end.
        const ProcessResult r = PlayScript(dir, kToMenu + path + "wait 100000000\n");
        EXPECT_EQ(r.status, 0) << path << r.err;
        EXPECT_EQ(r.err, "") << path;
    }
}

// Settings

TEST(MenuFlow, FirstRunStoresTheSixDefaultsAndKeepsStoredValues)
{
    // A fresh store, and one where two values exist already: those are read, not overwritten.
    struct Value {
        const char16_t* name;
        uint32_t fresh;
        std::optional<uint32_t> seeded;
    };
    const Value values[] = {
        {u"MUSIC_ONOFF", 1, {}},  {u"SOUND_VOLUME", 50, {}},   {u"BACK_MUSIC", 1, {}},
        {u"BURST_BALLS", 1, 7u}, {u"HIDING_BALLS", 0, {}}, {u"CURRENT_TORNAMENT_ID", 0, 4242u},
    };
    for (const bool seed : {false, true}) {
        CTempDir dir;
        std::string message;
        if (seed) {
            ASSERT_TRUE(platform::OpenStore(GameStorePath(dir), message)) << message;
            RegistryKey key;
            OpenAppKey(key);
            for (const Value& v : values)
                if (v.seeded) {
                ASSERT_TRUE(WriteDword(key, CWString(v.name), *v.seeded));
            }
            platform::CloseStore();
        }

        const ProcessResult r = PlayScript(dir, kToMenu);
        ASSERT_EQ(r.status, 0) << r.err;

        ASSERT_TRUE(platform::OpenStore(GameStorePath(dir), message)) << message;
        RegistryKey key;
        OpenAppKey(key);
        for (const Value& v : values) {
            const std::string name = CWString(v.name).ToUtf8();
            uint32_t stored = 0xDEAD;
            EXPECT_TRUE(ReadDword(key, CWString(v.name), stored)) << name;
            EXPECT_EQ(stored, seed && v.seeded ? *v.seeded : v.fresh) << name << (seed ? " seeded" : " fresh");
        }
        platform::CloseStore();
    }
}

// Closing the window while a game is paused: the pause waits end and the program with them.
TEST(MenuFlow, QuittingDuringAPausedGameEndsTheProgram)
{
    CTempDir dir;
    const ProcessResult r = PlayScript(dir,
                                       kToMenu + std::string(kMenuStart) +
                                           "until-screen 2 2000\nwait 2500\n"
                                           "tap 210 223\nwait 300\nquit\n",
                                       {}, 30);
    EXPECT_NE(r.status, 124) << "hung in the pause";
    EXPECT_EQ(r.status, 0) << r.err;
}
