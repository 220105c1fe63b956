/*
 * Runs a screen's blocking Wait on the virtual clock and checks which draws, updates, action steps
 * and input it lets through. The fixture enters screen 0 with one probe button; since Wait does
 * not return between frames, tests inject input or requests from the app's onPresent hook.
 * Presenting a frame moves the clock on by 20 ms, so times and counts can be predicted. The result
 * alone does not tell whether the time ran out: it is false after a tap or on a screen already
 * closing, but true when a switch or a quit cuts the wait short.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "scene/SceneFixture.h"

namespace {
// A wait runs inside a screen's own code; here that is the current screen's Update.
class WaitTest : public SceneTest {
protected:
    WaitTest()
    {
        screen_ = AddScreen(0);
        button_ = new CProbe(0, 77);
        screen_->AddElement(button_);
        // Entering the screen here, and dropping its log lines with the Take that follows, lets
        // each test's log begin with its own wait.
        Frame();
        Take();
    }
    // Queues a tap (down and up) once virtual time has reached `at`.
    void TapAt(uint32_t at)
    {
        // The done flag lives in the closure, hence mutable: the tap goes in at the first present
        // at or after `at` and not again. Assigning onPresent replaces any hook set before.
        app_.onPresent = [this, at, done = false](uint32_t now) mutable {
            if (done || platform::TickBefore(now, at)) return;
            done = true;
            screen_->QueueStylusDown(5, 5);
            screen_->QueueStylusUp(5, 5);
        };
    }

    CLogScreen* screen_;
    CProbe* button_;
};
}  // namespace

TEST_F(WaitTest, TapEndsAWaitWithoutInputEarlyAndIsSwallowed)
{
    const uint32_t start = Now();
    TapAt(start + 500);
    const bool full = screen_->Wait(2000, true, false, false, true);
    EXPECT_FALSE(full);
    EXPECT_GE(platform::TickDiff(Now(), start), 500);
    // Less than one frame past 500 ms, so the tap must be noticed at the first check after it is
    // queued, without another frame.
    EXPECT_LT(platform::TickDiff(Now(), start), 500 + static_cast<int>(CFakeApp::kFrameMs));
    EXPECT_EQ(screen_->inputQueue.Count(), 0);
    EXPECT_FALSE(screen_->inputBlocked);
    EXPECT_TRUE(Take().empty());  // not hit-tested, not even seen as a stylus-down
}

TEST_F(WaitTest, SwallowedTapTakesTheStylusEventsButKeepsTypedKeys)
{
    app_.onPresent = [this](uint32_t) {
        // The three typed events stay queued after the tap is swallowed, so Count stays above 0
        // and the batch is not added again.
        if (!screen_->inputQueue.Count()) {
            screen_->QueueTypedText(u"ab");
            screen_->QueueStylusDown(5, 5);
            screen_->QueueTypedKey(InputEvent::kKeyBackspace);
            screen_->QueueStylusUp(5, 5);
        }
    };
    screen_->Wait(60, false, false, false, true);
    app_.onPresent = nullptr;
    std::vector<std::pair<int32_t, int32_t>> left;
    for (int i = 0; i < screen_->inputQueue.Count(); ++i)
        left.emplace_back(screen_->inputQueue.At(i).type, screen_->inputQueue.At(i).x);
    // Type and x are enough to compare, because a typed event carries its character or key code in
    // x.
    EXPECT_EQ(left, (std::vector<std::pair<int32_t, int32_t>>{{InputEvent::kTypedChar, u'a'},
                                                               {InputEvent::kTypedChar, u'b'},
                                                               {InputEvent::kTypedKey, InputEvent::kKeyBackspace}}));
}

TEST_F(WaitTest, WaitWithInputHandledDeliversTheTapAndRunsToTheEnd)
{
    const uint32_t start = Now();
    TapAt(start + 40);
    EXPECT_TRUE(screen_->Wait(100, false, true, false, true));
    EXPECT_GE(platform::TickDiff(Now(), start), 100);
    EXPECT_EQ(Take(), (Log{"Down 5,5", "Tap 77 at 5,5", "Up 5,5"}));
}

TEST_F(WaitTest, WaitWithoutInputKeepsAQueueThatHoldsNoTap)
{
    app_.onPresent = [this](uint32_t) { screen_->QueueStylusMove(1, 1); };
    EXPECT_TRUE(screen_->Wait(60, false, false, false, true));
    EXPECT_EQ(screen_->inputQueue.Count(), 1);  // the moves collapsed into one, kept
}

TEST_F(WaitTest, FramesOfAWaitDrawUpdateAndStepAsAsked)
{
    struct Case {
        bool runUpdate, runActions;
        int updates, steps;
    };
    // 100 ms at 20 ms a frame: 5 frames; with actions, one step more before the loop.
    const Case cases[] = {{false, false, 0, 0}, {true, false, 5, 0}, {false, true, 0, 6}, {true, true, 5, 6}};
    for (const Case& c : cases) {
        auto* action = new CProbeAction("a", log_);
        // Started one tick in the past, so the action is already due at the step Wait makes before
        // its first frame. The count of 6 depends on that step.
        action->StartAt(Now() - 1);
        screen_->AddAction(action);
        const int drawsBefore = button_->draws;
        const int presentsBefore = app_.presents;
        EXPECT_TRUE(screen_->Wait(100, false, true, c.runUpdate, c.runActions));
        const Log log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Update 0"), c.updates);
        // rfind at position 0 tests for a prefix. Step lines end in the time, so comparing whole
        // strings could not count them.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Step", 0) == 0; }),
                  c.steps);
        EXPECT_EQ(button_->draws - drawsBefore, 5);
        EXPECT_EQ(app_.presents - presentsBefore, 5);
        // Left in place, this action would keep stepping in the next case and spoil its count.
        screen_->RemoveAction(action);
    }
}

TEST_F(WaitTest, ZeroWaitRunsNoFrame)
{
    EXPECT_TRUE(screen_->Wait(0, true, false, true, true));
    // The fixture has already run a frame, so this zero also relies on Frame not being counted as
    // a present.
    EXPECT_EQ(app_.presents, 0);
}

TEST_F(WaitTest, ClosingScreenReturnsAtOnceAfterOneActionStep)
{
    auto* action = new CProbeAction("a", log_);
    action->StartAt(Now() - 1);
    screen_->AddAction(action);
    screen_->closeRequested = true;
    EXPECT_FALSE(screen_->Wait(500, false, true, true, true));
    EXPECT_EQ(Take(), (Log{"Step a " + std::to_string(Now())}));
    EXPECT_EQ(app_.presents, 0);
}

TEST_F(WaitTest, SwitchToDuringAWaitEndsItAtTheNextCheckAndTheSwitchWaitsForTheCaller)
{
    AddScreen(4);
    const uint32_t start = Now();
    app_.onPresent = [&](uint32_t now) {
        // Presents come at 20, 40 and 60 ms; the third asks for the switch, which sets
        // closeRequested and so ends the wait at 60.
        if (platform::TickDiff(now, start) >= 60 && !screen_->closeRequested) ScreenRegistry::SwitchTo(4);
    };
    EXPECT_TRUE(screen_->Wait(1000, false, true, true, false));
    EXPECT_EQ(platform::TickDiff(Now(), start), 60);
    EXPECT_EQ(ScreenRegistry::Current(), screen_);  // no switch inside the wait
    app_.onPresent = nullptr;
    Take();
    Frame();
    EXPECT_EQ(ScreenRegistry::Current()->id, 4);
}

TEST_F(WaitTest, TapHandledDuringAWaitMayStartAnotherWait)
{
    const uint32_t start = Now();
    TapAt(start + 20);
    bool innerResult = false;
    screen_->onTap = [&](CVisual*) {
        app_.onPresent = nullptr;
        // The tap arrives about 20 ms into the outer wait and this one adds 200, so the outer 100
        // ms are over when it returns. That gives the 220 checked below.
        innerResult = screen_->Wait(200, false, false, false, false);
        EXPECT_FALSE(screen_->inputBlocked);  // the inner wait restores the outer one's value
    };
    EXPECT_TRUE(screen_->Wait(100, false, true, false, true));
    EXPECT_TRUE(innerResult);
    EXPECT_FALSE(screen_->inputBlocked);
    EXPECT_GE(platform::TickDiff(Now(), start), 220);
}

TEST_F(WaitTest, QuitDuringAWaitEndsIt)
{
    // Presenting stops once quitting has begun; a wait must not spin on a clock that stands.
    app_.onPresent = [this](uint32_t) { app_.RequestQuit(); };
    EXPECT_TRUE(screen_->Wait(10000, false, true, false, false));
    EXPECT_EQ(app_.presents, 1);
}

TEST_F(WaitTest, DefaultLinkWithoutARunningAppLetsTimePass)
{
    SetAppLink(nullptr);
    const uint32_t start = Now();
    // No fake app moves the clock by presenting now, so the wait has to let time pass by itself or
    // its loop would not end.
    EXPECT_TRUE(screen_->Wait(100, false, true, false, false));
    EXPECT_GE(platform::TickDiff(Now(), start), 100);
}
