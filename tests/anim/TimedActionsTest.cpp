/*
 * Drives the countdown, the time bar and the fade by handing them tick values, so no real time
 * passes. Each action is started with StartAt and then stepped to chosen moments, often the last
 * millisecond before a change and the change itself. Pauses are checked by the way they shift
 * later ticks. The results are read from the elements that the actions control, or from the
 * action's own fields.
 */
#include <gtest/gtest.h>

#include "anim/CountdownAction.h"
#include "anim/FadeAction.h"
#include "anim/TimeBarAction.h"
#include "platform/gfx/Surface.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"
#include "ui/NumberLabel.h"

namespace {
// A start far from zero, so that an action mistaking the tick for elapsed time would fail.
constexpr uint32_t kT0 = 5000000;

// Held references keep the fixtures alive for the whole test; the actions take their own.
struct Held {
    // Returns the same pointer, so creating an object and taking the test's reference fit in one
    // expression. Each object held this way needs a Release at the end of its test.
    template <typename T>
    T* operator()(T* object)
    {
        object->AddRef();
        return object;
    }
};
}  // namespace

TEST(CountdownAction, StepsThroughTheMultiplierSequence)
{
    auto* label = Held{}(new CNumberLabel(0, 0, 0, 0, true, false, 0));
    auto* countdown = Held{}(new CCountdownAction(label, 30000, 300, 1, 10));
    countdown->StartAt(kT0);
    EXPECT_EQ(label->GetValue(), 300);
    // The drop per step is (300 - 1) / 10 = 29 in whole numbers, so step 9 shows 300 - 9 * 29 =
    // 39.
    const int expected[] = {300, 271, 242, 213, 184, 155, 126, 97, 68, 39};
    for (int step = 0; step < 10; ++step) {
        // The first and last millisecond of a 3000 ms step must show the same value.
        for (int32_t offset : {0, 2999}) {
            countdown->Step(kT0 + step * 3000 + offset);
            EXPECT_EQ(label->GetValue(), expected[step]) << step * 3000 + offset;
        }
    }
    // At the end the value is set to the final 1; another drop of 29 would give 10.
    for (uint32_t late : {30000u, 45000u}) {
        countdown->Step(kT0 + late);
        EXPECT_EQ(label->GetValue(), 1);
    }
    EXPECT_FALSE(countdown->finished);  // never by itself

    countdown->StartAt(kT0 + 60000);  // a restart jumps back
    EXPECT_EQ(label->GetValue(), 300);
    countdown->Finish();
    EXPECT_TRUE(countdown->finished);
    EXPECT_EQ(label->GetValue(), 1);
    countdown->Release(true);
    // The countdown has given back its reference, and the test's own is left.
    EXPECT_EQ(label->RefCount(), 1);
    label->Release(true);
}

TEST(CountdownAction, PauseHoldsTheValueAndDelaysTheEnd)
{
    auto* label = Held{}(new CNumberLabel(0, 0, 0, 0, true, false, 0));
    // A countdown works without a label; its value field is read instead.
    CCountdownAction countdown(nullptr, 30000, 300, 1, 10);
    countdown.StartAt(kT0);
    countdown.Step(kT0 + 4000);
    EXPECT_EQ(countdown.value, 271);
    countdown.Pause(kT0 + 4000);
    // If this moved the pause point to 9000, the value after resuming would be 213, not 271.
    countdown.Pause(kT0 + 9000);  // a second pause changes nothing
    countdown.Step(kT0 + 14000);
    EXPECT_EQ(countdown.value, 271);
    countdown.Resume(kT0 + 14000);
    countdown.Step(kT0 + 14000);
    EXPECT_EQ(countdown.value, 271);
    // Less the 10000 ms pause this is 29999 ms, the last moment of step 9.
    countdown.Step(kT0 + 39999);
    EXPECT_EQ(countdown.value, 39);
    countdown.Step(kT0 + 40000);
    EXPECT_EQ(countdown.value, 1);
    countdown.Resume(kT0 + 50000);  // not paused: no jump
    countdown.Step(kT0 + 50000);
    EXPECT_EQ(countdown.value, 1);
    label->Release(true);
}

// Zero steps act as one step as long as the whole duration: the start value holds for 999 ms, then
// the end value follows.
TEST(CountdownAction, StepsBelowOneCountAsOne)
{
    CCountdownAction countdown(nullptr, 1000, 10, 0, 0);
    countdown.StartAt(kT0);
    countdown.Step(kT0 + 999);
    EXPECT_EQ(countdown.value, 10);
    countdown.Step(kT0 + 1000);
    EXPECT_EQ(countdown.value, 0);
}

namespace {
struct TimeBarFixture {
    TimeBarFixture()
    {
        // 3013 pixels are 23 frames of 131, numbered 0 to 22.
        strip.CreateSurface(gfx::kSurfaceBlank, 3013, 16);
        bar = Held{}(new CImageVisual(0, 0, 0, &strip, 0, 0, 131, 8, true, false, true));
        label = Held{}(new CNumberLabel(0, 0, 0, 0, false, false, 0));
    }
    ~TimeBarFixture()
    {
        bar->Release(true);
        label->Release(true);
    }
    CSurface strip;
    CImageVisual* bar;
    CNumberLabel* label;
};
}  // namespace

