// The built game played headless to its end by the game bot, which avoids bursts here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/store/Store.h"
#include "support/GameBot.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CGameBot;
using testsupport::CTempDir;
using testsupport::Shows;

namespace {
// The balls on the board: 30 x 29 pictures on layer 3.
std::vector<nlohmann::json> Balls(const nlohmann::json& dump)
{
    std::vector<nlohmann::json> balls;
    // Matches on layer and size, not on visibility, so balls hidden by a pause are still returned
    // and the pause test can check their flag.
    for (const auto& e : dump["elements"])
        if (e["z"] == 3 && e["width"] == 30 && e["height"] == 29) balls.push_back(e);
    return balls;
}

// The hidden time label counts tenths of a second.
int64_t TimeLeft(const nlohmann::json& dump)
{
    // The label is found by class and position; -1 means that no element of the dump matched.
    for (const auto& e : dump["elements"])
        if (e["class"] == "CNumberLabel" && e["x"] == 27 && e["y"] == 11) return e["value"];
    return -1;
}

// Reads the store back in the test's own process: the current tournament's score at index 0, or 0
// when the table is empty, with the number of entries in count. Call it once the game has quit.
uint32_t StoredBest(const CTempDir& dir, int& count)
{
    std::string message;
    EXPECT_TRUE(platform::OpenStore(dir.File("registry.sqlite"), message)) << message;
    CTournamentList list;
    CScoreTable table;
    table.LoadScores(*list.OpenCurrentTournament());
    count = table.Count();
    const uint32_t best = count > 0 ? table.GetScore(0)->score : 0;
    platform::CloseStore();
    return best;
}
}  // namespace

TEST(GameBot, PlaysUntilNoMoreMovesRecordsTheResultShowsItAndPlaysTheSameGameTwice)
{
    nlohmann::json ends[2];
    for (auto& end : ends) {
        // A new directory for each round gives the second game an empty store too, so both start
        // alike and each must leave exactly one entry.
        CTempDir dir;
        {
            // This scope destroys the bot before StoredBest opens the same store.
            CGameBot bot(dir);
            ASSERT_TRUE(bot.ToGame()) << bot.Last();
            end = bot.PlayUntilStuck();
            ASSERT_FALSE(end.is_null()) << "the game never ran out of moves";
            // A game that scores nothing goes straight on to the score table.
            ASSERT_EQ(end["game"]["score"], 0);
            ASSERT_TRUE(bot.Cmd("until-screen 4 8000")) << bot.Last();
            const auto table = bot.Dump();
            bool listed = false;
            for (const auto& e : table["elements"])
                listed = listed || (e["class"] == "CNumberImage" && e["value"] == end["game"]["score"]);
            EXPECT_TRUE(listed) << "the score table shows the game's score";
            EXPECT_TRUE(bot.Cmd("quit"));
        }
        int count = 0;
        EXPECT_EQ(StoredBest(dir, count), end["game"]["score"].get<uint32_t>());
        EXPECT_EQ(count, 1);
    }
    // The whole game state and the virtual clock must agree, so a difference in timing fails even
    // when the scores match.
    EXPECT_EQ(ends[0]["game"], ends[1]["game"]);
    EXPECT_EQ(ends[0]["tick"], ends[1]["tick"]);
}

TEST(GameBot, PausesAndThenLetsTheTimeRunOut)
{
    CTempDir dir;
    CGameBot bot(dir);
    ASSERT_TRUE(bot.ToGame()) << bot.Last();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(bot.Play(bot.Dump())) << bot.Last();

    ASSERT_TRUE(bot.Cmd("tap 210 223"));
    const auto paused = bot.Dump();
    // Were the clock running, these 5 seconds would take 50 tenths off the label.
    ASSERT_TRUE(bot.Cmd("wait 5000"));
    const auto later = bot.Dump();
    EXPECT_TRUE(later["game"]["paused"].get<bool>());
    EXPECT_TRUE(Shows(later, "Game is Paused!"));
    EXPECT_EQ(TimeLeft(later), TimeLeft(paused));
    // Without a ball in the dump the loop below would pass without checking anything.
    ASSERT_FALSE(Balls(later).empty());
    for (const auto& ball : Balls(later)) EXPECT_FALSE(ball["visible"].get<bool>());
    // The same button that paused the game resumes it.
    ASSERT_TRUE(bot.Cmd("tap 210 223"));
    ASSERT_TRUE(bot.Cmd("wait 100"));
    const auto resumed = bot.Dump();
    EXPECT_FALSE(resumed["game"]["paused"].get<bool>());
    for (const auto& ball : Balls(resumed)) EXPECT_TRUE(ball["visible"].get<bool>());

    bool timeUp = false;
    // Looks once per virtual second, for 100 seconds at most, and stops at the first dump showing
    // the message.
    for (int k = 0; k < 100 && !timeUp; ++k) {
        ASSERT_TRUE(bot.Cmd("wait 1000"));
        timeUp = Shows(bot.Dump(), "Time's up!");
    }
    EXPECT_TRUE(timeUp);
    const int64_t score = bot.Dump()["game"]["score"];
    // A score above zero leads to screen 100 first; zero goes directly to the score table, screen
    // 4.
    EXPECT_TRUE(bot.Cmd(score > 0 ? "until-screen 100 6000" : "until-screen 4 6000")) << bot.Last();
    EXPECT_TRUE(bot.Cmd("quit"));
}
