// The queries of the standings and the administration on both engines: ranked pages of a
// table, counts, and what removing a user or a tournament takes with it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "server/support/EngineFixture.h"
#include "store/Migrations.h"
#include "store/Statements.h"

using namespace servertest;

namespace {

class TablePageTest : public CEngineFixture {
protected:
    // A failed ASSERT leaves just this helper, not the test that called it; the test goes on with
    // the result missing.
    void Save(int64_t tour, int64_t user, uint32_t score, double days)
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->SaveBestResult({tour, user, score, days, "A10/"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    // ASSERT macros need a void function, so a failed read is recorded with EXPECT and the rows
    // gathered so far are returned. Pages are reduced to alias and rank, which is enough to check
    // both order and ties.
    std::vector<std::pair<std::string, int64_t>> Page(int64_t tour, int64_t offset, int32_t limit)
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        std::vector<TableRow> rows;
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
    // Results go in out of order, so the expected order can come from the query alone and not from
    // the order of insertion.
    for (const auto& r : results) Save(tour, AddUser(r.alias, "pw", r.alias), r.score, r.days);
    // This score would lead the first table if a query forgot to filter by tournament.
    Save(other, AddUser("x", "pw", "x"), 1000, 0.1);

    // A rank is one more than the number of better scores, and time and alias do not change it: d
    // has one better score and gets 2, e has four and gets 5.
    EXPECT_EQ(Page(tour, 0, 100), (Ranked{{"a", 1}, {"b", 2}, {"c", 2}, {"d", 2}, {"e", 5}, {"f", 6}}));
    // Offset 2 skips a and b. The rank of c still has to be 2, so it must be worked out from the
    // whole table and not from the rows of the page.
    EXPECT_EQ(Page(tour, 2, 2), (Ranked{{"c", 2}, {"d", 2}}));  // begins inside a tie
    EXPECT_EQ(Page(tour, 3, 2), (Ranked{{"d", 2}, {"e", 5}}));
    EXPECT_EQ(Page(tour, 5, 10), (Ranked{{"f", 6}}));
    // An offset equal to the number of results is an empty page, not an error.
    EXPECT_EQ(Page(tour, 6, 10), Ranked{});
    EXPECT_EQ(Page(other, 0, 10), (Ranked{{"x", 1}}));

    auto txn = Db().Begin(CDatabase::Mode::Read);
    ASSERT_TRUE(txn);
    std::vector<TableRow> whole;
    ASSERT_EQ(txn->ReadTable(tour, 100, whole), DbStatus::Ok);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(whole[3].rank, 2);  // the game's table ranks alike
    EXPECT_EQ(whole[4].rank, 5);
    int64_t count = -1;
    ASSERT_EQ(txn->CountResults(tour, count), DbStatus::Ok);
    EXPECT_EQ(count, 6);
    // An unknown tournament counts as zero with Ok. The variable still holds 6 here, so the call
    // has to write the zero itself.
    ASSERT_EQ(txn->CountResults(999, count), DbStatus::Ok);
    EXPECT_EQ(count, 0);
}

TEST_P(TablePageTest, RemovingTakesTheResultsAlong)
{
    int64_t cup = AddTour("Cup", 1000, 3), other = AddTour("Other", 1000, 3);
    int64_t ann = AddUser("ann", "pw", "Ann"), bob = AddUser("bob", "pw", "Bob");
    // Ann has results in both tournaments and Bob in one, so the two removals below must report
    // different counts.
    Save(cup, ann, 10, 0.1);
    Save(other, ann, 20, 0.1);
    Save(cup, bob, 30, 0.1);
    {
        // All removals share one transaction, so each must already see what the ones before it
        // deleted, ahead of the commit.
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        int64_t removed = -1;
        ASSERT_EQ(txn->RemoveUser("ann", removed), DbStatus::Ok);
        EXPECT_EQ(removed, 2);
        EXPECT_EQ(txn->RemoveUser("ann", removed), DbStatus::NotFound);
        ASSERT_EQ(txn->RemoveTour(cup, removed), DbStatus::Ok);
        // Cup had two results, but Ann's went with her, so Bob's is the one left to remove.
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(txn->RemoveTour(cup, removed), DbStatus::NotFound);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    auto txn = Db().Begin(CDatabase::Mode::Read);
    std::vector<UserSummary> users;
    ASSERT_EQ(txn->ListUsers(users), DbStatus::Ok);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "bob");
    // Removing a tournament takes its results but leaves the players: Bob stays, with none.
    EXPECT_EQ(users[0].results, 0);
    std::string owner;
    EXPECT_EQ(txn->FindAliasOwner("Bob", owner), DbStatus::Ok);
    EXPECT_EQ(owner, "bob");
    EXPECT_EQ(txn->FindAliasOwner("Ann", owner), DbStatus::NotFound);
}

TEST_P(TablePageTest, AnEndedTournamentStopsRunning)
{
    int64_t cup = AddTour("Cup", 1000, 3);
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        // The planned end would be 1000 + 3 * 86400 = 260200; this moves it forward to 5000.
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
    // The end is exclusive: at 4999 the tournament still runs, at 5000 it does not.
    ASSERT_EQ(txn->ListTours(4999, running), DbStatus::Ok);
    EXPECT_EQ(running.size(), 1u);
    // The vector still holds the row from the call before, so an empty result also shows that
    // ListTours replaces its contents.
    ASSERT_EQ(txn->ListTours(5000, running), DbStatus::Ok);
    EXPECT_TRUE(running.empty());
}

// Equal scores at equal times go by alias, and a result follows its player's new alias.
TEST_P(TablePageTest, ARenamedPlayerMovesInTheTieBreak)
{
    int64_t tour = AddTour("Cup", 1000, 3);
    Save(tour, AddUser("bea", "pw", "b"), 50, 0.5);
    Save(tour, AddUser("cat", "pw", "c"), 50, 0.5);
    Save(tour, AddUser("top", "pw", "z"), 60, 0.9);
    EXPECT_EQ(Page(tour, 0, 10), (Ranked{{"z", 1}, {"b", 2}, {"c", 2}}));
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        // The login name stays cat while the alias goes from c to a. The tie on 50 points and 0.5
        // days is then decided the other way, a before b, and both keep rank 2.
        ASSERT_EQ(txn->SetAlias("cat", "a"), DbStatus::Ok);
        EXPECT_EQ(txn->SetAlias("nobody", "y"), DbStatus::NotFound);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    EXPECT_EQ(Page(tour, 0, 10), (Ranked{{"z", 1}, {"a", 2}, {"b", 2}}));
    auto txn = Db().Begin(CDatabase::Mode::Read);
    std::vector<TableRow> table;
    // With room for two rows, the cut must come after sorting by the new alias; with the old one
    // the second row would be b.
    ASSERT_EQ(txn->ReadTable(tour, 2, table), DbStatus::Ok);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].alias, "a");
    std::vector<StoredResult> stored;
    ASSERT_EQ(txn->ListResults(tour, stored), DbStatus::Ok);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].name, "cat");
    EXPECT_EQ(stored[1].alias, "a");
}

