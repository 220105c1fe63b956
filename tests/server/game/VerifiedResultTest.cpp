// setTourGame in a verified tournament: a replayed game is accepted with exactly its score, and
// every forged or borrowed log is GAME_INVALID with nothing stored, on both engines.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "http/GamePortHandler.h"
#include "rules/GameReplay.h"
#include "server/support/EngineFixture.h"
#include "support/RulesGame.h"

using namespace servertest;
using testsupport::PlayByRules;
using testsupport::RulesGame;
using testsupport::RulesGamePlan;

namespace {

// Plays one game by the rules for the tournament's seed, replays it to learn its score, and posts
// it through the handler, first untouched and then with single changes. The fixture prepares that
// game once for each test, and the stored results are read straight from the database to see what
// an answer left behind. The clock stands still at kNow, a day after the tournaments begin, so all
// of them are open.
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 86400;
constexpr uint32_t kSeed = 4'000'000'000u;  // near the top, so level seeds wrap past 2^32

// Takes the result's time from the last entry of the log, so the game must have at least one and
// its last must be the end of a level. The cast keeps the division from cutting to whole days:
// 3692 s becomes 0.042731.
std::string Body(const std::string& login, const std::string& pass, int64_t tour, uint64_t score,
                 const RulesGame& game)
{
    char days[32];
    std::snprintf(days, sizeof days, "%f", double(game.entries.back().value) / kDay);
    return "login=" + login + "&pass=" + pass + "&cmd=setTourGame&tour=" + std::to_string(tour) +
           "&score=" + std::to_string(score) + "&log=" + game.Text() + "&time=" + days + "&productid=16";
}

// The score is meaningful only after Run has accepted the log. The check is EXPECT because ASSERT
// cannot be used in a function that returns a value.
uint64_t ReplayedScore(const RulesGame& game, uint32_t seed)
{
    rules::CGameReplay replay(seed);
    EXPECT_TRUE(replay.Run(game.entries)) << replay.Fault();
    return replay.Score();
}

// Unpacks the drop, lets the caller change it and packs it again, so the other fields keep their
// values. The index must point at a drop entry; otherwise the test fails and the log stays as it
// was.
void SetDrop(RulesGame& game, size_t index, const std::function<void(rules::Drop&)>& change)
{
    rules::Drop d;
    ASSERT_TRUE(rules::UnpackDrop(game.entries[index].value, d));
    change(d);
    game.entries[index].value = rules::PackDrop(d);
}

class VerifiedResultTest : public CEngineFixture {
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it must be
        // looked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        AddUser("alice", "secret", "Alice");
        AddUser("bob", "hunter2", "Bob");
        tour = AddTour("Proven Cup", kNow - kDay, 30, kSeed);
        other = AddTour("Other Cup", kNow - kDay, 30, 5000);
        handler = std::make_unique<CGamePortHandler>(Db(), auth, work, [] { return kNow; });
        // The plan must carry the seed of the tournament the game is sent to, or the replay would
        // expect other pieces.
        plan.tournamentSeed = kSeed;
        game = PlayByRules(plan);
        score = ReplayedScore(game, kSeed);
    }

    std::string Post(const std::string& body) { return handler->Handle(body, "10.0.0.1").body; }

    std::vector<StoredResult> Stored(int64_t id)
    {
        std::vector<StoredResult> rows;
        auto txn = Db().Begin(CDatabase::Mode::Read);
        EXPECT_EQ(txn->ListResults(id, rows), DbStatus::Ok);
        return rows;
    }

    // Declared before the authenticator, so its hash threads, which hand logins on to the work
    // pool, are stopped before the pool goes.
    CWorkPool work{4, 64};
    CAuthenticator auth;
    std::unique_ptr<CGamePortHandler> handler;
    int64_t tour = 0, other = 0;
    RulesGamePlan plan;
    RulesGame game;
    uint64_t score = 0;
};

TEST_P(VerifiedResultTest, AReplayedGameIsStoredWithItsExactScore)
{
    // A score of zero would make the comparison with the stored one prove little.
    ASSERT_GT(score, 0u);
    EXPECT_EQ(Post(Body("alice", "secret", tour, score, game)), "STATE=OK%");
    const auto rows = Stored(tour);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "alice");
    EXPECT_EQ(rows[0].score, score);
    // Sending the same game again is no copy: it is the player's own.
    EXPECT_EQ(Post(Body("alice", "secret", tour, score, game)), "STATE=OK%");
}

