// The hall of fame played through the built game: records put into a store beforehand, the
// table reached from the main menu, read back from dumps, cleared, and left by its corner balls.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/store/Store.h"
#include "support/HeadlessGame.h"
#include "support/Process.h"
#include "support/SeedScores.h"
#include "support/TableDump.h"
#include "tournament/ScoreTable.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/TournamentList.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;
using testsupport::ReadDump;

using testsupport::BarTops;
using testsupport::TableLines;

namespace {
// The table shows dates in local time; its texts are checked in UTC.
ProcessResult Play(const CTempDir& dir, const std::string& script)
{
    return testsupport::PlayScript(dir, script, {"TZ=UTC"});
}

const std::string kToMenu = "until-screen 1 5000\n";
const std::string kMenuScores = "tap 162 94\n";
// A screen is current from the frame that switches to it, and built in the frame after.
const std::string kToTable = kToMenu + kMenuScores + "until-screen 4 1000\n";
const std::string kCornerMenu = "tap 28 47\n";
const std::string kCornerStart = "tap 285 47\n";
const std::string kClear = "tap 294 105\n";

constexpr uint32_t kJuly4 = 1783155900;  // 7/4/2026 9:5 UTC


using Entry = testsupport::SeedEntry;

// The local tournament, played under `player`, with these scores, written into the store the
// game will open.
void SeedLocalTable(const CTempDir& dir, const char* player, const std::vector<Entry>& entries)
{
    std::string message;
    ASSERT_TRUE(platform::OpenStore(testsupport::GameStorePath(dir), message)) << message;
    testsupport::SeedLocalScores(player, entries);
    platform::CloseStore();
}

std::string Dump(const CTempDir& dir, const std::string& name) { return "dump " + dir.File(name) + "\n"; }

int CountCommand(const nlohmann::json& dump, int command)
{
    int n = 0;
    for (const auto& e : dump["elements"]) n += e["command"] == command;
    return n;
}
}  // namespace

TEST(ScoreTableFlow, StoredRecordsAppearOnTheTable)
{
    CTempDir dir;
    SeedLocalTable(dir, "Ann",
                   {{900, "Bob", kJuly4}, {800, "Ann", kJuly4 + 86400}, {700, "Cy", 0}, {600, "Ann", 0},
                    {500, "Di", 0}, {400, "Ed", 0}});
    const ProcessResult r = Play(dir, kToTable + Dump(dir, "table.json") + "shot " + dir.File("t.png") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = ReadDump(dir.File("table.json"));
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["stack"], nlohmann::json::array({4}));
    EXPECT_EQ(TableLines(dump), (std::vector<std::string>{
                                   "Tournament: Local till ...",
                                   "1|Bob|900|7/4/2026 9:05",
                                   "2|Ann|800|7/5/2026 9:05",
                                   "3|Cy|700|...",
                                   "4|Ann|600|...",
                                   "5|Di|500|...",
                                   // No game this run: the player's first row stands for them.
                                   "..|Your  Score  :|800|7/5/2026 9:05",
                               }));
    EXPECT_EQ(BarTops(dump), (std::vector<int>{97, 133, 218}));
    EXPECT_EQ(CountCommand(dump, CScoreTableScreen::kClearCommand), 1);  // Clear, in the local tournament
    EXPECT_EQ(CountCommand(dump, CScoreTableScreen::kBackCommand), 0);  // no Back on a visit from the menu
}

TEST(ScoreTableFlow, ClearEmptiesTheTableAndKeepsThePlayer)
{
    CTempDir dir;
    SeedLocalTable(dir, "Ann", {{900, "Ann", kJuly4}, {100, "Bob", 0}});
    const ProcessResult r = Play(dir, kToTable + kClear + "wait 100\n" + Dump(dir, "cleared.json") +
                                          kCornerMenu + "until-screen 1 1000\n" + kMenuScores +
                                          "until-screen 4 1000\n" + Dump(dir, "again.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"cleared.json", "again.json"}) {
        const auto dump = ReadDump(dir.File(name));
        EXPECT_EQ(TableLines(dump), std::vector<std::string>{"Tournament: Local till ..."}) << name;
        EXPECT_EQ(BarTops(dump), (std::vector<int>{97, 218})) << name;
        EXPECT_EQ(dump["screen"], 4) << name;
    }

    std::string message;
    ASSERT_TRUE(platform::OpenStore(testsupport::GameStorePath(dir), message)) << message;
    {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.At(0)->player.ToUtf8(), "Ann");
        CScoreTable table;
        table.LoadScores(*list.At(0));
        EXPECT_EQ(table.Count(), 0);
    }
    platform::CloseStore();
}

TEST(ScoreTableFlow, CornerBallsLeadToTheMenuAndTheGame)
{
    struct Case {
        std::string tap;
        int screen;
    };
    const Case cases[] = {{kCornerMenu, 1}, {kCornerStart, 2}};
    for (const Case& c : cases) {
        CTempDir dir;
        const ProcessResult r = Play(dir, kToTable + c.tap + "until-screen " +
                                              std::to_string(c.screen) + " 1000\n" +
                                              Dump(dir, "end.json"));
        ASSERT_EQ(r.status, 0) << c.tap << r.err;
        EXPECT_EQ(ReadDump(dir.File("end.json"))["stack"], nlohmann::json::array({c.screen})) << c.tap;
    }
}
