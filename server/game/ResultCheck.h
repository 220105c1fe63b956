#pragma once
// CResultCheck: whether a result sent for a tournament is a real game. A log with drops is
// replayed with the game's rules (rules::CGameReplay) and the score sent must be exactly the
// replayed one; a verified tournament accepts nothing else. A tournament made unverified also
// takes a log of timings alone (another client's), bounded by what that many levels can earn.
// In both cases the game must end inside the tournament's running time, not in the server's
// future, and at the time the result claims. Pure; no state.
#include <cstdint>
#include <string_view>

struct TourRow;

class CResultCheck {
public:
    // Messages around a level's end and the time between a game's end and its record.
    static constexpr int64_t kEndSlackSeconds = 60;
    // How far a player's clock may run ahead of the server's.
    static constexpr int64_t kClockSkewSeconds = 15 * 60;

    // `days`: when the result was made, days since the tournament's start; `now`: server time.
    static bool Valid(std::string_view log, uint32_t score, double days, const TourRow& tour,
                      int64_t now);

    // The most a game of `levels` levels can score.
    static uint64_t MaxScore(int32_t levels);
};
