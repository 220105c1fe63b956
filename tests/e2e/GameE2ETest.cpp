// The built game, run as a player or a test would run it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <utility>
#include <vector>

#include "support/Process.h"

using testsupport::CChildProcess;
using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::RunProcess;

namespace {
std::vector<std::string> Game(const CTempDir& dir, std::vector<std::string> args)
{
    std::vector<std::string> argv = {QUILLO_BINARY, "--store", dir.File("store/registry.sqlite")};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ProcessOptions Quiet(const CTempDir& dir)
{
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg")};
    // Nobody listens, so the run opens no audio device.
    o.unsetEnv.push_back("SDL_AUDIODRIVER");
    return o;
}

// Counts the non-black pixels of a PNG inside and outside `box`; false when the file is not a
// 320 x 240 picture.
bool CountLit(const std::string& path, const SDL_Rect& box, int& inside, int& outside)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s || s->w != 320 || s->h != 240) {
        SDL_FreeSurface(s);
        return false;
    }
    inside = outside = 0;
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 320; ++x) {
            const SDL_Point p{x, y};
            if ((row[x] & 0xFFFFFF) == 0) continue;
            ++(SDL_PointInRect(&p, &box) ? inside : outside);
        }
    }
    SDL_FreeSurface(s);
    return true;
}
}  // namespace

// The first frames are the splash: black, then the logo fading in at its place.
TEST(GameE2E, HeadlessScriptWritesScreenshotsOfTheFrames)
{
    CTempDir dir;
    testsupport::WriteTextFile(dir.File("s.txt"),
                               "# black at first, then the logo, faded in fully\n"
                               "wait 20\n"
                               "shot " + dir.File("black.png") + "\n"
                               "wait 1500\n"
                               "shot " + dir.File("logo.png") + "\n");
    const auto r = RunProcess(Game(dir, {"--headless", "--script", dir.File("s.txt")}), Quiet(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const SDL_Rect logo{122, 75, 76, 90};
    int inside = -1, outside = -1;
    ASSERT_TRUE(CountLit(dir.File("black.png"), logo, inside, outside));
    EXPECT_EQ(inside + outside, 0);
    ASSERT_TRUE(CountLit(dir.File("logo.png"), logo, inside, outside));
    EXPECT_GT(inside, 76 * 90 / 10);
    EXPECT_EQ(outside, 0);
}

TEST(GameE2E, StandardInputScriptAnswersEachCommand)
{
    CTempDir dir;
    ProcessOptions o = Quiet(dir);
    o.input = "wait 100\nfrob\n# note\ntap 5 5\nshot " + dir.File("b.png") + "\nquit\n";
    const auto r = RunProcess(Game(dir, {"--headless", "--script", "-"}), o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nerror unknown command: frob\nok\nok\nok\n");
}

TEST(GameE2E, BadInputExitsWithStatusTwo)
{
    CTempDir dir;
    testsupport::WriteTextFile(dir.File("bad.txt"), "wait 10\n\nwait ten\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--no-such-option"}, "--no-such-option"},
        {{"--scale", "0"}, "--scale"},
        {{"--script", dir.File("bad.txt")}, "--headless"},  // a script needs a headless run
        {{"--headless", "--script", dir.File("bad.txt")}, "bad.txt, line 3: bad number: ten"},
        {{"--headless", "--script", dir.File("none.txt")}, "cannot read the script"},
    };
    for (const Case& c : cases) {
        const auto r = RunProcess(Game(dir, c.args), Quiet(dir));
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(GameE2E, WithoutADisplayItSaysSoAndFails)
{
    CTempDir dir;
    ProcessOptions o = Quiet(dir);
    o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    o.setEnv.push_back("XDG_RUNTIME_DIR=" + dir.Path());
    o.timeoutSeconds = 30;
    const auto r = RunProcess(Game(dir, {}), o);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 124) << "hung instead of failing";
    EXPECT_NE(r.err.find("Could not open display.\nError code=0x"), std::string::npos) << r.err;
}

// A second start with the same store hands over to the running game and ends with 0 at once
// (a headless run without a script would otherwise run until killed).
TEST(GameE2E, SecondStartWithTheSameStoreExitsZero)
{
    CTempDir dir;
    CChildProcess first(Game(dir, {"--headless", "--script", "-"}));
    first.Send("wait 10\n");
    ASSERT_EQ(first.ReadLine(), "ok");  // it holds the store now

    ProcessOptions o = Quiet(dir);
    o.timeoutSeconds = 30;
    const auto second = RunProcess(Game(dir, {"--headless"}), o);
    EXPECT_EQ(second.status, 0) << second.err;

    first.Send("wait 10\nquit\n");
    EXPECT_EQ(first.ReadLine(), "ok");
    EXPECT_EQ(first.ReadLine(), "ok");
    first.CloseInput();
    EXPECT_EQ(first.Wait(), 0);
}
