#include "game/ResultCheck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/GameLogReader.h"
#include "rules/Board.h"
#include "rules/GameReplay.h"
#include "rules/LevelRules.h"
#include "rules/MoveCode.h"
#include "store/Database.h"

namespace {

bool HasDrops(const std::vector<net::GameLogEntry>& entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const net::GameLogEntry& e) { return e.code == rules::kLogDrop; });
}

// The score a log proves, or none; `lastEnd` is its game's end (seconds since the start).
bool ProvenScore(const std::vector<net::GameLogEntry>& entries, uint32_t score, const TourRow& tour,
                 int64_t& lastEnd)
{
    const bool drops = HasDrops(entries);
    if (tour.verified && !drops) return false;
    rules::CGameReplay replay(tour.seed, drops ? rules::CGameReplay::Mode::Drops
                                               : rules::CGameReplay::Mode::TimingsOnly);
    if (!replay.Run(entries)) return false;
    lastEnd = replay.LastEnd();
    return drops ? replay.Score() == score : score <= CResultCheck::MaxScore(replay.Levels());
}

}  // namespace

uint64_t CResultCheck::MaxScore(int32_t levels)
{
    // A burst of n balls pays at most 300 * n * n / 10, n is at most the board, and a level
    // bursts at most the balls it places: so the sum of n * n stays below 48 * 5 * quota.
    uint64_t total = 0;
    for (int32_t level = 0; level < levels; ++level) {
        int32_t counter = std::min(level, rules::kLastLevelCounter);
        uint64_t balls = uint64_t(rules::QuotaOf(counter)) * rules::kMaxPieceBalls;
        total += rules::kMaxMultiplier * rules::CBoard::kCells * balls / 10;
        total += uint64_t(rules::ClearBonus(counter));
    }
    return total;
}

bool CResultCheck::Valid(std::string_view log, uint32_t score, double days, const TourRow& tour,
                         int64_t now)
{
    std::vector<net::GameLogEntry> entries;
    int64_t lastEnd = 0;
    if (!net::CGameLogReader::Parse(log, entries) || !ProvenScore(entries, score, tour, lastEnd))
        return false;
    if (!std::isfinite(days) || days < 0) return false;
    double made = days * 86400.0;  // seconds since the tournament's start
    if (std::fabs(made - double(lastEnd)) > double(kEndSlackSeconds)) return false;
    if (made > double(int64_t{tour.days} * 86400 + kEndSlackSeconds)) return false;
    if (double(tour.start) + made > double(now + kClockSkewSeconds)) return false;
    return true;
}
