#include <gtest/gtest.h>

#include <vector>

#include "app/FramePacer.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"

namespace {
std::vector<int32_t> Sequence(bool late, int frames)
{
    std::vector<int32_t> rates;
    int32_t rate = CFramePacer::kInitialRate;
    for (int i = 0; i < frames; ++i) rates.push_back(rate = CFramePacer::NextRate(rate, late));
    return rates;
}

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::CVirtualClock clock_{1000000};
    platform::CFrameTimer timer_;
    CFramePacer pacer_;
};
}  // namespace

TEST(FrameRateRule, EveryFrameLateFallsByFiveToTenAndStays)
{
    EXPECT_EQ(Sequence(true, 10), (std::vector<int32_t>{45, 40, 35, 30, 25, 20, 15, 10, 10, 10}));
}

TEST(FrameRateRule, NoFrameLateRisesByFiveToNinetyAndStays)
{
    EXPECT_EQ(Sequence(false, 10), (std::vector<int32_t>{55, 60, 65, 70, 75, 80, 85, 90, 90, 90}));
}

TEST(FrameRateRule, MixedFramesSettleWhereTheWorkFits)
{
    int32_t rate = 50;
    for (bool late : {false, true, true, false}) rate = CFramePacer::NextRate(rate, late);
    EXPECT_EQ(rate, 50);
    EXPECT_EQ(CFramePacer::NextRate(12, true), 7) << "only rates above 10 fall";
    EXPECT_EQ(CFramePacer::NextRate(88, false), 93) << "only rates below 90 rise";
}

// Frames whose work outlasts even a 10 fps period: every wait is late, yields 1 ms and lowers the
// rate, which then stays at 10.
TEST_F(FramePacerTest, SlowFramesAreLateYieldOneMillisecondAndSlowDown)
{
    timer_.StartTimer(30);
    std::vector<int32_t> rates;
    for (int i = 0; i < 10; ++i) {
        clock_.Sleep(150);  // the frame's work
        const uint32_t before = clock_.Now();
        EXPECT_TRUE(pacer_.Pace(timer_));
        EXPECT_EQ(clock_.Now() - before, 1u);
        rates.push_back(pacer_.Rate());
    }
    EXPECT_EQ(rates, (std::vector<int32_t>{45, 40, 35, 30, 25, 20, 15, 10, 10, 10}));
}

// Frames with no work: each waits one period of the rate the timer was restarted with.
TEST_F(FramePacerTest, FastFramesWaitOnePeriodOfTheRestartedRate)
{
    timer_.StartTimer(30);
    std::vector<uint32_t> waits;
    for (int i = 0; i < 10; ++i) {
        const uint32_t before = clock_.Now();
        EXPECT_FALSE(pacer_.Pace(timer_));
        waits.push_back(clock_.Now() - before);
    }
    // 30 fps first (the configured start), then 55, 60, ... 90 fps; at 90 the timer keeps running.
    EXPECT_EQ(waits, (std::vector<uint32_t>{33, 18, 16, 15, 14, 13, 12, 11, 11, 11}));
    EXPECT_EQ(pacer_.Rate(), 90);
}
