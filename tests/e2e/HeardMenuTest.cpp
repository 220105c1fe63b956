// What the player hears in the menus: the built game runs headless on SDL's disk driver, which
// writes the mixed output (16-bit stereo) to a file as it goes. The script comes from standard
// input, so the test can mark the file's length at each step of the game and keep the menu on
// screen while the audio thread writes on. The audio runs in real time, apart from the game's
// virtual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "support/SoundFixtures.h"
#include "support/Process.h"

using testsupport::CChildProcess;
using testsupport::CTempDir;

using soundtest::Peak;
using soundtest::Rms;

namespace {
constexpr size_t kFrameBytes = 4;        // 16-bit stereo
constexpr size_t kFramesPerSecond = 48000;  // the rate the service asks for

size_t FramesOf(int ms) { return kFramesPerSecond * static_cast<size_t>(ms) / 1000; }

// One environment variable set for the scope, for the child to inherit.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (had_) setenv(name_, saved_.c_str(), 1);
        else unsetenv(name_);
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// The game on the disk driver, spoken to one command at a time.
class CHeardGame {
public:
    explicit CHeardGame(const CTempDir& dir)
        : output_(dir.File("out.raw")),
          home_("HOME", dir.Path()),
          dataHome_("XDG_DATA_HOME", dir.File("xdg")),
          driver_("disk", output_),
          game_({QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"), "--script", "-"})
    {
    }
    bool Command(const std::string& line)
    {
        game_.Send(line + "\n");
        return game_.ReadLine() == "ok";
    }

    // Frames the driver has written so far.
    size_t Written() const
    {
        struct stat st {};
        return stat(output_.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) / kFrameBytes : 0;
    }

    // Waits in real time until the driver has written `frames`, while the game stands on its
    // screen: the driver writes in real time, and a script wait, being virtual, may end before
    // it has written anything. The deadline only turns a stalled driver into a failure instead
    // of a hang.
    bool WaitUntilWritten(size_t frames) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Written() < frames) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Ends the game and reads back every frame written, left and right mixed.
    std::vector<int16_t> Finish()
    {
        Command("quit");
        game_.CloseInput();
        status = game_.Wait();
        std::ifstream in(output_, std::ios::binary);
        const std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<int16_t> frames(raw.size() / kFrameBytes);
        for (size_t i = 0; i < frames.size(); ++i) {
            int16_t lr[2];
            std::memcpy(lr, raw.data() + i * kFrameBytes, sizeof lr);
            frames[i] = static_cast<int16_t>((lr[0] + lr[1]) / 2);
        }
        return frames;
    }

    int status = -1;

private:
    std::string output_;
    CScopedEnv home_;
    CScopedEnv dataHome_;
    soundtest::CAudioDriver driver_;  // set before the child starts, which inherits it
    CChildProcess game_;
};

// The first and one past the last frame in [from, to) that is not silent; from == to when all is.
std::pair<size_t, size_t> Heard(const std::vector<int16_t>& s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    size_t first = to, last = from;
    for (size_t i = from; i < to; ++i) {
        if (s[i] == 0) continue;
        first = std::min(first, i);
        last = i + 1;
    }
    return first < last ? std::make_pair(first, last) : std::make_pair(from, from);
}

void Seed(const CTempDir& dir, const char16_t* name, uint32_t value)
{
    std::string message;
    ASSERT_TRUE(platform::OpenStore(dir.File("registry.sqlite"), message)) << message;
    RegistryKey key;
    OpenAppKey(key);
    EXPECT_TRUE(WriteDword(key, CWString(name), value));
    platform::CloseStore();
}

const char* const kToMenu = "until-screen 1 5000";
const char* const kTapHelp = "tap 164 117";
}  // namespace

TEST(HeardMenu, MenuMusicIsHeardWhileTheMenuIsShownAndNotBefore)
{
    CTempDir dir;
    CHeardGame game(dir);
    ASSERT_TRUE(game.Command("wait 1000"));
    ASSERT_TRUE(game.WaitUntilWritten(FramesOf(300))) << "the driver wrote nothing during the splash";
    const size_t splash = game.Written();
    ASSERT_TRUE(game.Command(kToMenu));
    const size_t menu = game.Written();
    ASSERT_TRUE(game.WaitUntilWritten(menu + FramesOf(1500)));
    const std::vector<int16_t> out = game.Finish();
    EXPECT_EQ(game.status, 0);

    EXPECT_EQ(Peak(out, 0, splash), 0) << "sound during the splash";
    // Well above the quantisation noise of a quiet tune at half volume.
    EXPECT_GT(Rms(out, menu, menu + FramesOf(1500)), 200.0);
}

TEST(HeardMenu, ClickIsABriefBurstOverSilence)
{
    // Sound on, music off: the menu is silent until a button is tapped.
    CTempDir dir;
    Seed(dir, u"BACK_MUSIC", 0);
    CHeardGame game(dir);
    ASSERT_TRUE(game.Command(kToMenu));
    ASSERT_TRUE(game.WaitUntilWritten(game.Written() + FramesOf(300)));
    const size_t beforeTap = game.Written();
    ASSERT_TRUE(game.Command(kTapHelp));
    ASSERT_TRUE(game.Command("until-screen 3 500"));
    ASSERT_TRUE(game.WaitUntilWritten(game.Written() + FramesOf(500)));
    const std::vector<int16_t> out = game.Finish();
    EXPECT_EQ(game.status, 0);

    EXPECT_EQ(Peak(out, 0, beforeTap), 0) << "sound before the tap";
    const auto [first, last] = Heard(out, beforeTap, out.size());
    ASSERT_LT(first, last) << "the click was not heard";
    EXPECT_GT(Peak(out, first, last), 1000);
    // A click of some tens of milliseconds, then silence again.
    EXPECT_LT(last - first, FramesOf(150));
    EXPECT_LT(last, out.size() - FramesOf(200));
}

TEST(HeardMenu, WithSoundOffTheMenusStaySilent)
{
    CTempDir dir;
    Seed(dir, u"MUSIC_ONOFF", 0);
    CHeardGame game(dir);
    ASSERT_TRUE(game.Command(kToMenu));
    ASSERT_TRUE(game.WaitUntilWritten(game.Written() + FramesOf(500)));
    ASSERT_TRUE(game.Command(kTapHelp));
    ASSERT_TRUE(game.Command("until-screen 3 500"));
    ASSERT_TRUE(game.WaitUntilWritten(game.Written() + FramesOf(500)));
    const std::vector<int16_t> out = game.Finish();
    EXPECT_EQ(game.status, 0);

    ASSERT_GT(out.size(), FramesOf(1000));
    EXPECT_EQ(Peak(out, 0, out.size()), 0);
}
