// The queries of the standings and the administration on both engines: ranked pages of a
// table, counts, and what removing a user or a tournament takes with it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "server/support/EngineFixture.h"
#include "store/Migrations.h"

using namespace servertest;

namespace {

class TablePageTest : public CEngineFixture {
protected:
    // Stores one result in a write transaction of its own. A failed ASSERT leaves only this
    // helper, not the calling test, which then goes on without the result.
    void Save(int64_t tour, int64_t user, uint32_t score, double days)
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->SaveBestResult({tour, user, score, days, "A10/"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    // Reads one page and reduces it to alias and rank in the order the query returned, so a single
    // comparison checks order, ranks and page edges together.
    std::vector<std::pair<std::string, int64_t>> Page(int64_t tour, int64_t offset, int32_t limit)
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        std::vector<TableRow> rows;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed read is reported here and the rows gathered so far are still returned.
        EXPECT_TRUE(txn && txn->ReadTablePage(tour, offset, limit, rows) == DbStatus::Ok);
        std::vector<std::pair<std::string, int64_t>> out;
        for (const TableRow& r : rows) out.emplace_back(r.alias, r.rank);
        return out;
    }
};

using Ranked = std::vector<std::pair<std::string, int64_t>>;

TEST_P(TablePageTest, PagesRankTiesAlikeAcrossTheirEdges)
{
    int64_t tour = AddTour("Cup", 1000, 3);
    int64_t other = AddTour("Other", 1000, 3);
    // Scores 90, 80, 80, 80, 70, 60: ranks 1, 2, 2, 2, 5, 6; equal scores by time, then alias.
    const struct {
        const char* alias;
        uint32_t score;
        double days;
    } results[] = {{"e", 70, 0.1}, {"b", 80, 0.2}, {"a", 90, 0.9}, {"d", 80, 0.3}, {"c", 80, 0.3}, {"f", 60, 0.0}};
    // The rows are saved out of rank order, and d before c. Those two tie on both score and days,
    // so only the alias can put c first.
    for (const auto& r : results) Save(tour, AddUser(r.alias, "pw", r.alias), r.score, r.days);
    // A score of 1000 would head the first table if a query mixed up the tournaments.
    Save(other, AddUser("x", "pw", "x"), 1000, 0.1);

    EXPECT_EQ(Page(tour, 0, 100), (Ranked{{"a", 1}, {"b", 2}, {"c", 2}, {"d", 2}, {"e", 5}, {"f", 6}}));
    // Offset 2 skips a and b. The rank still counts the whole table: only a has more than 80, so c
    // is 1 + 1 = 2, although b, the first of the tie, is not on this page.
    EXPECT_EQ(Page(tour, 2, 2), (Ranked{{"c", 2}, {"d", 2}}));  // begins inside a tie
    EXPECT_EQ(Page(tour, 3, 2), (Ranked{{"d", 2}, {"e", 5}}));
    EXPECT_EQ(Page(tour, 5, 10), (Ranked{{"f", 6}}));
    // An offset equal to the number of rows gives an empty page with status Ok, not an error.
    EXPECT_EQ(Page(tour, 6, 10), Ranked{});
    EXPECT_EQ(Page(other, 0, 10), (Ranked{{"x", 1}}));

    auto txn = Db().Begin(CDatabase::Mode::Read);
    ASSERT_TRUE(txn);
    std::vector<TableRow> whole;
    ASSERT_EQ(txn->ReadTable(tour, 100, whole), DbStatus::Ok);
    ASSERT_EQ(whole.size(), 6u);
    // Index 3 is d, the last of the three tied at 80; e follows with four better scores and so has
    // rank 5.
    EXPECT_EQ(whole[3].rank, 2);  // the game's table ranks alike
    EXPECT_EQ(whole[4].rank, 5);
    int64_t count = -1;
    ASSERT_EQ(txn->CountResults(tour, count), DbStatus::Ok);
    EXPECT_EQ(count, 6);
    // An unknown tournament counts as empty: the status is Ok with 0, not NotFound.
    ASSERT_EQ(txn->CountResults(999, count), DbStatus::Ok);
    EXPECT_EQ(count, 0);
}

TEST_P(TablePageTest, RemovingTakesTheResultsAlong)
{
    int64_t cup = AddTour("Cup", 1000, 3), other = AddTour("Other", 1000, 3);
    int64_t ann = AddUser("ann", "pw", "Ann"), bob = AddUser("bob", "pw", "Bob");
    Save(cup, ann, 10, 0.1);
    Save(other, ann, 20, 0.1);
    Save(cup, bob, 30, 0.1);
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        int64_t removed = -1;
        ASSERT_EQ(txn->RemoveUser("ann", removed), DbStatus::Ok);
        // Her results in both tournaments are counted. The second removal finds no user, and the
        // transaction stays usable after that NotFound.
        EXPECT_EQ(removed, 2);
        EXPECT_EQ(txn->RemoveUser("ann", removed), DbStatus::NotFound);
        ASSERT_EQ(txn->RemoveTour(cup, removed), DbStatus::Ok);
        // Only Bob's result is left in the cup, since Ann's went with her earlier in this same
        // transaction.
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(txn->RemoveTour(cup, removed), DbStatus::NotFound);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    auto txn = Db().Begin(CDatabase::Mode::Read);
    std::vector<UserSummary> users;
    ASSERT_EQ(txn->ListUsers(users), DbStatus::Ok);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "bob");
    // Bob himself stays, but his only result was in the removed cup.
    EXPECT_EQ(users[0].results, 0);
    std::string owner;
    EXPECT_EQ(txn->FindAliasOwner("Bob", owner), DbStatus::Ok);
    EXPECT_EQ(owner, "bob");
    // Removing the user released the alias as well.
    EXPECT_EQ(txn->FindAliasOwner("Ann", owner), DbStatus::NotFound);
}

TEST_P(TablePageTest, AnEndedTournamentStopsRunning)
{
    int64_t cup = AddTour("Cup", 1000, 3);
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        // The planned end would be 1000 + 3 * 86400 = 260200; this brings it forward to 5000.
        ASSERT_EQ(txn->SetTourEnd(cup, 5000), DbStatus::Ok);
        EXPECT_EQ(txn->SetTourEnd(999, 5000), DbStatus::NotFound);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    auto txn = Db().Begin(CDatabase::Mode::Read);
    TourRow t;
    ASSERT_EQ(txn->FindTour(cup, t), DbStatus::Ok);
    EXPECT_EQ(t.End(), 5000);
    EXPECT_EQ(t.days, 3);  // the planned length stays
    std::vector<TourRow> running;
    // The end is exclusive: the tournament still runs at 4999 and no longer at 5000.
    ASSERT_EQ(txn->ListTours(4999, running), DbStatus::Ok);
    EXPECT_EQ(running.size(), 1u);
    ASSERT_EQ(txn->ListTours(5000, running), DbStatus::Ok);
    // The vector held one row from the call before, so this also shows that ListTours replaces its
    // contents.
    EXPECT_TRUE(running.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TablePageTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

// A database made before tournaments could end early keeps their planned ends.
TEST(EndTimeMigrationTest, OldTournamentsEndWhenPlanned)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("old.sqlite");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    std::string sql = "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);";
    // Only the first migration is applied and version 1 recorded, so Migrate below has the later
    // ones left to run on a table that already holds a row.
    for (const std::string& s : MigrationStatements(Migrations()[0], "INTEGER PRIMARY KEY")) sql += s + ";";
    sql += "INSERT INTO tournaments (title, start_time, days, seed, table_size) VALUES ('Old', 1000, 2, 7, 10);";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    // The raw connection is closed before the store opens the same file.
    sqlite3_close(raw);

    std::string error;
    std::unique_ptr<CDatabase> db = OpenDatabase("sqlite:" + path, error);
    ASSERT_TRUE(db) << error;
    ASSERT_EQ(db->Migrate(error), DbStatus::Ok) << error;
    auto txn = db->Begin(CDatabase::Mode::Read);
    TourRow t;
    ASSERT_EQ(txn->FindTour(1, t), DbStatus::Ok);
    // The end is worked out from the old columns: 1000 + 2 * 86400 = 173800.
    EXPECT_EQ(t.end, 1000 + 2 * 86400);
}

}  // namespace
