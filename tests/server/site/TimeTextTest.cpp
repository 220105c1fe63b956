// Dates as the organiser types them and as the pages and lists print them, in a fixed zone.
#include "site/TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// TZ belongs to the whole process, so each test sets it first and puts the former value back
// afterwards; otherwise later tests in the same program would run in this zone.
class TimeTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied into saved_ before setenv runs, which may invalidate the pointer
        // getenv returned.
        const char* old = std::getenv("TZ");
        saved_ = old ? old : "";
        // Tells an unset TZ from an empty one, which the C library treats differently, so TearDown
        // can restore either.
        had_ = old != nullptr;
        // Central European time without the zone database: +01:00 in winter, +02:00 in summer.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string saved_;
    bool had_ = false;
};

TEST_F(TimeTextTest, ArgumentsAreRead)
{
    constexpr int64_t kNow = 1800000000;
    // Nine hours after kNow (1800000000 + 32400): 17:00 UTC, or 18:00 on the winter clock.
    constexpr int64_t k20270115T1700Z = 1800032400;
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"now", kNow},
        {"1700000000", 1700000000},
        {"0", 0},
        {"2027-01-15T18:00", k20270115T1700Z},         // local, winter
        {"2027-01-15 18:00", k20270115T1700Z},
        {"2027-01-15T18:00:30", k20270115T1700Z + 30},
        {"2027-01-15T17:00Z", k20270115T1700Z},
        {"2027-01-15T18:00+01:00", k20270115T1700Z},
        {"2027-01-15T12:00-0500", k20270115T1700Z},
        {"2027-01-15T22:00+05", k20270115T1700Z},
        {"2027-01-15", k20270115T1700Z - 18 * 3600},   // local midnight
        {"2027-07-15T18:00", 1815667200},              // summer: +02:00
        {"2028-02-29T00:00Z", 1835395200},             // a leap day
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the "0" case cannot pass on an untouched result.
        int64_t out = -1;
        EXPECT_TRUE(ParseTimeArg(c.text, kNow, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST_F(TimeTextTest, NonsenseIsRefused)
{
    // 2027 is no leap year, so its 29 February is refused although that of 2028 is read above.
    for (const char* text : {"", "soon", "tomorrow", "-5", "1e9", "2027-02-30", "2027-02-29",
                             "2027-13-01", "2027-00-10", "2027-01-15T24:00", "2027-01-15T18:60",
                             "2027-01-15T18", "2027-1-15", "27-01-15", "2027-01-15T18:00+", "2027-01-15T18:00+1",
                             "2027-01-15T18:00Zjunk", "2027-01-15T18:00 UTC", "1969-12-31", "1234567890123"}) {
        int64_t out = 0;
        EXPECT_FALSE(ParseTimeArg(text, 0, out)) << text;
    }
}

TEST_F(TimeTextTest, DatesPrintInLocalTimeAndReadBack)
{
    EXPECT_EQ(LocalDateTime(1800032400), "2027-01-15 18:00");
    EXPECT_EQ(LocalDate(1800032400), "2027-01-15");
    EXPECT_EQ(IsoDateTime(1800032400), "2027-01-15T18:00:00+01:00");
    EXPECT_EQ(IsoDateTime(1815667200), "2027-07-15T18:00:00+02:00");
    EXPECT_EQ(ZoneText(1800032400), "CET (UTC+01:00)");
    EXPECT_EQ(ZoneText(1815667200), "CEST (UTC+02:00)");
    // The printed offset ties each text to one instant. The last value is 18:00:45 on a summer
    // day, so seconds lost on the way would show.
    for (int64_t t : {int64_t{0}, int64_t{1800032400}, int64_t{1815753645}}) {
        int64_t back = -1;
        ASSERT_TRUE(ParseTimeArg(IsoDateTime(t), 0, back)) << IsoDateTime(t);
        EXPECT_EQ(back, t);
    }
}

TEST_F(TimeTextTest, SpansAreCoarse)
{
    // At most two units are printed and the rest is cut off, not rounded: 2 * 3600 + 20 * 60 + 59
    // seconds lose their last 59 and give "2 h 20 min".
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "under a minute"},      {59, "under a minute"},      {60, "1 min"},
        {3599, "59 min"},           {3600, "1 h 0 min"},         {2 * 3600 + 20 * 60 + 59, "2 h 20 min"},
        {86399, "23 h 59 min"},     {86400, "1 d 0 h"},          {2 * 86400 + 4 * 3600 + 3599, "2 d 4 h"},
        {400 * 86400, "400 d 0 h"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpanText(c.seconds), c.text) << c.seconds;
}

}  // namespace
