// The cached table answers: fresh for a second at most, gone when a result is stored.
#include "http/TableCache.h"

#include <gtest/gtest.h>

namespace {

TEST(TableCacheTest, AnswersWhileFreshAndForgetsOnDropOrAge)
{
    CTableCache cache;
    TourRow cup;
    cup.id = 12;
    cup.start = 500;
    cache.Store(cup, "carol# 51234# 0.500000 <br>STATE=OK%", 10'000);
    TourRow tour;
    std::string answer;
    struct Case {
        int64_t tourId;
        int64_t atMs;
        bool found;
    } cases[] = {
        {12, 10'000, true},
        {12, 10'000 + CTableCache::kMaxAgeMs - 1, true},
        {12, 10'000 + CTableCache::kMaxAgeMs, false},
        {12, 9'000, false},  // a clock that went back trusts nothing
        {13, 10'000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cache.Find(c.tourId, c.atMs, tour, answer), c.found) << c.tourId << " at " << c.atMs;
        if (c.found) {
            EXPECT_EQ(tour.start, 500);
            EXPECT_EQ(answer, "carol# 51234# 0.500000 <br>STATE=OK%");
        }
    }
    cache.Drop(12);
    EXPECT_FALSE(cache.Find(12, 10'001, tour, answer));
}

}  // namespace