TEST_P(VerifiedResultTest, ForgedAndBorrowedLogsAreInvalidAndNothingIsStored)
{
    const size_t firstDrop = game.Find(rules::kLogDrop);
    const size_t firstEnd = game.Find(rules::kLogLevelEnd);
    // The same plan under another seed gives a game that is sound in itself but belongs to the
    // other tournament.
    RulesGamePlan elsewhere = plan;
    elsewhere.tournamentSeed = 5000;
    const RulesGame otherGame = PlayByRules(elsewhere);
    struct Case {
        const char* what;
        RulesGame log;
        uint64_t score;
        const char* login;
        int64_t tour;
    };
    // Changes a copy, so each case differs from the accepted game in one respect and the shared
    // game stays whole for the posts after the loop.
    auto forged = [&](const std::function<void(RulesGame&)>& change) {
        RulesGame g = game;
        change(g);
        return g;
    };
    RulesGame fabricated;
    // Log values are signed 32-bit, so the seed 4000000005 is written as -294967291 and must be
    // read back as unsigned.
    fabricated.entries = {{0xA1, 3600}, {0xA6, int32_t(kSeed + 5)}, {0xA7, 0x1234}, {0xA7, 0x5678}, {0xA5, 3700}};
    RulesGame noMoves;
    // The same entries are accepted by the unverified tournament in the next test, so here it is
    // the lack of moves that refuses them.
    noMoves.entries = {{0xA1, 3600}, {0xA6, int32_t(kSeed + 5)}, {0xA5, 3692}};
    // Each forged log keeps the real game's score, so only the change can refuse it. Adding 7
    // modulo 20 gives a different piece for any piece from 0 to 19: 3 becomes 10 and 15 becomes 2.
    // The zero-length case sets each level's end to the start last seen and leaves the drops' own
    // times alone.
    const Case cases[] = {
        {"a fabricated log with any score", fabricated, 118000, "bob", tour},
        {"a real log with its score plus one", game, score + 1, "bob", tour},
        {"a drop on an occupied cell",
         forged([&](RulesGame& g) {
             rules::Drop first;
             ASSERT_TRUE(rules::UnpackDrop(g.entries[firstDrop].value, first));
             SetDrop(g, firstDrop + 1, [&](rules::Drop& d) { d.cell = first.cell; });
         }),
         score, "bob", tour},
        {"a piece the seed does not give",
         forged([&](RulesGame& g) { SetDrop(g, firstDrop, [](rules::Drop& d) { d.piece = (d.piece + 7) % 20; }); }),
         score, "bob", tour},
        {"a drop after the clock",
         forged([&](RulesGame& g) { SetDrop(g, firstEnd - 1, [](rules::Drop& d) { d.ms = 90000; }); }), score, "bob",
         tour},
        {"levels of zero length with their drops",
         forged([&](RulesGame& g) {
             int32_t start = 0;
             for (auto& e : g.entries) {
                 if (e.code == 0xA1) start = e.value;
                 if (e.code == 0xA5) e.value = start;
             }
         }),
         score, "bob", tour},
        {"a seed outside the tournament's range", forged([&](RulesGame& g) { g.entries[1].value = int32_t(kSeed - 1); }),
         score, "bob", tour},
        {"a log from another tournament", otherGame, ReplayedScore(otherGame, 5000), "bob", tour},
        {"a log without moves in a verified tournament", noMoves, 0, "bob", tour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Post(Body(c.login, c.login == std::string("bob") ? "hunter2" : "secret", c.tour, c.score, c.log)),
                  "STATE=GAME_INVALID%")
            << c.what;
        // Looked at after each case, so a wrongly stored result is blamed on the log that caused
        // it. This has to come before Alice's real game is sent, which fills the table.
        EXPECT_TRUE(Stored(tour).empty()) << c.what;
    }

    // Another player's log: Alice's game is hers alone.
    ASSERT_EQ(Post(Body("alice", "secret", tour, score, game)), "STATE=OK%");
    EXPECT_EQ(Post(Body("bob", "hunter2", tour, score, game)), "STATE=GAME_INVALID%");
    const auto rows = Stored(tour);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "alice");
    // The tournament the other game was played in takes it, from either player.
    EXPECT_EQ(Post(Body("bob", "hunter2", other, ReplayedScore(otherGame, 5000), otherGame)), "STATE=OK%");
}

TEST_P(VerifiedResultTest, AnUnverifiedTournamentTakesTimingsAloneButStillReplaysMoves)
{
    const int64_t open = AddTour("Open Cup", kNow - kDay, 30, kSeed, 10, false);
    RulesGame timings;
    timings.entries = {{0xA1, 3600}, {0xA6, int32_t(kSeed + 5)}, {0xA5, 3692}};
    EXPECT_EQ(Post(Body("bob", "hunter2", open, 2430, timings)), "STATE=OK%");
    // Moves in a log are replayed even here, so one point too many is refused although timings
    // alone would have been taken.
    EXPECT_EQ(Post(Body("alice", "secret", open, score + 1, game)), "STATE=GAME_INVALID%");
    EXPECT_EQ(Post(Body("alice", "secret", open, score, game)), "STATE=OK%");
    EXPECT_EQ(Stored(open).size(), 2u);
}

// Runs every test of the suite once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, VerifiedResultTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
