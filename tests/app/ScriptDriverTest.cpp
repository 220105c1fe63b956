/*
 * Runs small scripts through CScriptDriver against an application without a window and checks
 * replies, error text, exit status and the input that arrives. The driver serves as the
 * application's window loop: RunScript connects stream, presenter and driver, and Run returns once
 * the script or the game has ended. Time comes from a virtual clock, so frames and events fall on
 * exact ticks. CScriptedApp records both for the tests to compare.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/ScriptDriver.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/presenter/HeadlessPresenter.h"
#include "support/Process.h"

namespace {
constexpr uint32_t kStart = 1000000;
constexpr uint32_t kFirstFrame = kStart + 100;  // the shell settles 100 ms before the first frame

// Notes the tick of every frame and of every stylus event; can end itself at a given tick.
class CScriptedApp : public CAppShell {
public:
    CScriptedApp() : CAppShell(Config()) {}
    uint32_t endAt = 0;  // 0: never
    // Guards frameTicks and input, which the frame, the stylus hooks and a script command touch
    // during a run.
    std::mutex mutex;
    std::vector<uint32_t> frameTicks;
    std::vector<std::string> input;

    int32_t OnFrame(CSurface&) override
    {
        const uint32_t now = platform::TickCount();
        std::lock_guard lock(mutex);
        frameTicks.push_back(now);
        // A result of -1 ends the game. With endAt 0 the first test fails and the game runs on.
        return endAt && !platform::TickBefore(now, endAt) ? -1 : 0;
    }
    int32_t OnStylusDown(int x, int y) override { return Note("down", x, y); }
    int32_t OnStylusUp(int x, int y) override { return Note("up", x, y); }
    int32_t OnStylusMove(int x, int y) override { return Note("move", x, y); }

private:
    // Static because the base class constructor needs the result before this object's own members
    // exist.
    static AppConfig Config()
    {
        AppConfig c;
        c.title = u"Quillo";
        c.frameRate = 30;
        c.displayMode = 2;
        return c;
    }
    int32_t Note(const char* what, int x, int y)
    {
        std::lock_guard lock(mutex);
        // The tick is written relative to the start, so an event at 1000110 reads "@110".
        input.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " @" +
                        std::to_string(platform::TickCount() - kStart));
        return 0;
    }
};

class ScriptDriverTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    // The clock belongs to this fixture, so the global pointer to it must be cleared before the
    // fixture goes away.
    void TearDown() override { platform::SetClock(nullptr); }

    // Runs the app under a script from standard input (answers collected) or a "file".
    int32_t RunScript(const std::string& script, bool interactive)
    {
        in_.str(script);
        // Whether there is a reply stream decides the mode: with one, errors are answered and the
        // script goes on; with none, the first error stops it. The name appears in error messages.
        driver_.UseStream(in_, interactive ? &replies_ : nullptr, "s.txt");
        driver_.UseErrorStream(errors_);
        app_.UsePresenter(&presenter_);
        app_.UseWindowLoop(&driver_);
        return app_.Run();
    }

    // The clock and presenter have to be declared before the driver, whose initializer uses them,
    // since members are built in order of declaration.
    platform::CVirtualClock clock_{kStart};
    CHeadlessPresenter presenter_;
    CScriptDriver driver_{clock_, presenter_};
    CScriptedApp app_;
    std::istringstream in_;
    std::ostringstream replies_, errors_;
};
}  // namespace

// Signs are refused even where the number would be in range, as with "+5". The twenty-digit case
// does not fit into an int64_t and must be refused, not wrapped into the range.
TEST(ScriptNumbers, WholeNumbersInRangeOnly)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {{"0", true, 0},      {"250", true, 250}, {"-3", false, 0}, {"12x", false, 0},
                          {"", false, 0},       {"+5", false, 0},   {"1.5", false, 0}, {"1001", false, 0},
                          {"99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        int64_t v = -1;
        EXPECT_EQ(CScriptDriver::ParseNumber(c.text, 0, 1000, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Standard-input mode answers every command with one line and carries on after errors; blank
// lines and comments are not commands and get no answer.
TEST_F(ScriptDriverTest, InteractiveAnswersOneLinePerCommand)
{
    // The script mixes good and bad lines. "quit now" is a usage error and must not quit, and the
    // "\r\n" ending must not become part of the coordinate 6.
    const std::string script =
        "wait 10\n"
        "frob 1 2\n"
        "wait\n"
        "wait -5\n"
        "wait 1 2\n"
        "tap 1\n"
        "tap a b\n"
        "down 3 4 5\n"
        "shot\n"
        "\n"
        "   \n"
        "# a comment\n"
        "  #another\n"
        "quit now\n"
        "tap 5 6\r\n"
        "quit\n"
        "wait 10\n";  // after quit: never read
    EXPECT_EQ(RunScript(script, true), 0);
    EXPECT_EQ(replies_.str(),
              "ok\n"
              "error unknown command: frob\n"
              "error usage: wait MS\n"
              "error bad number: -5\n"
              "error usage: wait MS\n"
              "error usage: tap X Y\n"
              "error bad coordinates: a b\n"
              "error usage: down X Y\n"
              "error usage: shot FILE\n"
              "error usage: quit\n"
              "ok\n"
              "ok\n");
    // Errors answered on the reply stream leave the exit status at 0.
    EXPECT_EQ(driver_.ExitStatus(), 0);
    // A tap is a press and a release at the same tick. 110 is the 100 ms of settling plus the
    // single valid wait of 10, so the failed commands took no time.
    EXPECT_EQ(app_.input, (std::vector<std::string>{"down 5,6 @110", "up 5,6 @110"}));
}

// The game never runs past the granted time: each wait ends with the clock exactly at the grant,
// and the stylus events land between the frames of the two waits.
TEST_F(ScriptDriverTest, LockstepNeverRunsPastTheGrant)
{
    std::vector<uint32_t> seen;
    std::vector<size_t> frames;
    // An added command runs between the waits, so it sees the clock and the frame count exactly as
    // a wait left them.
    driver_.AddCommand("note", [&](CScriptContext& ctx, const ScriptArgs&) {
        seen.push_back(ctx.Clock().Now() - kStart);
        std::lock_guard lock(app_.mutex);
        frames.push_back(app_.frameTicks.size());
        return ScriptResult::Ok();
    });
    EXPECT_EQ(RunScript("note\nwait 100\nnote\ndown 7 8\nmove 9 9\nup 9 10\nwait 250\nnote\n", true), 0);
    // 100 ms of settling, then 100 + 100 = 200 and 200 + 250 = 450.
    EXPECT_EQ(seen, (std::vector<uint32_t>{100, 200, 450}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], 1u) << "the first frame is on screen before the first command";
    // Frames must have run during each wait; without this, a game that stood still would pass the
    // limits below.
    ASSERT_GT(frames[1], frames[0]);
    ASSERT_GT(frames[2], frames[1]);
    for (size_t i = 0; i < frames[1]; ++i) EXPECT_LE(app_.frameTicks[i], kStart + 200);
    for (size_t i = 0; i < frames[2]; ++i) EXPECT_LE(app_.frameTicks[i], kStart + 450);
    // The three events share tick 200 because only waits move the time on.
    EXPECT_EQ(app_.input, (std::vector<std::string>{"down 7,8 @200", "move 9,9 @200", "up 9,10 @200"}));
    EXPECT_EQ(app_.frameTicks[0], kFirstFrame);
}

TEST_F(ScriptDriverTest, FileModeStopsAtTheFirstErrorWithItsLine)
{
    EXPECT_EQ(RunScript("# setup\nwait 10\ntap 1 x\nwait 1000\n", false), 0);
    // Run still returns 0; the script's error is reported through the driver's own status.
    EXPECT_EQ(driver_.ExitStatus(), 2);
    EXPECT_EQ(errors_.str(), "quillo: s.txt, line 3: bad coordinates: 1 x\n");
    EXPECT_EQ(replies_.str(), "");
    // Had the last wait run, the clock would stand at least at 100 + 10 + 1000 = 1110 after the
    // start, past this limit of 1100.
    EXPECT_TRUE(platform::TickBefore(clock_.Now(), kFirstFrame + 1000)) << "the line after the error ran";
}

TEST_F(ScriptDriverTest, FailureStatusOfAnAddedCommandIsTheExitStatus)
{
    // args.rest is the text after the command name without its outer blanks: "  screen 4 " arrives
    // as "screen 4".
    driver_.AddCommand("expect-nothing", [](CScriptContext&, const ScriptArgs& args) {
        return ScriptResult::Failed("expected " + args.rest);
    });
    RunScript("wait 5\nexpect-nothing  screen 4 \n", false);
    // A command that ran and failed gives 3, unlike the 2 of a line that could not be understood.
    EXPECT_EQ(driver_.ExitStatus(), 3);
    EXPECT_EQ(errors_.str(), "quillo: s.txt, line 2: expected screen 4\n");
}

// When the game ends by itself during a wait, that wait completes and the driver stops reading:
// no later command runs or answers, and nothing is left blocked.
TEST_F(ScriptDriverTest, EndOfTheGameEndsTheScript)
{
    // The game ends at the first frame 400 ms or more after the start, early in the wait of 5000.
    // That wait is still answered, which makes two replies for four commands.
    app_.endAt = kFirstFrame + 300;
    EXPECT_EQ(RunScript("wait 50\nwait 5000\nwait 10\ntap 1 1\n", true), 0);
    EXPECT_EQ(replies_.str(), "ok\nok\n");
    EXPECT_TRUE(app_.input.empty());
    EXPECT_TRUE(platform::TickBefore(clock_.Now(), kFirstFrame + 1000));
}

// The script has no quit command; running out of lines must have the same effect.
TEST_F(ScriptDriverTest, EndOfTheScriptQuitsTheGame)
{
    EXPECT_EQ(RunScript("wait 40\n", false), 0);
    EXPECT_TRUE(app_.QuitRequested());
    EXPECT_EQ(driver_.ExitStatus(), 0);
}

TEST_F(ScriptDriverTest, ShotWritesTheLastFrame)
{
    testsupport::CTempDir dir;
    // The blank in the name shows that shot takes the rest of its line as one file name.
    const std::string path = dir.File("shot one.png");
    // The two bad targets fail at different points: the missing directory already prevents
    // opening, while /dev/full on Linux opens normally and refuses the data when it is written.
    EXPECT_EQ(RunScript("wait 20\nshot " + path + "\nshot " + dir.File("missing/x.png") + "\nshot /dev/full\n",
                        true),
              0);
    std::istringstream replies(replies_.str());
    std::string line;
    std::getline(replies, line);
    EXPECT_EQ(line, "ok");
    std::getline(replies, line);
    EXPECT_EQ(line, "ok");
    std::getline(replies, line);
    // Only the start of the message is compared, 19 characters here and 28 with the path below.
    EXPECT_EQ(line.substr(0, 19), "error cannot write ") << line;
    std::getline(replies, line);
    EXPECT_EQ(line.substr(0, 28), "error cannot write /dev/full") << "a failed write is no success";
    EXPECT_FALSE(testsupport::ReadTextFile(path).empty());
}

TEST(ScriptFile, MissingFileIsReported)
{
    platform::CVirtualClock clock(1);
    CHeadlessPresenter presenter;
    CScriptDriver driver(clock, presenter);
    std::string error;
    EXPECT_FALSE(driver.OpenFile("/nonexistent/script.txt", error));
    EXPECT_EQ(error, "cannot read the script /nonexistent/script.txt");
}
