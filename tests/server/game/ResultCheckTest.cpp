// Which sent results can be real games.
#include "game/ResultCheck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "server/support/GameLogText.h"
#include "store/Database.h"

using servertest::LogEntry;
using servertest::OneLevelLog;

namespace {

// Runs hand-made logs and scores through the result check, then pins the score bound it uses. Most
// cases come in pairs on either side of a limit, so a limit that moves breaks one of the two.
// Times in a log count in seconds from the tournament's start, while pause and resume times count
// from the start of their level.
constexpr int64_t kStart = 1'800'000'000;
constexpr int64_t kDay = 86400;

enum : int { A1 = 0xA1, A3 = 0xA3, A4 = 0xA4, A5 = 0xA5, A6 = 0xA6 };

// Joins the entries just as given, with no check of order or completeness, so that cases can build
// logs no game would write.
std::string Log(std::initializer_list<std::pair<int, int64_t>> entries)
{
    std::string text;
    for (auto [code, value] : entries) text += LogEntry(code, value);
    return text;
}

struct Case {
    const char* what;
    std::string log;
    uint32_t score;
    double endSeconds;  // the result's time, seconds since the tournament's start
    bool valid;
};

TEST(ResultCheck, AcceptsTimingsAloneInAnUnverifiedTournamentAndRefusesImpossibleOnes)
{
    TourRow tour;
    tour.start = kStart;
    tour.days = 30;
    tour.verified = false;
    // Two days into a tournament of thirty, so a game that ended on day 3 lies within the
    // tournament but still ahead of the server's clock.
    const int64_t now = kStart + 2 * kDay;
    const uint32_t oneLevelMax = static_cast<uint32_t>(CResultCheck::MaxScore(1));
    // A level may last 100 s without its pauses. Running from 100 to 250 with a pause from 20 to
    // 80 leaves 150 - 60 = 90 s, which passes; ending at 261 leaves 101 s, which fails. A level
    // that ends while paused counts only up to the pause, so 400 s with a pause at 50 counts as 50
    // s. NaN needs its own case because every ordered comparison with it is false, so a plain
    // range test could let it through.
    const Case cases[] = {
        {"one level of 92 s", OneLevelLog(100, 92), 2430, 194, true},
        {"a level of exactly clock plus slack", OneLevelLog(100, 100), 0, 200, true},
        {"a level one second too long", OneLevelLog(100, 101), 0, 201, false},
        {"a pause lengthens the level", Log({{A1, 100}, {A6, 7}, {A3, 20}, {A4, 80}, {A5, 250}}), 10, 250, true},
        {"a pause does not cover more", Log({{A1, 100}, {A6, 7}, {A3, 20}, {A4, 80}, {A5, 261}}), 10, 261, false},
        {"ended while paused", Log({{A1, 100}, {A6, 7}, {A3, 50}, {A5, 500}}), 10, 500, true},
        {"two levels in order, paused between",
         Log({{A1, 100}, {A6, 7}, {A5, 150}, {A3, 55}, {A4, 70}, {A1, 170}, {A6, 8}, {A5, 260}}), 10, 262, true},
        {"second level starts before the first ended",
         Log({{A1, 100}, {A6, 7}, {A5, 150}, {A1, 140}, {A6, 8}, {A5, 200}}), 10, 200, false},
        {"level ends before it starts", Log({{A1, 100}, {A6, 7}, {A5, 90}}), 10, 90, false},
        {"resume without pause", Log({{A1, 100}, {A6, 7}, {A4, 10}, {A5, 150}}), 10, 150, false},
        {"two pauses in a row", Log({{A1, 100}, {A6, 7}, {A3, 10}, {A3, 20}, {A5, 150}}), 10, 150, false},
        {"pause times going back", Log({{A1, 100}, {A6, 7}, {A3, 30}, {A4, 20}, {A5, 150}}), 10, 150, false},
        {"a pause after the level's end", Log({{A1, 100}, {A6, 7}, {A3, 60}, {A4, 70}, {A5, 150}}), 10, 150, false},
        {"no seed", Log({{A1, 100}, {A5, 150}}), 10, 150, false},
        {"unknown code", Log({{A1, 100}, {A6, 7}, {0xA2, 1}, {A5, 150}}), 10, 150, false},
        {"no end", Log({{A1, 100}, {A6, 7}}), 10, 150, false},
        {"starts before the tournament", OneLevelLog(-3600, 60), 10, -3540, false},
        {"only pauses", Log({{A3, 1}, {A4, 2}}), 0, 2, false},
        {"the most one level can earn", OneLevelLog(100, 90), oneLevelMax, 190, true},
        {"one point more", OneLevelLog(100, 90), oneLevelMax + 1, 190, false},
        {"time a minute after the end", OneLevelLog(100, 90), 10, 190 + 60, true},
        {"time two minutes after the end", OneLevelLog(100, 90), 10, 190 + 120, false},
        {"ended after the tournament", OneLevelLog(31 * kDay, 90), 10, 31 * kDay + 90.0, false},
        {"ended in the server's future", OneLevelLog(3 * kDay, 90), 10, 3 * kDay + 90.0, false},
        {"time not a number", OneLevelLog(100, 90), 10, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResultCheck::Valid(c.log, c.score, c.endSeconds / kDay, tour, now), c.valid) << c.what;
}

TEST(ResultCheck, TheBoundGrowsWithEachLevelsQuotaAndBonus)
{
    // Level 1: 15 pieces of up to 5 balls at 300 x 48 / 10 a ball, and the 10000 bonus;
    // level 2: 18 pieces and 20000.
    EXPECT_EQ(CResultCheck::MaxScore(1), 15u * 5 * 1440 + 10000);
    // Bounds add up over the levels: 118000 for the first and 149600 for the second give 267600.
    EXPECT_EQ(CResultCheck::MaxScore(2), 15u * 5 * 1440 + 10000 + 18u * 5 * 1440 + 20000);
    // Past the last counter every level is the twentieth again.
    EXPECT_EQ(CResultCheck::MaxScore(22) - CResultCheck::MaxScore(21), 222u * 5 * 1440 + 200000);
}

}  // namespace
