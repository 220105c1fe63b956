#pragma once
// CResultCheck: whether a result sent for a tournament can be a real game. The log must read as
// the game log's text form and describe whole levels in order (start, seed, pauses and resumes,
// end), each no longer than the level clock plus its pauses; the game must end inside the
// tournament's running time, not in the server's future, and at the time the result claims;
// and the score must not exceed what that many levels can earn at most. Pure; no state.
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/GameLogReader.h"

struct TourRow;

class CResultCheck {
public:
    // Rounding of the sent times, messages shown around a level's clock, and the time between
    // a game's end and its record.
    static constexpr int64_t kLevelSlackSeconds = 10;
    static constexpr int64_t kEndSlackSeconds = 60;
    // How far a player's clock may run ahead of the server's.
    static constexpr int64_t kClockSkewSeconds = 15 * 60;

    // `days`: when the result was made, days since the tournament's start; `now`: server time.
    static bool Valid(std::string_view log, uint32_t score, double days, const TourRow& tour,
                      int64_t now);

    // The most a game of `levels` levels can score.
    static uint64_t MaxScore(int32_t levels);

private:
    // False unless the entries form whole levels in order; `levels` and the last end time
    // (seconds since the tournament's start) are set on success.
    static bool LevelsInOrder(const std::vector<net::GameLogEntry>& entries, int32_t& levels,
                              int64_t& lastEnd);
};
