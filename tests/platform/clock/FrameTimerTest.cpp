/*
 * Drives the frame timer with a virtual clock, so that waiting takes no real time and every
 * deadline can be checked to the millisecond. StartTimer sets the rate and the starting point;
 * each WaitForNextFrame then sleeps to the next deadline, or reports kFrameLate at once if it has
 * passed.
 */
#include <gtest/gtest.h>

#include "platform/clock/Clock.h"
#include "platform/clock/FrameTimer.h"
#include "platform/clock/VirtualClock.h"

using platform::CFrameTimer;
using platform::CVirtualClock;
using platform::kFrameLate;

namespace {
class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }
    uint32_t Elapsed() { return clock_.Now() - kStart; }

    static constexpr uint32_t kStart = 1000000;
    CVirtualClock clock_{kStart};
    CFrameTimer timer_;
};
}  // namespace

TEST_F(FrameTimerTest, WaitsUntilEachDeadlineWithoutDrift)
{
    timer_.StartTimer(30);
    // 1000 / 30 is 33.3: deadlines fall at 33, 66, 100, 133, never drifting by the fraction.
    const uint32_t expected[] = {33, 66, 100, 133, 166, 200};
    for (uint32_t deadline : expected) {
        EXPECT_EQ(timer_.WaitForNextFrame(), 0);
        EXPECT_EQ(Elapsed(), deadline);
    }
}

TEST_F(FrameTimerTest, OverdueFrameIsLateAndCountsOnFromNow)
{
    timer_.StartTimer(30);
    clock_.Sleep(50);  // the frame's work overran its 33 ms
    EXPECT_EQ(timer_.WaitForNextFrame(), kFrameLate);
    EXPECT_EQ(Elapsed(), 50u) << "a late frame must not wait";
    EXPECT_EQ(timer_.WaitForNextFrame(), 0);
    EXPECT_EQ(Elapsed(), 83u) << "no catch-up burst: the next frame is a full period later";
}

TEST_F(FrameTimerTest, WorkEndingExactlyOnTheDeadlineIsNotLate)
{
    timer_.StartTimer(50);
    clock_.Sleep(20);
    // At 50 frames per second the period is 20 ms, so the work ends on the deadline itself.
    EXPECT_EQ(timer_.WaitForNextFrame(), 0);
    EXPECT_EQ(Elapsed(), 20u);
}

TEST_F(FrameTimerTest, RestartCountsFromTheRestart)
{
    timer_.StartTimer(10);
    clock_.Sleep(70);
    timer_.StartTimer(90);
    EXPECT_EQ(timer_.WaitForNextFrame(), 0);
    // 1000 / 90 is 11.1, cut to 11; the old 100 ms deadline is gone.
    EXPECT_EQ(Elapsed(), 81u);  // 70 + 11
    EXPECT_EQ(timer_.FramesPerSecond(), 90u);
}

TEST_F(FrameTimerTest, DeadlinesCrossTheTickWrap)
{
    CVirtualClock nearWrap(0xFFFFFFF0u);
    platform::SetClock(&nearWrap);
    timer_.StartTimer(50);
    EXPECT_EQ(timer_.WaitForNextFrame(), 0);
    // The start is 16 ticks before the wrap, so a 20 ms period ends at 4.
    EXPECT_EQ(nearWrap.Now(), 0x04u);
    // Moves the time to 104, past the next deadline at 24.
    nearWrap.Sleep(100);
    EXPECT_EQ(timer_.WaitForNextFrame(), kFrameLate);
    // nearWrap dies at the end of this body, before TearDown runs, so it must not stay installed.
    platform::SetClock(&clock_);
}
