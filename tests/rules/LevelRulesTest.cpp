// The score arithmetic, the multiplier's count-down, the bonus, quotas and the level clock.
#include "rules/LevelRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The time is turned into a multiplier first, so each case covers MultiplierAt and BurstPoints
// together.
struct PointsCase {
    const char* what;
    int32_t sinceReset;  // ms of level clock since the multiplier last started
    int32_t cells;
    int32_t points;
};

// The division drops the fraction. At the start nine cells pay 300 * 81 / 10 = 2430; at 27000 ms
// the multiplier is 39 and 39 * 81 / 10 = 315.9 pays 315. With the multiplier down to 1, nine
// cells pay 8 and the full 48 pay 230.
const PointsCase kPoints[] = {
    {"OneBlockAtTheStart", 0, 9, 2430},
    {"TwoOverlappingBlocks", 0, 12, 4320},
    {"OneBlockAfterTwentySevenSeconds", 27000, 9, 315},
    {"FourBlocksAtTheLastStep", 29999, 16, 998},
    {"OneBlockAfterTheCountDown", 30000, 9, 8},
    {"TheWholeBoardLongAfter", 89999, 48, 230},
};

class BurstPointsTest : public ::testing::TestWithParam<PointsCase> {};

TEST_P(BurstPointsTest, ABurstPaysMultiplierTimesCellsSquaredOverTen)
{
    const PointsCase& c = GetParam();
    EXPECT_EQ(rules::BurstPoints(rules::MultiplierAt(c.sinceReset), c.cells), c.points);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurstPointsTest, ::testing::ValuesIn(kPoints),
                         [](const auto& tested) { return std::string(tested.param.what); });

TEST(MultiplierCountdown, SinksInTenStepsOfThreeSecondsThenStaysAtOne)
{
    // Each step is 29 lower, a tenth of the way from 300 to 1 cut to a whole number. Nine steps
    // reach 39, and the rest falls away at once at 30000 ms.
    const int32_t shown[] = {300, 271, 242, 213, 184, 155, 126, 97, 68, 39};
    for (int step = 0; step < 10; ++step) {
        EXPECT_EQ(rules::MultiplierAt(step * 3000), shown[step]) << step;
        // The last millisecond of a step still shows that step's value.
        EXPECT_EQ(rules::MultiplierAt(step * 3000 + 2999), shown[step]) << step;
    }
    EXPECT_EQ(rules::MultiplierAt(30000), 1);
    EXPECT_EQ(rules::MultiplierAt(89999), 1);
}

TEST(CountdownValue, StepsTruncateTowardZero)
{
    // 100 over 7 steps of 1428 ms: each step 14 lower, and the end value only at the duration.
    EXPECT_EQ(rules::CountdownValue(1427, 10000, 100, 0, 7), 100);
    EXPECT_EQ(rules::CountdownValue(1428, 10000, 100, 0, 7), 86);
    // Seven steps of 1428 ms are over at 9996, so 100 - 7 * 14 = 2 is left until the duration is
    // reached.
    EXPECT_EQ(rules::CountdownValue(9999, 10000, 100, 0, 7), 2);
    EXPECT_EQ(rules::CountdownValue(10000, 10000, 100, 0, 7), 0);
}

TEST(LevelRules, BonusQuotaAndCounter)
{
    struct Case {
        int32_t counter, bonus, quota, next;
    } const cases[] = {
        {0, 10000, 15, 1}, {1, 20000, 18, 2}, {17, 180000, 111, 18},
        {18, 190000, 222, 19}, {19, 200000, 222, 19},  // the counter stops at 19, the quota at 222
    };
    // The bonus is 10000 times one more than the counter. As the counter stays at 19, the bonus
    // goes no higher than 200000.
    for (const Case& c : cases) {
        EXPECT_EQ(rules::ClearBonus(c.counter), c.bonus) << c.counter;
        EXPECT_EQ(rules::QuotaOf(c.counter), c.quota) << c.counter;
        EXPECT_EQ(rules::NextLevelCounter(c.counter), c.next) << c.counter;
    }
}

TEST(LevelRules, TheClockRunsOutAtNinetySeconds)
{
    EXPECT_FALSE(rules::ClockOver(0));
    // The last millisecond still belongs to the level; exactly 90000 does not.
    EXPECT_FALSE(rules::ClockOver(89999));
    EXPECT_TRUE(rules::ClockOver(90000));
}

}  // namespace
