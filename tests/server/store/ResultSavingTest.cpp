// Results saved by many threads at once, as the game port saves them, on both engines: SQLite
// writes those that arrive together in one transaction, and a result that cannot be stored
// must fail alone, never taking the others of its transaction with it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/support/EngineFixture.h"

using namespace servertest;

namespace {

class ResultSavingTest : public CEngineFixture {};

TEST_P(ResultSavingTest, ConcurrentResultsAreAllKeptAndABadOneFailsAlone)
{
    constexpr int kPlayers = 12;
    constexpr int kRounds = 30;
    const int64_t tour = AddTour("Cup", 0, 30);
    std::vector<int64_t> ids;
    for (int p = 0; p < kPlayers; ++p) ids.push_back(AddUser("p" + std::to_string(p), "pw", "P" + std::to_string(p)));

    // Each player sends rising scores; every third player also sends results for a tournament
    // that does not exist, which no engine may store.
    std::atomic<bool> go{false};
    std::vector<std::vector<DbStatus>> good(kPlayers), bad(kPlayers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p)
        threads.emplace_back([&, p] {
            while (!go) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                const std::string log = "L" + std::to_string(p) + "/" + std::to_string(round);
                good[p].push_back(Db().SaveResult({tour, ids[p], uint32_t(100 * round + p), 0.5, log}));
                if (p % 3 == 0) bad[p].push_back(Db().SaveResult({tour + 1000, ids[p], 1, 0.5, log + "x"}));
            }
        });
    go = true;
    for (std::thread& t : threads) t.join();

    for (int p = 0; p < kPlayers; ++p) {
        for (DbStatus s : good[p]) EXPECT_EQ(s, DbStatus::Ok) << "player " << p;
        for (DbStatus s : bad[p]) EXPECT_EQ(s, DbStatus::Failed) << "player " << p;
    }
    auto txn = Db().Begin(CDatabase::Mode::Read);
    std::vector<TableRow> rows;
    ASSERT_EQ(txn->ReadTable(tour, 100, rows), DbStatus::Ok);
    ASSERT_EQ(rows.size(), size_t(kPlayers));
    // Best first: the last round of each player, the highest player first.
    for (int i = 0; i < kPlayers; ++i) {
        const int p = kPlayers - 1 - i;
        EXPECT_EQ(rows[size_t(i)].alias, "P" + std::to_string(p));
        EXPECT_EQ(rows[size_t(i)].score, uint32_t(100 * (kRounds - 1) + p));
    }
    int64_t elsewhere = -1;
    ASSERT_EQ(txn->CountResults(tour + 1000, elsewhere), DbStatus::Ok);
    EXPECT_EQ(elsewhere, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ResultSavingTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
