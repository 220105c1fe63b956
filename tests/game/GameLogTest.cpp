/*
 * Feeds events to a game log and compares the text it produces. An entry is written as A, a digit
 * for its kind, its value in upper-case hexadecimal without leading zeros, and a slash. Level
 * starts and ends count seconds from the tournament's start given to the constructor, while pauses
 * and resumes count from the latest level start, so the order of calls changes the values. A time
 * of 0 makes the log take the current time instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/GameLog.h"
#include "support/PinnedLocalTime.h"

namespace {

constexpr int32_t kStart = 1700000000;  // the tournament's start

std::string TextOf(const CGameLog& log) { return log.ToText().ToUtf8(); }

}  // namespace

TEST(GameLog, TextOfEventSequences)
{
    using Step = std::function<void(CGameLog&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* text;
    };
    // A drop is packed into one number: {1500, 7, 1, 20} gives 1500 * 8192 + 7 * 256 + 1 * 64 + 20
    // = 0xBB8754. Negative differences show as 32-bit two's complement, so -1 becomes FFFFFFFF.
    const Case cases[] = {
        {"empty log", {}, ""},
        {"paused level",
         {[](CGameLog& l) { l.AddLevelStart(kStart + 1000); }, [](CGameLog& l) { l.AddSeed(12345); },
          [](CGameLog& l) { l.AddPause(kStart + 1020); }, [](CGameLog& l) { l.AddResume(kStart + 1030); },
          [](CGameLog& l) { l.AddLevelEnd(kStart + 1500); }},
         "A13E8/A63039/A314/A41E/A55DC/"},
        {"one level without pauses",
         {[](CGameLog& l) { l.AddLevelStart(kStart + 16); }, [](CGameLog& l) { l.AddSeed(0xBEEF); },
          [](CGameLog& l) { l.AddLevelEnd(kStart + 106); }},
         "A110/A6BEEF/A56A/"},
        {"zero values and seed 0",
         {[](CGameLog& l) { l.AddLevelStart(kStart); }, [](CGameLog& l) { l.AddSeed(0); },
          [](CGameLog& l) { l.AddPause(kStart); }, [](CGameLog& l) { l.AddResume(kStart); }},
         "A10/A60/A30/A40/"},
        {"clock set back",
         {[](CGameLog& l) { l.AddLevelStart(kStart + 10); }, [](CGameLog& l) { l.AddPause(kStart + 9); },
          [](CGameLog& l) { l.AddLevelEnd(kStart - 1); }, [](CGameLog& l) { l.AddSeed(-2); }},
         "A1A/A3FFFFFFFF/A5FFFFFFFF/A6FFFFFFFE/"},
        {"drops pack ms, piece, rotation and cell",
         {[](CGameLog& l) { l.AddLevelStart(kStart + 16); }, [](CGameLog& l) { l.AddSeed(0xBEEF); },
          [](CGameLog& l) { l.AddDrop({1500, 7, 1, 20}); }, [](CGameLog& l) { l.AddDrop({0, 0, 0, 0}); },
          [](CGameLog& l) { l.AddLevelEnd(kStart + 106); }},
         "A110/A6BEEF/A7BB8754/A70/A56A/"},
        {"pauses count from the latest level start",
         {[](CGameLog& l) { l.AddLevelStart(kStart + 100); }, [](CGameLog& l) { l.AddLevelEnd(kStart + 190); },
          [](CGameLog& l) { l.AddLevelStart(kStart + 200); }, [](CGameLog& l) { l.AddPause(kStart + 245); },
          [](CGameLog& l) { l.AddResume(kStart + 300); }},
         "A164/A5BE/A1C8/A32D/A464/"},
    };
    for (const Case& c : cases) {
        // A fresh log for each case, as the latest level start is remembered between calls.
        CGameLog log(kStart);
        for (const Step& step : c.steps) step(log);
        EXPECT_EQ(TextOf(log), c.text) << c.name;
        EXPECT_EQ(log.Count(), static_cast<int32_t>(c.steps.size())) << c.name;
    }
}

TEST(GameLog, StartTimeLaterThanNowWrapsInThirtyTwoBits)
{
    // A start near the top of the signed range and a time past it must not overflow.
    CGameLog log(0x7FFFFFF0);
    // 0x80000010 - 0x7FFFFFF0 is 0x20 when it wraps; as a plain signed subtraction it would
    // overflow.
    log.AddLevelEnd(static_cast<int32_t>(0x80000010u));
    EXPECT_EQ(TextOf(log), "A520/");
}

TEST(GameLog, ZeroMeansReadTheClock)
{
    PinnedLocalTime now(kStart + 1000);
    CGameLog log(kStart);
    log.AddLevelStart(0);
    // The pinned clock advances in milliseconds while the log counts seconds: 1000 + 20 + 10 + 470
    // gives the 1500 (5DC) of the level end.
    now.Advance(20000);
    log.AddPause(0);
    now.Advance(10000);
    log.AddResume(0);
    now.Advance(470000);
    log.AddLevelEnd(0);
    EXPECT_EQ(TextOf(log), "A13E8/A314/A41E/A55DC/");
    ASSERT_EQ(log.Count(), 4);
    EXPECT_EQ(log.At(3).code, CGameLog::kLevelEnd);
    EXPECT_EQ(log.At(3).value, 1500);
}

TEST(GameLog, ManyEntriesKeepTheirOrder)
{
    // Past the container's first growth step.
    CGameLog log(0);
    std::string expected;
    for (int i = 0; i < 45; ++i) {
        log.AddSeed(i);
        // Ample room: the longest item here is A62C/ for 44, six characters with the terminator.
        char item[16];
        std::snprintf(item, sizeof item, "A6%X/", i);
        expected += item;
    }
    EXPECT_EQ(TextOf(log), expected);
}
