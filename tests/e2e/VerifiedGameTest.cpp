// The property the server's check rests on: for a table of tournament seeds, the built game
// played headless by the bot through whole tournament games logs a game whose replay by the
// rules gives exactly the score the game showed and recorded, and the real server accepts it.
#include <gtest/gtest.h>

#ifdef QUILLO_SERVER_BINARY
#include <ctime>
#include <string>
#include <vector>

#include "net/GameLogReader.h"
#include "platform/store/Store.h"
#include "rules/GameReplay.h"
#include "server/support/ServerProcess.h"
#include "support/GameBot.h"
#include "support/SyncBot.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using namespace testsupport;
using servertest::CServerProcess;
using servertest::RunAdmin;

namespace {

// The score and log the game recorded for its tournament 1.
bool RecordedGame(const CTempDir& dir, uint32_t& score, std::string& log)
{
    std::string message;
    if (!platform::OpenStore(dir.File("registry.sqlite"), message)) return false;
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    bool found = false;
    if (const TournamentRecord* t = list.FindTournament(1)) {
        CScoreTable table;
        table.LoadScores(*t);
        if (const ScoreRecord* r = table.GetScore(0)) {
            score = r->score;
            log = r->log.ToUtf8();
            found = true;
        }
    }
    platform::CloseStore();
    return found;
}

// Plays the current game to its end, bursting whenever it can, with a pause of 5 s after the
// third drop; the dump that says the game is over.
nlohmann::json PlayWholeGame(CGameBot& bot, int& levels, nlohmann::json& last)
{
    levels = 1;
    bool pausedOnce = false;
    for (int drops = 0; drops < 1500; ++drops) {
        const nlohmann::json dump = bot.Dump();
        last = dump;
        if (Shows(dump, "No more moves!") || Shows(dump, "Time's up!")) return dump;
        if (!dump.contains("game")) break;
        const nlohmann::json& g = dump["game"];
        levels = std::max(levels, g["level"].get<int>());
        // A level's opening message runs before its board is emptied and its quota set.
        const bool running = g["piecesLeft"] != 0 && !g["levelPending"].get<bool>();
        bool ok = true;
        if (g["paused"].get<bool>()) {
            ok = bot.Cmd("tap 210 223") && bot.Cmd("wait 100");  // resume
        } else if (running && drops >= 3 && !pausedOnce) {
            pausedOnce = true;
            ok = bot.Cmd("tap 210 223") && bot.Cmd("wait 5000");
        } else {
            ok = running ? bot.Play(dump, true) : bot.Cmd("wait 500");
        }
        if (!ok) break;
    }
    return nlohmann::json();
}

struct Case {
    uint32_t seed;
    bool pinnedNow;  // --now given; without it the local time starts from the real clock
};

class VerifiedGameTest : public testing::TestWithParam<Case> {};

TEST_P(VerifiedGameTest, TheReplayedScoreIsTheGamesAndTheServerTakesIt)
{
    const uint32_t seed = GetParam().seed;
    CTempDir dir;
    const std::string db = "sqlite:" + dir.File("server.sqlite");
    const int64_t now = std::time(nullptr);
    ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "ann", "--alias", "annie"}, "Quill9Secret\n").status, 0);
    ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Proof Cup", "--start", std::to_string(now - 3600),
                        "--days", "30", "--seed", std::to_string(seed)})
                  .out,
              "1\n");
    CServerProcess server(db);
    ASSERT_TRUE(server.Started());
    std::vector<std::string> args = {"--server", server.Url()};
    if (GetParam().pinnedNow) args.insert(args.end(), {"--now", std::to_string(now)});

    int64_t shown = -1;
    int levels = 0;
    {
        CGameBot bot(dir, args);
        ASSERT_TRUE(ToTournaments(bot)) << bot.Last();
        ASSERT_TRUE(FillLoginDialog(bot, "ann", "Quill9Secret")) << bot.Last();
        nlohmann::json after;
        ASSERT_EQ(RunSync(bot, after).back(), "Synchronization has been done!");
        ASSERT_TRUE(bot.Cmd("tap 160 57") && bot.Cmd("wait 100"));
        ASSERT_TRUE(bot.Cmd("tap 294 221") && bot.Cmd("until-screen 2 2000") && bot.Cmd("wait 2100"));
        nlohmann::json last;
        const nlohmann::json end = PlayWholeGame(bot, levels, last);
        ASSERT_FALSE(end.is_null()) << "the game never ended: " << bot.Last() << "\n" << last.dump();
        shown = end["game"]["score"];
        ASSERT_TRUE(bot.Cmd("until-screen 4 8000")) << bot.Last();
        ASSERT_TRUE(bot.Cmd("quit"));
    }

    uint32_t recorded = 0;
    std::string log;
    ASSERT_TRUE(RecordedGame(dir, recorded, log));
    EXPECT_EQ(int64_t{recorded}, shown);
    std::vector<net::GameLogEntry> entries;
    ASSERT_TRUE(net::CGameLogReader::Parse(log, entries)) << log;
    rules::CGameReplay replay(seed);
    ASSERT_TRUE(replay.Run(entries)) << replay.Fault() << "\n" << log;
    EXPECT_EQ(replay.Score(), uint64_t{recorded}) << log;
    EXPECT_EQ(replay.Levels(), levels);
    EXPECT_GT(replay.Drops(), 0);

    CGameBot again(dir, args);
    ASSERT_TRUE(ToTournaments(again)) << again.Last();
    ASSERT_TRUE(FillLoginDialog(again, "ann", "Quill9Secret"));
    nlohmann::json after;
    const SyncMessages sync = RunSync(again, after);
    EXPECT_NE(std::find(sync.begin(), sync.end(), "Tournament: 1 has been sent!"), sync.end())
        << testing::PrintToString(sync);
    ASSERT_TRUE(again.Cmd("quit"));
    const servertest::AdminResult table = RunAdmin({"--db", db, "table", "1", "--json"});
    const nlohmann::json parsed = nlohmann::json::parse(table.out, nullptr, false);
    ASSERT_TRUE(parsed.contains("rows")) << table.out;
    ASSERT_EQ(parsed["rows"].size(), 1u) << table.out;
    EXPECT_EQ(parsed["rows"][0]["alias"], "annie");
    EXPECT_EQ(parsed["rows"][0]["score"], recorded);
}

// Tournament seeds near 0, in the middle and near the top, where level seeds wrap past 2^32; one
// game's log times come from the real clock plus the virtual time the game ran.
INSTANTIATE_TEST_SUITE_P(Seeds, VerifiedGameTest,
                         testing::Values(Case{0u, true}, Case{777u, false}, Case{123456789u, true},
                                         Case{4294960000u, true}));

}  // namespace
#else
TEST(VerifiedGameTest, TheReplayedScoreIsTheGamesAndTheServerTakesIt) { GTEST_SKIP() << "built without quillo-server"; }
#endif
