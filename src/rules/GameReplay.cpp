/*
 * Replays a log in three layers: Run walks the entries, Level consumes one whole level, and Drop
 * plays one move on the board. Score, level count and quota counter carry over between levels,
 * while board, pieces and clocks start afresh in each. The first fault stops the replay and its
 * text stays in fault_. Level reports it as 0, which cannot be a real next index because a level
 * takes at least three entries.
 */
#include "rules/GameReplay.h"

#include <utility>

#include "rules/LevelRules.h"
#include "rules/MoveCode.h"

namespace rules {
namespace {
// The first level may start a moment before the tournament does (clocks differ a little).
constexpr int64_t kEarliestStart = -60;

bool IsPauseOrResume(int32_t code) { return code == kLogPause || code == kLogResume; }
}  // namespace

bool CGameReplay::Refuse(const char* why)
{
    fault_ = why;
    return false;
}

size_t CGameReplay::LevelFault(const char* why)
{
    fault_ = why;
    return 0;
}

// Assigning a fresh object first drops the score, levels and fault of an earlier Run, so one
// object can replay several logs.
bool CGameReplay::Run(std::span<const net::GameLogEntry> e)
{
    *this = CGameReplay(tournamentSeed_, mode_);
    const bool drops = mode_ == Mode::Drops;
    lastEnd_ = kEarliestStart;
    for (size_t at = 0; at < e.size();) {
        // The pause button works between levels too; such a pause holds no level clock.
        if (IsPauseOrResume(e[at].code)) {
            ++at;
            continue;
        }
        if (drops && levels_ > 0 && ending_ != Ending::QuotaMet) return Refuse("a level after the game ended");
        const size_t next = Level(e, at);
        if (next == 0) return false;
        at = next;
    }
    if (levels_ == 0) return Refuse("no level");
    // A level won is always followed by the next one; a finished game ends in a lost level.
    if (drops && ending_ == Ending::QuotaMet) return Refuse("the game stops after a level it won");
    return true;
}

size_t CGameReplay::Level(std::span<const net::GameLogEntry> e, size_t at)
{
    if (at + 2 >= e.size() || e[at].code != kLogLevelStart || e[at + 1].code != kLogSeed)
        return LevelFault("a level must open with its start and seed");
    const int64_t start = e[at].value;
    if (start < lastEnd_) return LevelFault("a level starts before the previous one ended");
    const auto seed = static_cast<uint32_t>(e[at + 1].value);
    // The unsigned subtraction wraps, so one comparison checks both ends: a seed one below the
    // tournament's gives 4294967295 and is refused, and the largest accepted offset is 15999.
    if (seed - tournamentSeed_ >= kSeedSpan) return LevelFault("a seed outside the tournament's range");

    pieces_.Seed(seed);
    piece_ = pieces_.Next();
    board_.Clear();
    piecesLeft_ = QuotaOf(counter_);
    resetMs_ = lastMs_ = 0;
    ending_ = Ending::Running;

    int64_t paused = 0, pausedAt = -1, last = 0;  // pause times count from the level's start
    size_t i = at + 2;
    for (; i < e.size() && e[i].code != kLogLevelEnd; ++i) {
        // In TimingsOnly mode a drop entry falls through to the check below and is refused.
        if (e[i].code == kLogDrop && mode_ == Mode::Drops) {
            if (pausedAt >= 0) return LevelFault("a drop during a pause");
            if (!Drop(e[i].value)) return 0;  // the fault is said
            continue;
        }
        const int64_t t = e[i].value;
        const bool pause = e[i].code == kLogPause;
        if (!IsPauseOrResume(e[i].code)) return LevelFault("an entry no level holds");
        // A pause is accepted only while running and a resume only while paused. As last starts at
        // 0, no accepted time is negative, which leaves -1 free to mean "not paused".
        if (t < last || pause != (pausedAt < 0)) return LevelFault("pauses out of order");
        if (pause) pausedAt = t;
        else paused += t - std::exchange(pausedAt, -1);
        last = t;
    }
    if (i == e.size()) return LevelFault("a level without its end");
    const int64_t length = int64_t{e[i].value} - start;
    if (length < last) return LevelFault("a level ends before its pauses");
    if (pausedAt >= 0) paused += length - pausedAt;  // ended while paused

    // A lost level without a last move ran its whole clock; without drops, it may have.
    const int64_t clockMs = ending_ == Ending::Running ? kLevelMs : lastMs_;
    // Log times are whole seconds, hence the extra one. With a last drop at 42500 ms, a length of
    // 42 passes (43000) and 41 does not (42000).
    if (mode_ == Mode::Drops && (length + 1) * 1000 < clockMs) return LevelFault("a level ends before its clock");
    // The clock is rounded up: 42500 ms counts as 43 s, so with 15 s of pauses the level may last
    // 68 s.
    if (length > (clockMs + 999) / 1000 + paused + kLevelSlackSeconds)
        return LevelFault("a level lasts longer than its clock and pauses");
    lastEnd_ = e[i].value;
    ++levels_;
    return i + 1;
}

bool CGameReplay::Drop(int32_t value)
{
    rules::Drop d;
    if (!UnpackDrop(value, d)) return Refuse("not a drop");
    if (ending_ != Ending::Running) return Refuse("a drop after the level was over");
    if (d.ms < lastMs_) return Refuse("drops out of order");
    if (ClockOver(d.ms)) return Refuse("a drop after the clock ran out");
    if (d.piece != piece_) return Refuse("a piece the seed does not give");
    // Undoes CellIndex: cell 20 is column 3, row 2.
    if (!board_.Place(piece_, d.rotation, d.cell / CBoard::kRows, d.cell % CBoard::kRows))
        return Refuse("a drop where the piece does not fit");
    lastMs_ = d.ms;
    ++drops_;

    const int n = board_.Burst();
    if (n > 0) {
        // Nine balls 3500 ms after the last reset: the multiplier is 300 - 29 = 271, and 271 * 9 *
        // 9 / 10 gives 2195 points.
        score_ += static_cast<uint64_t>(BurstPoints(MultiplierAt(d.ms - resetMs_), n));
        if (board_.IsEmpty()) {
            score_ += static_cast<uint64_t>(ClearBonus(counter_));
            // The decrement below then reaches 0, so clearing the board wins the level whatever
            // was left of the quota.
            piecesLeft_ = 1;
        } else {
            resetMs_ = d.ms;
        }
    }
    --piecesLeft_;
    piece_ = pieces_.Next();
    // Tested before HasMove, so the piece that meets the quota wins even when the next one would
    // fit nowhere.
    if (piecesLeft_ == 0) {
        ending_ = Ending::QuotaMet;
        counter_ = NextLevelCounter(counter_);
    } else if (!board_.HasMove(piece_)) {
        ending_ = Ending::NoMove;
    }
    return true;
}

}  // namespace rules
