// A tournament game's log played again with the rules: a game played by the rules replays to
// its end, and every kind of tampering is refused.
#include "rules/GameReplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/RulesGame.h"

namespace {

using testsupport::PlayByRules;
using testsupport::RulesGame;
using testsupport::RulesGamePlan;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. An entry that does
// not unpack fails the test, but the caller still gets a drop back.
rules::Drop DropAt(const RulesGame& game, size_t index)
{
    rules::Drop d;
    EXPECT_TRUE(rules::UnpackDrop(game.entries[index].value, d));
    return d;
}

// Replaces the whole packed value, so callers read the drop with DropAt, change one field and
// write it back.
void SetDrop(RulesGame& game, size_t index, const rules::Drop& d)
{
    game.entries[index].value = rules::PackDrop(d);
}

// The index of the last entry with `code`.
size_t Last(const RulesGame& game, int32_t code)
{
    // Walks back from the end with `at` one past the entry under test, which keeps the unsigned
    // index from going below zero in the loop. An entry with the code must exist: with none, `at`
    // ends at 0 and the result wraps to the largest size_t.
    size_t at = game.entries.size();
    while (at > 0 && game.entries[at - 1].code != code) --at;
    return at - 1;
}

// Plays one game by the plan for each test and offers a replay for the same tournament. Members
// are initialised in the order declared, so `plan` has to stay above `game` and `replay`, which
// are both built from it.
class GameReplayTest : public ::testing::Test {
protected:
    GameReplayTest() : game(PlayByRules(plan)) {}

    // Reuses the one replay object, so Fault, Score and the other results belong to the latest
    // call.
    bool Replays(const RulesGame& g) { return replay.Run(g.entries); }

