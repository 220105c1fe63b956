#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <functional>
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
    // The difference is taken modulo 2^32 and read as signed: 0xFFFFFFF0 - 0x10 gives 0xFFFFFFE0,
    // which is -0x20. The last case shows that the operands themselves are not compared as signed,
    // or 0x7FFFFFFF would come out later.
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
    // The clock is a local, so it must be uninstalled before it goes out of scope.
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
    // Grants add up: the limit moves from 1100 to 1250, and the sleep cut off at 1100 carries on
    // from there.
    clock.Grant(150);
    ASSERT_TRUE(clock.WaitUntilIdle());
    EXPECT_EQ(clock.Now(), 1250u);
    // Lifts the limit, so the remaining 50 of the 300 ms pass and the thread can end.
    clock.Release();
    sleeper.join();
    EXPECT_EQ(clock.Now(), 1300u);
    EXPECT_FALSE(clock.WaitUntilIdle());
}

// A stepped grant stops where granting one step at a time and asking in between would have: for
// frames of several lengths and conditions that come true at various ticks (or never), both ways
// end on the same tick. The condition is asked on the sleeper's own thread and may read the clock.
TEST(VirtualClock, SteppedGrantStopsWhereSingleStepsWould)
{
    struct Case {
        uint32_t frameMs, grantMs, stepMs, trueFrom;
    };
    const Case cases[] = {
        {33, 500, 10, 1100},   // frames longer than a step
        {5, 500, 10, 1047},    // several frames a step
        {33, 500, 10, 1010},   // true at the first step's end
        {33, 95, 10, 999999},  // never: the whole grant, its last step shorter
        {10, 300, 10, 1200},   // frames end exactly on the steps
        {33, 0, 10, 1500},     // nothing granted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frameMs) + " true from " + std::to_string(c.trueFrom));
        auto run = [&](bool stepped) {
            CVirtualClock clock(1000);
            clock.EnableLockstep();
            std::atomic<bool> stopped{false};
            std::atomic<bool> askedElsewhere{false};
            std::thread sleeper([&] {
                while (!stopped) clock.Sleep(c.frameMs);
            });
            const std::thread::id sleeperId = sleeper.get_id();
            const auto holds = [&] { return !TickBefore(clock.Now(), c.trueFrom); };
            if (stepped) {
                clock.GrantSteps(c.grantMs, c.stepMs, [&] {
                    if (std::this_thread::get_id() != sleeperId) askedElsewhere = true;
                    return holds();
                });
                EXPECT_TRUE(clock.WaitUntilIdle());
            } else {
                for (uint32_t used = 0; used < c.grantMs && !holds(); used += c.stepMs) {
                    clock.Grant(std::min(c.stepMs, c.grantMs - used));
                    EXPECT_TRUE(clock.WaitUntilIdle());
                }
            }
            const uint32_t end = clock.Now();
            stopped = true;
            clock.Release();
            sleeper.join();
            EXPECT_FALSE(askedElsewhere);
            return end;
        };
        EXPECT_EQ(run(true), run(false));
    }
}

namespace {
// Measures with steady_clock, independent of the virtual clock under test and of changes to the
// system time.
double RealMsOf(const std::function<void()>& what)
{
    const auto start = std::chrono::steady_clock::now();
    what();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(VirtualClock, UnderARealTimePaceSleepsTakeRealTime)
{
    CVirtualClock clock(1000);
    // Free: a long sleep takes no real time to speak of.
    EXPECT_LT(RealMsOf([&] { clock.Sleep(100000); }), 1000.0);
    clock.BeginRealTimePace();
    clock.BeginRealTimePace();  // counted: one end does not lift it
    clock.EndRealTimePace();
    const uint32_t paced = clock.Now();
    // Six sleeps of 25 ms make 150; the bound of 145 leaves a little room for timing. Virtual
    // time, checked below, must be exact.
    EXPECT_GE(RealMsOf([&] {
                  for (int i = 0; i < 6; ++i) clock.Sleep(25);
              }),
              145.0);
    EXPECT_EQ(clock.Now(), paced + 150);
    clock.EndRealTimePace();
    EXPECT_LT(RealMsOf([&] { clock.Sleep(100000); }), 1000.0);
}

TEST(VirtualClock, EndingThePaceFreesASleeperAtOnce)
{
    CVirtualClock clock(1000);
    clock.BeginRealTimePace();
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clock.EndRealTimePace();
    });
    // Sixty seconds of virtual time would take a minute under the pace.
    EXPECT_LT(RealMsOf([&] { clock.Sleep(60000); }), 5000.0);
    ender.join();
    // Ending the pace cuts only the real wait short; the full 60000 ms still count.
    EXPECT_EQ(clock.Now(), 61000u);
}

TEST(VirtualClock, UnderAPaceLockstepIsIdleOnlyOnceRealTimeHasCaughtUp)
{
    CVirtualClock clock(1000);
    clock.EnableLockstep();
    std::thread sleeper([&] {
        // The sleeps come to 600 ms against 400 granted in two steps, so the thread is still held
        // at the limit each time the test waits for idle.
        for (int i = 0; i < 30; ++i) clock.Sleep(20);  // more than is granted
    });
    clock.BeginRealTimePace();
    clock.Grant(200);
    EXPECT_GE(RealMsOf([&] { ASSERT_TRUE(clock.WaitUntilIdle()); }), 190.0);
    EXPECT_EQ(clock.Now(), 1200u);
    clock.EndRealTimePace();
    // Unpaced, the rest of a grant goes by at once.
    clock.Grant(200);
    EXPECT_LT(RealMsOf([&] { ASSERT_TRUE(clock.WaitUntilIdle()); }), 1000.0);
    EXPECT_EQ(clock.Now(), 1400u);
    clock.Release();
    sleeper.join();
}

TEST(VirtualClock, ThePaceIsReachedThroughTheInstalledClock)
{
    CVirtualClock clock(1000);
    platform::SetClock(&clock);
    double ms = 0;
    {
        // The pace lasts as long as this object, so the inner block ends it before the long sleep
        // below, which must be free again.
        platform::CRealTimePace pace;
        ms = RealMsOf([] { platform::Sleep(100); });
    }
    EXPECT_GE(ms, 95.0);
    EXPECT_LT(RealMsOf([] { platform::Sleep(100000); }), 1000.0);
    platform::SetClock(nullptr);
}
