/*
 * Runs the application shell without a real window, using a fake presenter for the display and
 * window events and a test app that logs its hooks. Run opens the display, calls the start hooks,
 * loops over frames and then shuts down; the tests make single stages fail and compare the log,
 * the presenter's counters and the return value. Frames run on their own thread while events
 * arrive on the main thread, so what both touch is locked or atomic. A virtual clock stands in for
 * time, which makes waits exact and instant.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/Display.h"
#include "platform/presenter/HeadlessPresenter.h"
#include "platform/sys/SingleInstance.h"
#include "support/Process.h"

namespace {
// A presenter that can refuse to open, hands scripted window events to the shell on its first
// pump, and maps device points by dividing by 3.
class CFakePresenter : public CHeadlessPresenter {
public:
    // Returned from Open; a failure code here makes the shell give up before its first hook.
    int32_t openResult = 0;
    int opened = 0, closed = 0;
    // Atomic because the window thread raises it while a frame callback reads it.
    std::atomic<int> raised{0};
    std::vector<std::string> shown;
    // Each entry calls one method of the shell's event sink; they are run in order and then
    // discarded.
    std::deque<std::function<void(CWindowEvents&)>> events;

    int32_t Open() override
    {
        // Counts attempts, failed ones included, so zero proves that the shell never tried.
        ++opened;
        return openResult;
    }
    void Close() override { ++closed; }
    void Raise() override { ++raised; }
    void ShowError(const std::string& text) override { shown.push_back(text); }
    void DeviceToLogical(int& x, int& y) const override
    {
        // Whole-number division: the device point (959, 719) becomes (319, 239), the last pixel of
        // a 320 x 240 screen.
        x /= 3;
        y /= 3;
    }
    void PumpEvents(CWindowEvents& sink, uint32_t timeoutMs) override
    {
        while (!events.empty()) {
            events.front()(sink);
            events.pop_front();
        }
        // The base pump still runs after the scripted events, with the shell's timeout.
        CHeadlessPresenter::PumpEvents(sink, timeoutMs);
    }
};

// Records the hooks in order; ends itself (negative OnFrame) after `frames` frames.
class CTestApp : public CAppShell {
public:
    using CAppShell::CAppShell;
    int frames = 3;
    // What the three hooks return; a test sets one to a negative code to make that stage fail.
    int32_t initResult = 0, readyResult = 0, shutdownResult = 0;
    // Called on the frame thread inside each counted frame, before the log is locked.
    std::function<void(CTestApp&)> duringFrame;
    std::vector<std::string> log;
    int frameCount = 0;

    int32_t OnInit() override { return Note("init", initResult); }
    int32_t OnDisplayReady(CDisplay&) override { return Note("ready", readyResult); }
    int32_t OnShutdown() override { return Note("shutdown", shutdownResult); }
    int32_t OnFrame(CSurface&) override
    {
        // The count rises even on the call that ends the loop: with frames = 3 the fourth call
        // returns -1, and three frames have been completed.
        if (frameCount++ >= frames) return -1;
        if (duringFrame) duringFrame(*this);
        std::lock_guard lock(mutex_);
        // A run of frames makes one entry, so the log can be compared without knowing how many
        // there were.
        if (log.empty() || log.back() != "frame") log.push_back("frame");
        return 0;
    }
    int32_t OnKeyDown(uint32_t key, const KeyList&) override { return Note("keydown " + std::to_string(key)); }
    int32_t OnKeyUp(uint32_t key, const KeyList&) override { return Note("keyup " + std::to_string(key)); }
    int32_t OnStylusDown(int x, int y) override { return Note("down " + Point(x, y)); }
    int32_t OnStylusUp(int x, int y) override { return Note("up " + Point(x, y)); }
    int32_t OnStylusMove(int x, int y) override { return Note("move " + Point(x, y)); }

private:
    // Input hooks run on the main thread while frames run on the frame thread.
    std::mutex mutex_;
    // Logs and passes the result through, so a hook can record itself and return its scripted code
    // in one expression.
    int32_t Note(const std::string& what, int32_t result = 0)
    {
        std::lock_guard lock(mutex_);
        log.push_back(what);
        return result;
    }
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// A valid configuration; tests of bad settings change one field of it.
AppConfig Config()
{
    AppConfig c;
    c.title = u"Quillo";
    c.frameRate = 30;
    c.displayFlags = 0x1000;
    c.displayMode = 2;
    return c;
}

std::u16string Text(const CAppShell& app) { return app.ErrorText(); }

// The shell sleeps around the frame thread's start and end; on the virtual clock that takes no
// real time.
class AppShellTest : public ::testing::Test {
protected:
    // The clock is installed for the whole process and belongs to the fixture, so TearDown must
    // take it out before the fixture is destroyed.
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }
    platform::CVirtualClock clock_{1000000};
    CFakePresenter presenter_;
};
}  // namespace

TEST(SetErrorText, TextsAndCodes)
{
    struct Case {
        const char16_t* text;
        uint32_t code;
        std::u16string expected;
        int32_t result;
    };
    // A code of 0 leaves the text without a code line. Two codes replace the given text with a
    // message of their own. A null text is the one case that returns a failure, and it still
    // leaves a message behind.
    const Case cases[] = {
        {u"Could not open display.", 0x80004005u, u"Could not open display.\nError code=0x80004005.", 0},
        {u"Could not open display.", 0xC8660140u, u"Could not open display.\nError code=0xc8660140.", 0},
        {u"Invalid configuration.", 0, u"Invalid configuration.", 0},
        {u"dropped", 0xC8660120u, u"This application requires a 16-bit Pocket PC or Smartphone.", 0},
        {u"dropped", 0xC8660130u,
         u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this device.",
         0},
        {nullptr, 0x1234u, u"Invalid error code description.", static_cast<int32_t>(0x80004005u)},
    };
    for (const Case& c : cases) {
        CAppShell app(Config());
        EXPECT_EQ(app.SetErrorText(c.text, c.code), c.result);
        EXPECT_EQ(Text(app), c.expected);
    }
}

// The limit covers the finished message, so the code line that would follow the 300 characters is
// lost too.
TEST(SetErrorText, LongTextIsCutAt259Characters)
{
    CAppShell app(Config());
    const std::u16string longText(300, u'x');
    app.SetErrorText(longText.c_str(), 0x1u);
    EXPECT_EQ(Text(app), std::u16string(259, u'x'));
}

TEST_F(AppShellTest, RunsHooksFramesAndShutdownInOrder)
{
    CTestApp app(Config());
    app.UsePresenter(&presenter_);
    EXPECT_EQ(app.Run(), 0);
    // The three frames appear as a single entry.
    EXPECT_EQ(app.log, (std::vector<std::string>{"init", "ready", "frame", "shutdown"}));
    // The fourth OnFrame call ends the loop and is not presented.
    EXPECT_EQ(presenter_.PresentedFrames(), 3);
    EXPECT_EQ(presenter_.opened, 1);
    EXPECT_EQ(presenter_.closed, 1);
    EXPECT_TRUE(presenter_.shown.empty());
    // The app stays registered as the running one after Run has returned.
    EXPECT_EQ(RunningApp(), &app);
}

// The configuration is checked before the display is touched, so no hook runs and the presenter is
// neither opened nor asked to show the error. A missing presenter fails with the same code.
TEST_F(AppShellTest, InvalidConfigurationFailsAtOnceAndShowsNoBox)
{
    AppConfig noTitle = Config(), emptyTitle = Config(), noRate = Config();
    noTitle.title = nullptr;
    emptyTitle.title = u"";
    noRate.frameRate = 0;
    for (const AppConfig& config : {noTitle, emptyTitle, noRate}) {
        CTestApp app(config);
        app.UsePresenter(&presenter_);
        EXPECT_EQ(app.Run(), static_cast<int32_t>(0x80004005u));
        EXPECT_EQ(Text(app), u"Invalid configuration.");
        EXPECT_TRUE(app.log.empty());
    }
    CTestApp noPresenter(Config());
    EXPECT_EQ(noPresenter.Run(), static_cast<int32_t>(0x80004005u));
    EXPECT_EQ(presenter_.opened, 0);
    EXPECT_TRUE(presenter_.shown.empty());
}

TEST_F(AppShellTest, DisplayFailuresAreShownAndReturned)
{
    struct Case {
        uint32_t mode;
        int32_t openResult;
        int32_t result;
        std::string shown;
    };
    // The first three cases fail in Open, and Run returns the presenter's code unchanged. In the
    // last one Open succeeds and display mode 7 is refused, which has its own text and code.
    const Case cases[] = {
        {2, static_cast<int32_t>(0xC8660140u), static_cast<int32_t>(0xC8660140u),
         "Could not open display.\nError code=0xc8660140."},
        {2, static_cast<int32_t>(0x80004005u), static_cast<int32_t>(0x80004005u),
         "Could not open display.\nError code=0x80004005."},
        {2, static_cast<int32_t>(0xC8660130u), static_cast<int32_t>(0xC8660130u),
         "Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this device."},
        {7, 0, static_cast<int32_t>(0xC8660010u), "Could not change display mode.\nError code=0xc8660010."},
    };
    for (const Case& c : cases) {
        // A new presenter for each case, so that its counters and shown texts start empty.
        CFakePresenter presenter;
        presenter.openResult = c.openResult;
        AppConfig config = Config();
        config.displayMode = c.mode;
        CTestApp app(config);
        app.UsePresenter(&presenter);
        EXPECT_EQ(app.Run(), c.result);
        EXPECT_EQ(presenter.shown, std::vector<std::string>{c.shown});
        EXPECT_TRUE(app.log.empty()) << "no hook runs before the display is open";
        EXPECT_EQ(presenter.PresentedFrames(), 0);
    }
}

// A failed start hook skips what would come after it, but OnShutdown still runs and the display is
// closed. Run returns the hook's own code, and no error box appears.
TEST_F(AppShellTest, FailingStartHookShutsDownWithoutFrames)
{
    for (bool failInit : {true, false}) {
        CFakePresenter presenter;
        CTestApp app(Config());
        app.UsePresenter(&presenter);
        (failInit ? app.initResult : app.readyResult) = -7;
        EXPECT_EQ(app.Run(), -7);
        const std::vector<std::string> expected =
            failInit ? std::vector<std::string>{"init", "shutdown"}
                     : std::vector<std::string>{"init", "ready", "shutdown"};
        EXPECT_EQ(app.log, expected);
        EXPECT_EQ(presenter.closed, 1);
        EXPECT_EQ(presenter.PresentedFrames(), 0);
        EXPECT_TRUE(presenter.shown.empty());
    }
}

// When all else went well, the code from OnShutdown becomes the result of Run; the display is
// closed all the same.
TEST_F(AppShellTest, FailingShutdownIsTheResult)
{
    CTestApp app(Config());
    app.UsePresenter(&presenter_);
    app.shutdownResult = -3;
    EXPECT_EQ(app.Run(), -3);
    EXPECT_EQ(presenter_.closed, 1);
}

// Window input: auto-repeat dropped, stylus points mapped, the close button ends the frame loop
// after its current step (the app would otherwise run for ever).
TEST_F(AppShellTest, WindowEventsReachTheHooksAndCloseEndsTheLoop)
{
    CTestApp app(Config());
    // More frames than could ever run, so the close request has to end the loop.
    app.frames = 1 << 30;
    app.UsePresenter(&presenter_);
    // The second argument of OnKeyDown marks auto-repeat: of the three key presses just the first
    // reaches the hook. Pen positions are in device pixels, three to one logical pixel.
    presenter_.events = {
        [](CWindowEvents& s) { s.OnKeyDown(65, false); },
        [](CWindowEvents& s) { s.OnKeyDown(65, true); },
        [](CWindowEvents& s) { s.OnKeyDown(65, true); },
        [](CWindowEvents& s) { s.OnKeyUp(65); },
        [](CWindowEvents& s) { s.OnPenDown(300, 150); },
        [](CWindowEvents& s) { s.OnPenMove(303, 153); },
        [](CWindowEvents& s) { s.OnPenUp(959, 719); },
        [](CWindowEvents& s) { s.OnCloseRequest(); },
    };
    EXPECT_EQ(app.Run(), 0);
    // Frames run alongside the input and may be logged between any two events, so they are
    // filtered out before the order is compared.
    std::vector<std::string> input;
    for (const std::string& entry : app.log)
        if (entry != "frame" && entry != "init" && entry != "ready" && entry != "shutdown") input.push_back(entry);
    EXPECT_EQ(input, (std::vector<std::string>{"keydown 65", "keyup 65", "down 100,50", "move 101,51", "up 319,239"}));
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(app.log.back(), "shutdown");
}

TEST_F(AppShellTest, RequestQuitFromAFrameEndsTheRun)
{
    CTestApp app(Config());
    app.frames = 1 << 30;
    app.duringFrame = [](CTestApp& a) {
        // The counter has already been raised for this call, so the request is made during the
        // fifth frame.
        if (a.frameCount == 5) a.RequestQuit();
    };
    app.UsePresenter(&presenter_);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frameCount, 5);
    EXPECT_EQ(presenter_.PresentedFrames(), 4) << "the step in progress ends the loop before its flip";
}

// A wait inside a frame presents frames of its own, one frame period each, and leaves the
// adaptive rate alone.
TEST_F(AppShellTest, PresentFromWaitFlipsAndWaitsWithoutChangingTheRate)
{
    CTestApp app(Config());
    // One frame, in which the callback below makes three waits.
    app.frames = 1;
    std::vector<uint32_t> ticks;
    std::vector<int32_t> rates;
    app.duringFrame = [&](CTestApp& a) {
        for (int i = 0; i < 3; ++i) {
            a.PresentFromWait();
            ticks.push_back(platform::TickCount());
            rates.push_back(a.AdaptiveRate());
        }
    };
    app.UsePresenter(&presenter_);
    EXPECT_EQ(app.Run(), 0);
    const uint32_t start = 1000100;  // after the 100 ms before the first frame
    // A period at 30 frames a second is 33 1/3 ms. The fraction is carried along, so the third
    // wait ends at 100 and not at 99.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{start + 33, start + 66, start + 100}));
    // Read after each wait: the rate keeps the value it had when the frame began.
    EXPECT_EQ(rates, (std::vector<int32_t>{50, 50, 50}));
    EXPECT_EQ(presenter_.PresentedFrames(), 4);  // three from the wait, one from the frame
    EXPECT_EQ(app.AdaptiveRate(), 55) << "only the frame loop's own pacing adapts";
}

// The request comes first, so the wait returns without a flip, and the frame that made it is not
// presented either.
TEST_F(AppShellTest, PresentFromWaitDoesNothingOnceQuitIsRequested)
{
    CTestApp app(Config());
    app.frames = 1;
    app.duringFrame = [](CTestApp& a) {
        a.RequestQuit();
        a.PresentFromWait();
    };
    app.UsePresenter(&presenter_);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(presenter_.PresentedFrames(), 0);
}

TEST_F(AppShellTest, SecondInstanceOpensNothingAndReturnsZero)
{
    testsupport::CTempDir dir;
    platform::CSingleInstance running;
    // Takes the store before the app starts, so the app is the second instance.
    ASSERT_EQ(running.Acquire(dir.File("registry.sqlite"), [] {}), platform::CSingleInstance::Result::kFirst);
    CTestApp app(Config());
    app.UsePresenter(&presenter_);
    app.UseSingleInstance(dir.File("registry.sqlite"));
    // Finding another instance counts as success: Run returns 0 before opening the display or
    // calling a hook.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(presenter_.opened, 0);
    EXPECT_TRUE(app.log.empty());
}

// A later start with the same store reaches the running game, whose window thread raises the
// window; the game goes on running.
TEST_F(AppShellTest, RunningInstanceRaisesItsWindowWhenAsked)
{
    testsupport::CTempDir dir;
    const std::string store = dir.File("registry.sqlite");
    CTestApp app(Config());
    app.frames = 1 << 30;
    platform::CSingleInstance::Result second{};
    app.duringFrame = [&](CTestApp& a) {
        // Asks once, from the frame thread, while the app's own window thread is free to answer.
        if (a.frameCount == 1) {
            platform::CSingleInstance later;
            second = later.Acquire(store, [] {});
        }
        // The window may be raised some frames after the request, so this is checked on each
        // frame; the app quits once it has happened.
        if (presenter_.raised > 0) a.RequestQuit();
    };
    app.UsePresenter(&presenter_);
    app.UseSingleInstance(store);
    EXPECT_EQ(app.Run(), 0);
    // The later start got an answer from the running game and did not become the first instance
    // itself.
    EXPECT_EQ(second, platform::CSingleInstance::Result::kAnswered);
    EXPECT_EQ(presenter_.raised, 1);
}