// A copy is exactly the same log under another player in the same tournament; logs that only
// begin alike are not copies.
TEST_P(TablePageTest, ACopyIsTheWholeLogOfAnotherPlayer)
{
    int64_t tour = AddTour("Cup", 1000, 3), other = AddTour("Other", 1000, 3);
    int64_t ann = AddUser("ann", "pw", "Ann"), bob = AddUser("bob", "pw", "Bob");
    // The long common start makes two logs that differ only near their end, which a comparison of
    // a prefix would take for copies.
    const std::string start(200, '7');
    const std::string annLog = "A10/" + start + "A5E/";
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_EQ(txn->SaveBestResult({tour, ann, 10, 0.1, annLog}), DbStatus::Ok);
        ASSERT_EQ(txn->SaveBestResult({other, bob, 10, 0.1, "A10/"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    // The user of a case is the player asking, whose own results are left out of the search. Ok
    // means that a copy was found, NotFound that there is none.
    const struct {
        const char* what;
        int64_t tour, user;
        std::string log;
        DbStatus found;
    } cases[] = {
        {"the same log under another player", tour, bob, annLog, DbStatus::Ok},
        {"the player's own log", tour, ann, annLog, DbStatus::NotFound},
        {"the same log in another tournament", other, ann, annLog, DbStatus::NotFound},
        {"a log with the same long start", tour, bob, "A10/" + start + "A5F/", DbStatus::NotFound},
        {"the log cut short", tour, bob, "A10/" + start, DbStatus::NotFound},
        {"a different start", tour, bob, "A11/" + start + "A5E/", DbStatus::NotFound},
        {"a short log under another player", other, ann, "A10/", DbStatus::Ok},
        {"a short log longer by one", other, ann, "A10/0", DbStatus::NotFound},
    };
    auto txn = Db().Begin(CDatabase::Mode::Read);
    for (const auto& c : cases) EXPECT_EQ(txn->FindLogOfOther(c.tour, c.user, c.log), c.found) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Engines, TablePageTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

// The queries every game request makes are answered by an index: no sort into a temporary
// tree, no walk over all results (SQLite's own plan).
TEST(TableQueryPlanTest, HotQueriesNeitherSortNorScan)
{
    // Declared first and so destroyed last: the database closes before the folder's object goes.
    testsupport::CTempDir dir;
    const std::string path = dir.File("plan.sqlite");
    std::string error;
    std::unique_ptr<CDatabase> db = OpenDatabase("sqlite:" + path, error);
    ASSERT_TRUE(db) << error;
    // The tables and indexes must exist before the statements below can be prepared on the second
    // connection.
    ASSERT_EQ(db->Migrate(error), DbStatus::Ok) << error;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    for (Stmt stmt : {Stmt::ReadTable, Stmt::ReadTablePage, Stmt::CountBetter, Stmt::FindLogOfOther,
                      Stmt::ListResults, Stmt::SaveBestResult}) {
        sqlite3_stmt* q = nullptr;
        // EXPLAIN QUERY PLAN describes a statement without running it, so the parameters can stay
        // unbound and SaveBestResult writes nothing.
        const std::string sql = std::string("EXPLAIN QUERY PLAN ") + StatementSql(stmt);
        ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &q, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        std::string plan;
        bool scans = false;
        while (sqlite3_step(q) == SQLITE_ROW) {
            const std::string step = reinterpret_cast<const char*>(sqlite3_column_text(q, 3));
            // Column 3 holds the text of a plan step. SQLite writes SEARCH where it looks rows up
            // by key or index and SCAN where it walks them all; SCAN CONSTANT ROW reads no table
            // and is allowed.
            scans = scans || (step.starts_with("SCAN ") && step != "SCAN CONSTANT ROW");
            plan += step + "\n";
        }
        // Has to come before the close below, since sqlite3_close refuses a connection that still
        // has unfinalized statements.
        sqlite3_finalize(q);
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << StatementSql(stmt) << "\n" << plan;
        EXPECT_FALSE(scans) << StatementSql(stmt) << "\n" << plan;
        if (stmt == Stmt::FindLogOfOther) {
            // Both columns must be matched in the index: with the tournament alone, each check
            // would read all of its results.
            EXPECT_NE(plan.find("results_by_log (tour_id=? AND log_hash=?)"), std::string::npos) << plan;
        }
    }
    sqlite3_close(raw);
}

// A database at schema `lastVersion`, holding what `data` inserts, opened and migrated by
// this server; null (with the test failed) when any step fails.
std::unique_ptr<CDatabase> Upgraded(const std::string& path, int lastVersion, const std::string& data)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK) return nullptr;
    // The old schema is built by hand, without Migrate, so the version table that Migrate relies
    // on has to be made here too.
    std::string sql = "CREATE TABLE schema_version (version INTEGER NOT NULL);";
    for (const Migration& m : Migrations()) {
        // Stopping at the first newer version relies on Migrations() being in ascending order.
        if (m.version > lastVersion) break;
        for (const std::string& s : MigrationStatements(m, "INTEGER PRIMARY KEY")) sql += s + ";";
        sql += "INSERT INTO schema_version VALUES (" + std::to_string(m.version) + ");";
    }
    // The rows go in after the old schema and before Migrate, so they can name only columns that
    // exist at lastVersion.
    sql += data;
    const bool made = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!made) ADD_FAILURE() << sqlite3_errmsg(raw);
    // The raw connection is closed before the server's own code opens the same file.
    sqlite3_close(raw);
    std::string error;
    std::unique_ptr<CDatabase> db = made ? OpenDatabase("sqlite:" + path, error) : nullptr;
    if (db && db->Migrate(error) == DbStatus::Ok) return db;
    ADD_FAILURE() << error;
    return nullptr;
}

// A database made before tournaments could end early keeps their planned ends.
TEST(EndTimeMigrationTest, OldTournamentsEndWhenPlanned)
{
    testsupport::CTempDir dir;
    std::unique_ptr<CDatabase> db = Upgraded(
        dir.File("old.sqlite"), 1, "INSERT INTO tournaments (title, start_time, days, seed, table_size) VALUES ('Old', 1000, 2, 7, 10);");
    ASSERT_TRUE(db);
    auto txn = db->Begin(CDatabase::Mode::Read);
    TourRow t;
    ASSERT_EQ(txn->FindTour(1, t), DbStatus::Ok);
    // Expected is 1000 + 2 * 86400 = 173800. The stored field is compared, so the migration itself
    // must have filled it in.
    EXPECT_EQ(t.end, 1000 + 2 * 86400);
}

// A database from before results carried aliases gets them, and its table's order stays.
TEST(ResultAliasMigrationTest, OldResultsTakeTheirPlayersAliases)
{
    testsupport::CTempDir dir;
    // The inserted results carry no alias, so the migration has to copy it from users.
    std::unique_ptr<CDatabase> db = Upgraded(
        dir.File("old.sqlite"), 5,
        "INSERT INTO tournaments (title, start_time, days, seed, table_size, end_time) VALUES ('Old', 1000, 2, 7, 10, 9e9);"
        "INSERT INTO users (name, alias, pass_hash) VALUES ('u1', 'Mo', 'h'), ('u2', 'Al', 'h'), ('u3', 'Zed', 'h');"
        "INSERT INTO results (tour_id, user_id, score, days, log) VALUES (1, 1, 40, 0.5, 'A10/'), (1, 2, 40, 0.5, 'A11/'),"
        " (1, 3, 90, 0.7, 'A12/');");
    ASSERT_TRUE(db);
    auto txn = db->Begin(CDatabase::Mode::Read);
    std::vector<TableRow> rows;
    ASSERT_EQ(txn->ReadTable(1, 10, rows), DbStatus::Ok);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].alias, "Zed");
    // Mo and Al tie at 40 points and 0.5 days, and Mo was inserted first. Al comes ahead only if
    // the aliases were filled in and take part in the order.
    EXPECT_EQ(rows[1].alias, "Al");
    EXPECT_EQ(rows[2].alias, "Mo");
    // Player 1 asks about the log of player 2, so a copy must be found.
    EXPECT_EQ(txn->FindLogOfOther(1, 1, "A11/"), DbStatus::Ok);  // logs stored without their hash
}

}  // namespace
