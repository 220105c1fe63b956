#include "game/ResultCheck.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rules/Board.h"
#include "rules/LevelRules.h"
#include "rules/MoveCode.h"
#include "store/Database.h"

namespace {

// Walks one level from its start entry; returns the index after its end entry, or 0 when the
// level is not well formed.
size_t ReadLevel(const std::vector<net::GameLogEntry>& e, size_t at, int64_t previousEnd)
{
    if (at + 2 >= e.size() || e[at].code != rules::kLogLevelStart ||
        e[at + 1].code != rules::kLogSeed)
        return 0;
    int64_t start = e[at].value;
    if (start < previousEnd) return 0;
    int64_t paused = 0, pausedAt = -1, last = 0;  // pause times count from the level's start
    size_t i = at + 2;
    for (; i < e.size() && e[i].code != rules::kLogLevelEnd; ++i) {
        if (e[i].code == rules::kLogDrop) continue;
        int64_t t = e[i].value;
        bool pause = e[i].code == rules::kLogPause;
        if ((!pause && e[i].code != rules::kLogResume) || t < last || pause != (pausedAt < 0))
            return 0;
        if (pause) pausedAt = t;
        else paused += t - std::exchange(pausedAt, -1);
        last = t;
    }
    if (i == e.size()) return 0;
    int64_t length = int64_t{e[i].value} - start;
    if (length < last) return 0;
    if (pausedAt >= 0) paused += length - pausedAt;  // ended while paused
    if (length > rules::kLevelSeconds + paused + CResultCheck::kLevelSlackSeconds) return 0;
    return i + 1;
}

}  // namespace

bool CResultCheck::LevelsInOrder(const std::vector<net::GameLogEntry>& entries, int32_t& levels,
                                 int64_t& lastEnd)
{
    levels = 0;
    lastEnd = -kEndSlackSeconds;  // the first level may start a moment before the tournament
    for (size_t at = 0; at < entries.size(); ++levels) {
        // The pause button works between levels too; such a pause holds no level clock.
        while (at < entries.size() && (entries[at].code == rules::kLogPause ||
                                       entries[at].code == rules::kLogResume))
            ++at;
        if (at == entries.size()) break;
        size_t next = ReadLevel(entries, at, lastEnd);
        if (next == 0) return false;
        lastEnd = entries[next - 1].value;
        at = next;
    }
    return levels > 0;
}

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
    int32_t levels = 0;
    int64_t lastEnd = 0;
    if (!net::CGameLogReader::Parse(log, entries) || !LevelsInOrder(entries, levels, lastEnd))
        return false;
    if (!std::isfinite(days) || days < 0) return false;
    double made = days * 86400.0;  // seconds since the tournament's start
    if (std::fabs(made - double(lastEnd)) > double(kEndSlackSeconds)) return false;
    if (made > double(int64_t{tour.days} * 86400 + kEndSlackSeconds)) return false;
    if (double(tour.start) + made > double(now + kClockSkewSeconds)) return false;
    return score <= MaxScore(levels);
}
