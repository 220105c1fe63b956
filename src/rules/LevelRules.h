#pragma once
// The numbers and the arithmetic of a level, shared by the game and the tournament server so
// that both compute the same score: the piece quota of each level, the level clock, the
// multiplier's count-down, the score of a burst and the board-cleared bonus. Every constant of
// these rules is defined here once. Times are milliseconds of the level clock (pauses excluded).
#include <array>
#include <cstdint>

namespace rules {

inline constexpr int kQuotaCount = 19;
// Pieces per level by level counter; counters past the table keep the last quota.
inline constexpr std::array<int32_t, kQuotaCount> kLevelGoals = {
    15, 18, 21, 24, 27, 30, 33, 36, 40, 44, 50, 55, 60, 66, 77, 88, 99, 111, 222};
inline constexpr int32_t kLastLevelCounter = 19;  // the counter stops here
inline constexpr int32_t kLevelMs = 90000;
inline constexpr int32_t kLevelSeconds = kLevelMs / 1000;

// The multiplier sinks from 300 to 1 in 10 steps over 30 s and starts again after every burst
// that leaves balls on the board.
inline constexpr int32_t kMultiplierMs = 30000;
inline constexpr int32_t kMaxMultiplier = 300;
inline constexpr int32_t kMinMultiplier = 1;
inline constexpr int32_t kMultiplierSteps = 10;

inline constexpr int32_t kClearBonusPerLevel = 10000;  // times (counter + 1)
inline constexpr int32_t kMaxPieceBalls = 5;

// A value counted down from `from` to `to` in `steps` equal steps over `duration` ms, `elapsed`
// ms after the start; `to` from the duration on. Integer divisions truncate toward zero, so
// (30000, 300, 1, 10) shows 300, 271, ... 39 for 3000 ms each, then 1. duration >= steps >= 1.
constexpr int32_t CountdownValue(int32_t elapsed, int32_t duration, int32_t from, int32_t to,
                                 int32_t steps)
{
    const int32_t stepTime = duration / steps;
    const int32_t stepValue = (from - to) / steps;
    return elapsed < duration ? from - (elapsed / stepTime) * stepValue : to;
}

// The multiplier `sinceReset` ms after it last started.
constexpr int32_t MultiplierAt(int32_t sinceReset)
{
    return CountdownValue(sinceReset, kMultiplierMs, kMaxMultiplier, kMinMultiplier,
                          kMultiplierSteps);
}

// Points of a burst of `cells` balls at multiplier `m`.
constexpr int32_t BurstPoints(int32_t m, int32_t cells) { return m * cells * cells / 10; }

// The bonus for emptying the board in the level of `counter`.
constexpr int32_t ClearBonus(int32_t counter) { return (counter + 1) * kClearBonusPerLevel; }

constexpr int32_t QuotaOf(int32_t counter)
{
    return kLevelGoals[counter < kQuotaCount ? counter : kQuotaCount - 1];
}

// The counter of the level after the one of `counter`.
constexpr int32_t NextLevelCounter(int32_t counter)
{
    return counter < kLastLevelCounter ? counter + 1 : counter;
}

// No drop counts once the level clock has run out.
constexpr bool ClockOver(int32_t levelMs) { return levelMs >= kLevelMs; }

}  // namespace rules
