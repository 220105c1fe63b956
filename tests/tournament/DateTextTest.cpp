#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tournament/DateText.h"
#include "tournament/ScoreRecord.h"
#include "tournament/TournamentRecord.h"

namespace {

class DateText : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (old) oldZone_ = old;
        // US Eastern by rule, so no zone database is needed.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    void TearDown() override
    {
        if (hadZone_) setenv("TZ", oldZone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

std::string Utf8(const CWString& s) { return s.ToUtf8(); }

}  // namespace

TEST_F(DateText, LongAndShortFormsInLocalTime)
{
    struct Case {
        uint32_t seconds;
        const char* longForm;
        const char* shortForm;
    };
    const Case cases[] = {
        {1700000000, "11/14/2023 17:13", "11/14/2023"},  // 22:13 UTC, standard time
        {1783256700, "7/5/2026 9:05", "7/5/2026"},      // 13:05 UTC, daylight time: minutes in two digits
        {1767243600, "1/1/2026 0:00", "1/1/2026"},      // local midnight
        {4294967295u, "2/7/2106 1:28", "2/7/2106"},     // the last 32-bit second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(LongDateText(c.seconds)), c.longForm) << c.seconds;
        EXPECT_EQ(Utf8(ShortDateText(c.seconds)), c.shortForm) << c.seconds;
    }
}

TEST_F(DateText, MissingDatesReadAsDots)
{
    EXPECT_EQ(Utf8(EndDateText(0)), "...");
    EXPECT_EQ(Utf8(EndDateText(1700000000)), "11/14/2023 17:13");

    TournamentRecord online;
    online.startDate = 1699999000;
    ScoreRecord record;
    EXPECT_EQ(Utf8(ScoreDateText(online, record)), "...");
    record.date = 1000;  // seconds after the tournament's start
    EXPECT_EQ(Utf8(ScoreDateText(online, record)), "11/14/2023 17:13");

    TournamentRecord local;
    record.date = 1700000000;  // absolute, the local tournament starting at 0
    EXPECT_EQ(Utf8(ScoreDateText(local, record)), "11/14/2023 17:13");
}
