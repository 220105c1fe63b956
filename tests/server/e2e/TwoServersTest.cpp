// Two quillo-server processes over one PostgreSQL database, written to at once, agree.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <thread>

#include "auth/PasswordHash.h"
#include "net/NumberText.h"
#include "server/support/GameLogText.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"

using namespace servertest;

namespace {

// Six player threads post twelve scored games each to two server processes over one fresh
// database, then both servers and the admin program are asked for the table. The test works out
// the expected text itself from the score formula the threads use, so a lost best score or a
// player listed twice shows as a difference. Order matters: users and tournament exist before the
// servers start, and the table is read only after all threads are joined.
constexpr int kPlayers = 6;
constexpr int kGamesEach = 12;

TEST(TwoServersPostgres, AgreeOnTheTableAfterConcurrentWrites)
{
    REQUIRE_PG_CLUSTER(cluster);
    const std::string db = cluster->NewDatabase();
    for (int p = 0; p < kPlayers; ++p) {
        std::string name = "p" + std::to_string(p);
        ASSERT_EQ(RunAdmin({"--db", db, "user", "add", name, "--alias", "P" + std::to_string(p)}, "pw\n").status, 0);
    }
    // Timings-only logs, one seed per player: a log is one player's alone.
    ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Shared", "--days", "5", "--size", "20", "--seed", "0",
                        "--unverified"})
                  .out,
              "1\n");
    CServerProcess a(db), b(db);
    ASSERT_TRUE(a.Started() && b.Started());

    // Every player sends scores in a shuffled order to both servers at once; the best counts.
    std::map<int, int> best;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int p = 0; p < kPlayers; ++p) {
        // Since 7 and 12 share no factor, the remainder takes each value 0 to 11 once over the
        // twelve games, so player p's best is 1100 + p. Player 0 sends 0, 700, 200 and so on, with
        // 1100 at g = 5. Adding p keeps the totals apart, so the ranking has no ties.
        for (int g = 0; g < kGamesEach; ++g) best[p] = std::max(best[p], (g * 7 + p * 3) % kGamesEach * 100 + p);
        // p is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, p] {
            httplib::Client ca("127.0.0.1", a.Port()), cb("127.0.0.1", b.Port());
            for (int g = 0; g < kGamesEach; ++g) {
                int score = (g * 7 + p * 3) % kGamesEach * 100 + p;
                std::string body = "login=p" + std::to_string(p) + "&pass=pw&cmd=setTourGame&tour=1&score=" +
                                   std::to_string(score) + "&log=" + OneLevelLog(0, 60, 1000 + p) +
                                   "&time=" + net::DaysTextOfSeconds(60) + "&productid=16";
                auto r = (g % 2 ? ca : cb).Post("/kevor/kvGamePort.jsp", body, "application/x-www-form-urlencoded");
                if (!r || r->body != "STATE=OK%") ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);

    std::vector<std::pair<int, int>> ranked;  // (score, player), best first
    for (auto [p, s] : best) ranked.emplace_back(s, p);
    std::sort(ranked.rbegin(), ranked.rend());
    std::string expected;
    for (auto [s, p] : ranked) expected += "P" + std::to_string(p) + "# " + std::to_string(s) + "# 0.000694 <br>";
    expected += "STATE=OK%";
    for (CServerProcess* server : {&a, &b}) {
        httplib::Client c("127.0.0.1", server->Port());
        auto r = c.Post("/kevor/kvGamePort.jsp", "login=p0&pass=pw&cmd=getTourTable&tour=1&productid=16",
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, expected);
    }
    AdminResult table = RunAdmin({"--db", db, "table", "1"});
    EXPECT_EQ(table.status, 0);
    // Drops the heading line, so the text starts at the row of rank 1, here P5 with 1105.
    const std::string second = table.out.substr(table.out.find('\n') + 1);
    EXPECT_TRUE(second.starts_with("   1  P" + std::to_string(ranked[0].second) + " ")) << table.out;
    EXPECT_NE(second.find(" " + std::to_string(ranked[0].first) + "  "), std::string::npos) << table.out;
}

}  // namespace
