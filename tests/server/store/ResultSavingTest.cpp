// Results saved by many threads at once, as the game port saves them, on both engines: SQLite
// writes those that arrive together in one transaction, and a result that cannot be stored
// must fail alone, never taking the others of its transaction with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/support/EngineFixture.h"
#include "support/TempDir.h"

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

// No commit checkpoints the SQLite WAL itself; a thread of the database's own does, so the
// data still reaches the database file while it stays open.
TEST(SqliteCheckpointTest, AFullWalIsCheckpointedWhileTheDatabaseIsOpen)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("ckpt.sqlite");
    std::string error;
    std::unique_ptr<CDatabase> db = OpenDatabase("sqlite:" + path, error);
    ASSERT_TRUE(db) << error;
    ASSERT_EQ(db->Migrate(error), DbStatus::Ok) << error;
    const auto start = std::filesystem::file_size(path);
    // About 6 MB of logs: past the WAL's checkpoint threshold several times over.
    const std::string log(2000, 'A');
    for (int batch = 0; batch < 30; ++batch) {
        auto txn = db->Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        TourRow tour{0, "Cup " + std::to_string(batch), 0, 30, 1, 10};
        ASSERT_EQ(txn->AddTour(tour), DbStatus::Ok);
        UserRow user{0, "u" + std::to_string(batch), "U", "h", false};
        ASSERT_EQ(txn->AddUser(user), DbStatus::Ok);
        for (int i = 0; i < 100; ++i) {
            // One player, many tournaments' worth of logs: each its own row.
            TourRow more{0, "T", 0, 30, 1, 10};
            ASSERT_EQ(txn->AddTour(more), DbStatus::Ok);
            ASSERT_EQ(txn->SaveBestResult({more.id, user.id, 1, 0.5, log + std::to_string(i)}), DbStatus::Ok);
        }
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    auto grown = [&] { return std::filesystem::file_size(path) > start + 4'000'000; };
    for (int waited = 0; !grown() && waited < 500; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(grown()) << std::filesystem::file_size(path) << " bytes";
}

}  // namespace
