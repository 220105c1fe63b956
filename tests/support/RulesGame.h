#pragma once
// A tournament game played with the rules alone, logged as the game logs it: levels seeded from
// the tournament's seed, a drop every `msPerDrop` ms of level clock chosen greedily (the drop that
// bursts most, else the one that leaves most pieces a place), to the end of the game. The score is not
// computed here: whoever needs it replays the log.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/GameLogReader.h"
#include "rules/Board.h"
#include "rules/LevelRules.h"
#include "rules/MoveCode.h"
#include "rules/PieceRandom.h"
#include "rules/PieceTable.h"

namespace testsupport {

struct RulesGame {
    std::vector<net::GameLogEntry> entries;
    int32_t levels = 0;
    int32_t drops = 0;

    std::string Text() const
    {
        std::string text;
        char item[24];
        for (const net::GameLogEntry& e : entries) {
            std::snprintf(item, sizeof item, "%X%X/", static_cast<unsigned>(e.code), static_cast<unsigned>(e.value));
            text += item;
        }
        return text;
    }
    // The index of the first entry with `code` at or after `from`.
    size_t Find(int32_t code, size_t from = 0) const
    {
        while (from < entries.size() && entries[from].code != code) ++from;
        return from;
    }
};

struct RulesGamePlan {
    uint32_t tournamentSeed = 777;
    uint32_t tick = 4321;     // the level seed is the tick modulo 16000 plus the tournament's
    int64_t start = 3600;     // the first level's start, seconds since the tournament's start
    int32_t msPerDrop = 700;
    int32_t pauseSeconds = 0;  // a pause this long after the first drop of the first level
};

inline RulesGame PlayByRules(const RulesGamePlan& plan)
{
    RulesGame game;
    int64_t now = plan.start;
    int32_t counter = 0;
    for (bool over = false; !over; ++game.levels) {
        const uint32_t seed = (plan.tick + 977u * static_cast<uint32_t>(game.levels)) % 16000u + plan.tournamentSeed;
        const int64_t levelStart = now;
        game.entries.push_back({rules::kLogLevelStart, static_cast<int32_t>(levelStart)});
        game.entries.push_back({rules::kLogSeed, static_cast<int32_t>(seed)});
        rules::CPieceRandom pieces(seed);
        rules::CBoard board;
        int32_t piece = pieces.Next(), left = rules::QuotaOf(counter), ms = 0, paused = 0;
        bool levelWon = false;
        while (!over && !levelWon) {
            ms += plan.msPerDrop;
            if (rules::ClockOver(ms)) {
                ms = rules::kLevelMs;
                over = true;
                break;
            }
            // The drop that bursts most, else the one after which most pieces still fit.
            int bestRotation = -1, bestCell = -1, bestValue = -1;
            for (int r = 0; r < kPieceRotations; ++r)
                for (int cell = 0; cell < rules::CBoard::kCells; ++cell) {
                    rules::CBoard trial = board;
                    if (!trial.Place(piece, r, cell / rules::CBoard::kRows, cell % rules::CBoard::kRows)) continue;
                    int value = 100 * trial.Burst();
                    for (int p = 0; p < kPieceCount; ++p) value += trial.HasMove(p);
                    if (value > bestValue) bestRotation = r, bestCell = cell, bestValue = value;
                }
            board.Place(piece, bestRotation, bestCell / rules::CBoard::kRows, bestCell % rules::CBoard::kRows);
            game.entries.push_back({rules::kLogDrop, rules::PackDrop({ms, piece, bestRotation, bestCell})});
            ++game.drops;
            if (plan.pauseSeconds > 0 && game.levels == 0 && game.drops == 1) {
                const int32_t at = ms / 1000 + 1;
                game.entries.push_back({rules::kLogPause, at});
                game.entries.push_back({rules::kLogResume, at + plan.pauseSeconds});
                paused = plan.pauseSeconds + 1;
            }
            board.Burst();
            left = board.IsEmpty() ? 0 : left - 1;
            piece = pieces.Next();
            levelWon = left == 0;
            over = !levelWon && !board.HasMove(piece);
        }
        // A lost level shows its 2-s message before it ends; the next level's opens after one.
        now = levelStart + ms / 1000 + paused + (over ? 2 : 0);
        game.entries.push_back({rules::kLogLevelEnd, static_cast<int32_t>(now)});
        now += 2;
        counter = rules::NextLevelCounter(counter);
    }
    return game;
}

}  // namespace testsupport
