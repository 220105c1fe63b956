#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/sys/LocalTime.h"
#include "support/PinnedLocalTime.h"

using platform::LocalDateTime;
using platform::LocalSecondsOf;

namespace {

// Sets the time zone for one test and puts the old one back.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone()
    {
        if (hadOld_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

// US Eastern as a rule, so no zone database is needed.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace

TEST(LocalTime, OrdinaryTimesComeBackUnchanged)
{
    const int64_t times[] = {0, 86400, 1000000000, 1689000000 /* July, daylight saving */,
                             1700000000 /* November, standard time */, 4000000000};
    for (const char* zone : {"UTC0", kEastern, "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        ScopedZone z(zone);
        for (int64_t t : times) EXPECT_EQ(LocalSecondsOf(t), t) << zone << " " << t;
    }
}

TEST(LocalTime, RepeatedHourIsDecidedByTheDate)
{
    // 01:30 on 2023-11-05 happens twice in US Eastern: first in daylight time (05:30 UTC), then
    // in standard time (06:30 UTC). The calendar fields alone cannot tell them apart.
    ScopedZone z(kEastern);
    const int64_t summer = 1699162200, standard = 1699165800;
    const int64_t a = LocalSecondsOf(summer), b = LocalSecondsOf(standard);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a == summer || a == standard) << a;
}

TEST(LocalTime, BeforeTheYear1900GivesZero)
{
    ScopedZone z("UTC0");
    const int64_t start1900 = -2208988800;  // 1900-01-01 00:00 UTC
    EXPECT_EQ(LocalSecondsOf(start1900), start1900);
    EXPECT_EQ(LocalSecondsOf(start1900 - 1), 0);
    EXPECT_EQ(LocalSecondsOf(-2300000000), 0);
    EXPECT_EQ(LocalSecondsOf(-1), -1);  // mktime's error value, but a real second here
}

TEST(LocalTime, PinnedTimeFollowsTheTickCount)
{
    ScopedZone z("UTC0");
    PinnedLocalTime pin(1700000000, 0xFFFFF000u);  // crosses the tick wrap below
    platform::CVirtualClock& clock = pin.Clock();
    EXPECT_EQ(platform::LocalNow(), 1700000000u);
    clock.Sleep(999);
    EXPECT_EQ(platform::LocalNow(), 1700000000u);  // whole seconds only
    clock.Sleep(1);
    EXPECT_EQ(platform::LocalNow(), 1700000001u);
    clock.Sleep(60000);
    EXPECT_EQ(platform::LocalNow(), 1700000061u);
    platform::PinLocalTime(100);
    EXPECT_EQ(platform::LocalNow(), 100u);
    platform::UnpinLocalTime();
    const int64_t system = static_cast<int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(platform::LocalNow()), static_cast<double>(system), 5.0);
}

TEST(LocalTime, CalendarFieldsInTheLocalZone)
{
    struct Case {
        const char* zone;
        int64_t t;
        LocalDateTime expected;
    };
    const Case cases[] = {
        {"UTC0", 1700000000, {2023, 11, 14, 22, 13, 20}},
        {kEastern, 1700000000, {2023, 11, 14, 17, 13, 20}},
        {kEastern, 1689000000, {2023, 7, 10, 10, 40, 0}},  // 14:40 UTC, daylight time
        {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ScopedZone z(c.zone);
        LocalDateTime got;
        ASSERT_TRUE(platform::ToLocalDateTime(c.t, got));
        EXPECT_EQ(got.year, c.expected.year) << c.zone << " " << c.t;
        EXPECT_EQ(got.month, c.expected.month) << c.zone << " " << c.t;
        EXPECT_EQ(got.day, c.expected.day) << c.zone << " " << c.t;
        EXPECT_EQ(got.hour, c.expected.hour) << c.zone << " " << c.t;
        EXPECT_EQ(got.minute, c.expected.minute) << c.zone << " " << c.t;
        EXPECT_EQ(got.second, c.expected.second) << c.zone << " " << c.t;
    }
}