    RulesGamePlan plan;
    RulesGame game;
    rules::CGameReplay replay{plan.tournamentSeed};
};

TEST_F(GameReplayTest, AGamePlayedByTheRulesReplaysToItsEnd)
{
    ASSERT_GE(game.levels, 2) << "the case needs a level won and a level lost";
    ASSERT_TRUE(Replays(game)) << replay.Fault();
    EXPECT_EQ(replay.Levels(), game.levels);
    EXPECT_EQ(replay.Drops(), game.drops);
    // The log closes with a level end, whose value is the time the replay must report.
    EXPECT_EQ(replay.LastEnd(), game.entries.back().value);
    EXPECT_GT(replay.Score(), 0u);
    const uint64_t score = replay.Score();
    ASSERT_TRUE(Replays(game));
    EXPECT_EQ(replay.Score(), score) << "a second run starts afresh";

    // A tournament's seeds run from its own seed to less than 16000 above it. Moved up by 16000,
    // this tournament starts above every seed in the game.
    rules::CGameReplay otherTournament(plan.tournamentSeed + 16000);
    EXPECT_FALSE(otherTournament.Run(game.entries)) << "seeds belong to one tournament";
}

TEST_F(GameReplayTest, EveryKindOfTamperingIsRefused)
{
    // The indexes come from the untouched game and fit each forged copy, because a copy is
    // tampered with only once.
    const size_t firstDrop = game.Find(rules::kLogDrop);
    const size_t firstEnd = game.Find(rules::kLogLevelEnd);
    const size_t lastDrop = Last(game, rules::kLogDrop);
    // The fault text is compared exactly, so a forgery refused by some other check than the
    // intended one still fails the test.
    struct Case {
        const char* what;
        const char* fault;  // the check that must catch it
        std::function<void(RulesGame&)> tamper;
    };
    const Case cases[] = {
        {"a piece the seed does not give", "a piece the seed does not give",
         [&](RulesGame& g) {
             rules::Drop d = DropAt(g, firstDrop);
             // The remainder keeps the number within 0 to 19: still a real piece, just not the one
             // the seed gives.
             d.piece = (d.piece + 1) % 20;
             SetDrop(g, firstDrop, d);
         }},
        {"a drop on an occupied cell", "a drop where the piece does not fit",
         [&](RulesGame& g) {
             // Only the cell is changed; piece and time stay as played, so the check of the fit is
             // the one left to object.
             rules::Drop second = DropAt(g, firstDrop + 1);
             second.cell = DropAt(g, firstDrop).cell;
             SetDrop(g, firstDrop + 1, second);
         }},
        {"a drop after the clock", "a drop after the clock ran out",
         [&](RulesGame& g) {
             rules::Drop d = DropAt(g, lastDrop);
             // The clock is over at kLevelMs itself, so this is the earliest time that is too
             // late.
             d.ms = rules::kLevelMs;
             SetDrop(g, lastDrop, d);
         }},
        {"drops out of order", "drops out of order",
         [&](RulesGame& g) {
             rules::Drop d = DropAt(g, firstDrop + 1);
             d.ms = DropAt(g, firstDrop).ms - 1;
             SetDrop(g, firstDrop + 1, d);
         }},
        {"a seed above the tournament's range", "a seed outside the tournament's range", [&](RulesGame& g) { g.entries[1].value = int32_t(plan.tournamentSeed + 16000); }},
        {"a seed below the tournament's seed", "a seed outside the tournament's range", [&](RulesGame& g) { g.entries[1].value = int32_t(plan.tournamentSeed - 1); }},
        {"a level of zero length with its drops", "a level ends before its clock", [&](RulesGame& g) { g.entries[firstEnd].value = g.entries[0].value; }},
        {"a level much longer than its drops", "a level lasts longer than its clock and pauses", [&](RulesGame& g) { g.entries[0].value -= 60; }},
        {"a drop during a pause", "a drop during a pause",
         [&](RulesGame& g) {
             // The resume goes in first, behind the drop. Inserting the pause first would move the
             // drop, and this index would then point at the drop instead of behind it.
             g.entries.insert(g.entries.begin() + long(firstDrop + 1), {rules::kLogResume, 1});
             g.entries.insert(g.entries.begin() + long(firstDrop), {rules::kLogPause, 0});
         }},
        {"the game cut after a level won", "the game stops after a level it won", [&](RulesGame& g) { g.entries.resize(firstEnd + 1); }},
        {"a level after the game ended", "a level after the game ended",
         [&](RulesGame& g) {
             const int32_t end = g.entries.back().value;
             g.entries.insert(g.entries.end(), g.entries.begin(), g.entries.begin() + long(firstEnd + 1));
             const int32_t shift = end + 5 - g.entries[0].value;
             // Drops and seeds hold no wall time, so they are left out of the shift.
             for (size_t i = g.entries.size() - (firstEnd + 1); i < g.entries.size(); ++i)
                 if (g.entries[i].code != rules::kLogDrop && g.entries[i].code != rules::kLogSeed) g.entries[i].value += shift;
         }},
        {"a drop after the game was lost", "a drop after the level was over",
         [&](RulesGame& g) { g.entries.insert(g.entries.end() - 1, g.entries[lastDrop]); }},
        {"a drop value that is no drop", "not a drop", [&](RulesGame& g) { g.entries[firstDrop].value = 31 << 8; }},
        {"a level without its end", "a level without its end", [&](RulesGame& g) { g.entries.pop_back(); }},
        {"an unknown entry in a level", "an entry no level holds",
         [&](RulesGame& g) { g.entries.insert(g.entries.begin() + long(firstDrop), {0xA2, 0}); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one forgery cannot hide behind another.
        RulesGame forged = game;
        c.tamper(forged);
        EXPECT_FALSE(Replays(forged)) << c.what;
        EXPECT_STREQ(replay.Fault(), c.fault) << c.what;
    }
}

TEST_F(GameReplayTest, APauseLengthensTheLevelAndOnlyAPauseDoes)
{
    RulesGamePlan paused = plan;
    paused.pauseSeconds = 40;
    RulesGame game2 = PlayByRules(paused);
    ASSERT_TRUE(Replays(game2)) << replay.Fault();
    const size_t pause = game2.Find(rules::kLogPause);
    ASSERT_LT(pause, game2.entries.size());
    // Takes out the pause and the entry after it, its resume. The end time keeps the 40 seconds,
    // which nothing in the log explains any more.
    game2.entries.erase(game2.entries.begin() + long(pause), game2.entries.begin() + long(pause + 2));
    EXPECT_FALSE(Replays(game2)) << "40 s of wall time the level clock never saw";
}

TEST_F(GameReplayTest, ALevelLostToTheClockRanItsWholeNinetySeconds)
{
    RulesGamePlan slow = plan;
    // Three drops take 87000 ms; a fourth would come at 116000, past the 90000 ms of the clock.
    slow.msPerDrop = 29000;  // three drops, then the clock runs out
    RulesGame timedOut = PlayByRules(slow);
    ASSERT_EQ(timedOut.levels, 1);
    ASSERT_TRUE(Replays(timedOut)) << replay.Fault();
    // Level times are in seconds, so the level now seems to end 10 seconds early.
    timedOut.entries.back().value -= 10;
    EXPECT_FALSE(Replays(timedOut)) << "a lost level with moves left cannot end before its clock";
}

TEST(GameReplay, TimingsAloneReadTheLevelsAndScoreNothing)
{
    // The levels last 50 and 90 seconds. The first ends before its clock and so counts as won,
    // which allows a second; that one runs its full time and ends the game. Both seeds lie in the
    // range that starts at 777.
    const std::vector<net::GameLogEntry> log = {{rules::kLogLevelStart, 100}, {rules::kLogSeed, 800},
                                                {rules::kLogLevelEnd, 150},   {rules::kLogLevelStart, 160},
                                                {rules::kLogSeed, 900},       {rules::kLogLevelEnd, 250}};
    rules::CGameReplay timings(777, rules::CGameReplay::Mode::TimingsOnly);
    ASSERT_TRUE(timings.Run(log)) << timings.Fault();
    EXPECT_EQ(timings.Levels(), 2);
    EXPECT_EQ(timings.Score(), 0u);
    // Without a mode the replay expects drops, so the same log is refused.
    rules::CGameReplay drops(777);
    EXPECT_FALSE(drops.Run(log)) << "with drops expected, a level won without any is not a game";
}

}  // namespace