TEST(TimeBarAction, FramesAndTenthsOfTheLevelClock)
{
    TimeBarFixture f;
    CTimeBarAction clock(f.bar, f.label, 90000);
    // The constructor already shows the full time in tenths of a second, before StartAt.
    EXPECT_EQ(f.label->GetValue(), 900);
    clock.StartAt(kT0);
    struct Case {
        uint32_t elapsed;
        int frame, tenths;
    };
    // A frame lasts 90000 / 22 = 4090 ms in whole numbers, so frame 22 begins at 89980. Tenths are
    // the remaining time divided by 100 and rounded down: 90000 - 4089 = 85911 gives 859.
    const Case cases[] = {{0, 0, 900},         {4089, 0, 859},      {4090, 1, 859},
                          {45050, 11, 449},    {89979, 21, 0},      {89980, 22, 0}};
    for (const Case& c : cases) {
        clock.Step(kT0 + c.elapsed);
        EXPECT_EQ(f.bar->srcX, c.frame * 131) << c.elapsed;
        EXPECT_EQ(f.bar->srcY, 0);
        EXPECT_EQ(f.bar->width, 131);
        EXPECT_EQ(f.label->GetValue(), c.tenths) << c.elapsed;
        EXPECT_FALSE(clock.finished);
    }
    clock.Step(kT0 + 90000);
    EXPECT_TRUE(clock.finished);
    EXPECT_EQ(f.label->GetValue(), 0);
    EXPECT_EQ(f.bar->srcX, 22 * 131);
}

TEST(TimeBarAction, PausedClockStandsStill)
{
    TimeBarFixture f;
    CTimeBarAction clock(f.bar, f.label, 90000);
    clock.StartAt(kT0);
    clock.Step(kT0 + 10000);
    clock.Pause(kT0 + 10000);
    clock.Step(kT0 + 50000);
    // 80000 ms were left at the pause, and the step at 50000 does not change that.
    EXPECT_EQ(f.label->GetValue(), 800);
    clock.Resume(kT0 + 50000);
    // The pause lasted 40000 ms, so the end moves from 90000 to 130000.
    clock.Step(kT0 + 129999);
    EXPECT_FALSE(clock.finished);
    clock.Step(kT0 + 130000);
    EXPECT_TRUE(clock.finished);
}

TEST(TimeBarAction, ShortClockNeverRunsPastTheStrip)
{
    TimeBarFixture f;
    CTimeBarAction clock(f.bar, f.label, 100);  // 4 ms a frame: 99 ms would be frame 24
    clock.StartAt(kT0);
    clock.Step(kT0 + 99);
    // Frame 24 would start at pixel 3144, past the strip's 3013; the last frame is used instead.
    EXPECT_EQ(f.bar->srcX, 22 * 131);
}

TEST(FadeAction, OpacityFollowsTheTimeAndIsClamped)
{
    struct Case {
        int from, to;
        uint32_t elapsed;
        uint32_t opacity;
        bool finished;
    };
    // Opacity is the exact value rounded down: 255 down to 0 after 250 of 1000 ms is 191.25,
    // giving 191. Times past the end give the end value.
    const Case cases[] = {
        {0, 255, 0, 0, false},     {0, 255, 500, 127, false},  {0, 255, 1300, 255, true},
        {255, 0, 250, 191, false}, {255, 0, 1700, 0, true},    {255, 0, 1000000, 0, true},
    };
    for (const Case& c : cases) {
        auto* rect = Held{}(new CFilledRect(0, 0, 0, 1, 1, 0, true, false));
        CFadeAction fade(rect, c.from, c.to, 1000, 1, false);
        fade.StartAt(kT0);
        // StartAt applies the starting opacity at once, without a Step.
        EXPECT_EQ(rect->opacity, static_cast<uint32_t>(c.from));
        fade.Step(kT0 + c.elapsed);
        EXPECT_EQ(rect->opacity, c.opacity) << c.from << "->" << c.to << " at " << c.elapsed;
        EXPECT_EQ(fade.finished, c.finished);
        rect->Release(true);
    }
}

TEST(FadeAction, RepeatsRestartFromTheStepThatEndedARound)
{
    auto* rect = Held{}(new CFilledRect(0, 0, 0, 1, 1, 0, true, false));
    CFadeAction twice(rect, 0, 200, 100, 2, false);
    twice.StartAt(kT0);
    twice.Step(kT0 + 100);
    EXPECT_FALSE(twice.finished);
    // The new round counts from the tick of the step that ended the old one.
    EXPECT_EQ(twice.startTick, static_cast<int32_t>(kT0 + 100));
    twice.Step(kT0 + 150);
    // 50 ms into the second round, halfway from 0 to 200.
    EXPECT_EQ(rect->opacity, 100u);
    twice.Step(kT0 + 200);
    EXPECT_TRUE(twice.finished);

    // A repeat count of 0 means no end: ten full rounds pass and the fade is still running.
    CFadeAction forever(rect, 0, 200, 100, 0, false);
    forever.StartAt(kT0);
    for (uint32_t t = 100; t <= 1000; t += 100) forever.Step(kT0 + t);
    EXPECT_FALSE(forever.finished);
    rect->Release(true);
}
