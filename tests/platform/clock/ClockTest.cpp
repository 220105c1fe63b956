#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"

using platform::CVirtualClock;
using platform::TickBefore;
using platform::TickDiff;

TEST(TickCompare, SignedAcrossTheWrap)
{
    struct Case {
        uint32_t a, b;
        bool before;
        int32_t diff;
    };
    const Case cases[] = {
        {1, 2, true, -1},
        {2, 1, false, 1},
        {5, 5, false, 0},
        {0xFFFFFFF0u, 0x10u, true, -0x20},  // just before the wrap is earlier than just after
        {0x10u, 0xFFFFFFF0u, false, 0x20},
        {0x7FFFFFFFu, 0x80000000u, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TickBefore(c.a, c.b), c.before) << c.a << " vs " << c.b;
        EXPECT_EQ(TickDiff(c.a, c.b), c.diff) << c.a << " vs " << c.b;
    }
}

TEST(VirtualClock, SleepAdvancesTimeAndWraps)
{
    CVirtualClock clock(0xFFFFFFF0u);
    clock.Sleep(0x20);
    EXPECT_EQ(clock.Now(), 0x10u);
}

TEST(VirtualClock, InstalledClockIsWhatTickCountReads)
{
    CVirtualClock clock(1000000);
    platform::SetClock(&clock);
    platform::Sleep(250);
    EXPECT_EQ(platform::TickCount(), 1000250u);
    platform::SetClock(nullptr);
    EXPECT_NE(platform::TickCount(), 1000250u);
}

TEST(VirtualClock, LockstepNeverPassesTheGrant)
{
    CVirtualClock clock(1000);
    clock.EnableLockstep();
    std::thread sleeper([&] {
        for (int i = 0; i < 10; ++i) clock.Sleep(30);  // wants 300 ms in all
    });
    clock.Grant(100);
    ASSERT_TRUE(clock.WaitUntilIdle());
    EXPECT_EQ(clock.Now(), 1100u);  // 90 used by three sleeps, the fourth stops at the limit
    clock.Grant(150);
    ASSERT_TRUE(clock.WaitUntilIdle());
    EXPECT_EQ(clock.Now(), 1250u);
    clock.Release();
    sleeper.join();
    EXPECT_EQ(clock.Now(), 1300u);
    EXPECT_FALSE(clock.WaitUntilIdle());
}
