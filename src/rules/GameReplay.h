#pragma once
// CGameReplay: plays a tournament game's log again with the game's own rules and answers the
// score it must have had. Each level draws its pieces from its seed; every drop must be the
// piece the seed gives, legal on the board as it stands and inside the level clock; bursts,
// multiplier, bonus, quotas and level ends follow as in the game. The wall-clock times of the
// log (whole seconds) must agree with the level clock: a level cannot end before its last drop
// nor last longer than its clock plus its pauses plus a little slack, and only the last level
// may end otherwise than by meeting its quota.
//
// A log of another client may hold the timings alone (no drops); TimingsOnly reads such a log
// for its levels and times, each level then bounded by the whole clock, and scores nothing.
//
// Pure: no state beyond one Run. Log times are seconds since the tournament's start.
#include <cstdint>
#include <span>

#include "net/GameLogReader.h"
#include "rules/Board.h"
#include "rules/PieceRandom.h"

namespace rules {

class CGameReplay {
public:
    // Messages around a level's clock and the rounding of whole seconds.
    static constexpr int64_t kLevelSlackSeconds = 10;
    // A level's seed is the tick count modulo this plus the tournament's seed.
    static constexpr uint32_t kSeedSpan = 16000;

    enum class Mode { Drops, TimingsOnly };

    explicit CGameReplay(uint32_t tournamentSeed, Mode mode = Mode::Drops)
        : tournamentSeed_(tournamentSeed), mode_(mode)
    {
    }

    // True when `entries` replay as a finished game; then Score(), Levels(), Drops() and
    // LastEnd() describe it. False with Fault() saying why.
    bool Run(std::span<const net::GameLogEntry> entries);

    uint64_t Score() const { return score_; }
    int32_t Levels() const { return levels_; }
    int32_t Drops() const { return drops_; }
    // The last level's end, seconds since the tournament's start.
    int64_t LastEnd() const { return lastEnd_; }
    const char* Fault() const { return fault_; }

private:
    enum class Ending { Running, QuotaMet, NoMove };

    // Replays the level starting at `at`; answers the index after its end entry, or 0.
    size_t Level(std::span<const net::GameLogEntry> e, size_t at);
    bool Drop(int32_t value);
    bool Refuse(const char* why);
    size_t LevelFault(const char* why);

    uint32_t tournamentSeed_;
    Mode mode_;
    CBoard board_;
    CPieceRandom pieces_;
    int32_t piece_ = 0;
    int32_t counter_ = 0;
    int32_t piecesLeft_ = 0;
    int32_t resetMs_ = 0;  // when the multiplier last started, on the level clock
    int32_t lastMs_ = 0;
    Ending ending_ = Ending::Running;
    uint64_t score_ = 0;
    int32_t levels_ = 0;
    int32_t drops_ = 0;
    int64_t lastEnd_ = 0;
    const char* fault_ = "";
};

}  // namespace rules
