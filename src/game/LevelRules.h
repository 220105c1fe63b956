#pragma once
// The numbers of the level rules that both the game and the tournament server need: the piece
// quota of each level, the clock, the multiplier's top and the board-cleared bonus. No other
// dependency, so the server can use it without the game.
#include <array>
#include <cstdint>

namespace levelrules {

inline constexpr int kQuotaCount = 19;
// Pieces per level by level counter; counters past the table keep the last quota.
inline constexpr std::array<int32_t, kQuotaCount> kLevelGoals = {
    15, 18, 21, 24, 27, 30, 33, 36, 40, 44, 50, 55, 60, 66, 77, 88, 99, 111, 222};
inline constexpr int32_t kLastLevelCounter = 19;  // the counter stops here
inline constexpr int32_t kLevelSeconds = 90;
inline constexpr int32_t kMaxMultiplier = 300;
inline constexpr int32_t kBoardCells = 48;
inline constexpr int32_t kMaxPieceBalls = 5;
inline constexpr int32_t kClearBonusPerLevel = 10000;  // times (counter + 1)

inline constexpr int32_t QuotaOf(int32_t counter)
{
    return kLevelGoals[counter < kQuotaCount ? counter : kQuotaCount - 1];
}

}  // namespace levelrules
