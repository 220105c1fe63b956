// The copy check (the same log under another player) on both engines, alone and as part of
// saving a result, by the stored logs' hashes and for rows stored before the hash was kept.
#include <gtest/gtest.h>

#include "server/support/EngineFixture.h"

using namespace servertest;

namespace {

// Its helpers work on the tournament in the field tour, which a test must set first. AddTour,
// AddUser, Db and RunSql come from the engine fixture, so the same tests run on either database.
class CopyCheckTest : public CEngineFixture {
protected:
    void Save(int64_t user, uint32_t score, const std::string& log) { AddResult(tour, user, score, 0.5, log); }

    // Ok means that someone other than this user has the log stored, NotFound that nobody else
    // has. Failed also covers a transaction that could not begin.
    DbStatus Copied(int64_t user, const std::string& log)
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        return txn ? txn->FindLogOfOther(tour, user, log) : DbStatus::Failed;
    }

    // Table rows carry an alias but no user id, so the id is first turned into an alias through
    // the known names and the row is then found by it. This needs distinct aliases, and a new
    // player must be added to the name list. Without a row the result is -1.
    int64_t StoredScore(int64_t user)
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        std::vector<TableRow> rows;
        UserRow u;
        EXPECT_EQ(txn->ReadTable(tour, 100, rows), DbStatus::Ok);
        for (const char* name : {"alice", "bob", "carol"})
            if (txn->FindUser(name, u) == DbStatus::Ok && u.id == user)
                for (const TableRow& row : rows)
                    if (row.alias == u.alias) return row.score;
        return -1;
    }

    int64_t tour = 0;
};

TEST_P(CopyCheckTest, FindsAnotherPlayersLogWhenAndOnlyWhenItIsStored)
{
    tour = AddTour("Cup", 0, 30);
    const int64_t otherTour = AddTour("Other Cup", 0, 30);
    const int64_t alice = AddUser("alice", "pw", "Alice");
    const int64_t bob = AddUser("bob", "pw", "Bob");
    const int64_t carol = AddUser("carol", "pw", "Carol");
    Save(alice, 100, "A1 first");
    Save(bob, 90, "A1 old");
    // As a server before the hash was kept stored it.
    ASSERT_TRUE(RunSql("UPDATE results SET log_hash = 0 WHERE user_id = " + std::to_string(bob)));
    Save(alice, 200, "A1 better");  // replaces alice's log, and its hash with it
    AddResult(otherTour, carol, 1, 0.5, "A1 elsewhere");

    struct Case {
        const char* what;
        int64_t user;
        const char* log;
        DbStatus expected;
    };
    // These cases only read, so their order is free. The last log, A1, is the beginning of every
    // stored one, so a comparison by prefix would fail it.
    const Case cases[] = {
        {"another's current log", carol, "A1 better", DbStatus::Ok},
        {"one's own log", alice, "A1 better", DbStatus::NotFound},
        {"a log that was replaced", carol, "A1 first", DbStatus::NotFound},
        {"a row stored before the hash", carol, "A1 old", DbStatus::Ok},
        {"one's own row stored before the hash", bob, "A1 old", DbStatus::NotFound},
        {"a log of another tournament", bob, "A1 elsewhere", DbStatus::NotFound},
        {"a log nobody sent", carol, "A1", DbStatus::NotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(Copied(c.user, c.log), c.expected) << c.what;
}

TEST_P(CopyCheckTest, SavingAResultRefusesCopiesAndKeepsEachPlayersBest)
{
    tour = AddTour("Cup", 0, 30);
    // The order here gives the index used in the steps: 0 is Alice, 1 Bob, 2 Carol.
    const int64_t ids[] = {AddUser("alice", "pw", "Alice"), AddUser("bob", "pw", "Bob"),
                           AddUser("carol", "pw", "Carol")};
    struct Step {
        const char* what;
        int player;  // index into ids
        uint32_t score;
        const char* log;
        DbStatus expected;
        int64_t storedScore;  // the player's stored score afterwards; -1: none
    };
    // The order matters, as each step builds on the rows left before it. Alice's 80 is accepted
    // but does not replace her 100, so L2 stays unstored and Bob may send it. Her 120 replaces L1
    // with L3, which frees L1 for Carol. Carol's 130 beats her 10 and is still refused, being a
    // copy.
    const Step steps[] = {
        {"a first result", 0, 100, "L1", DbStatus::Ok, 100},
        {"a copy of it", 1, 50, "L1", DbStatus::Duplicate, -1},
        {"a lower score", 0, 80, "L2", DbStatus::Ok, 100},
        {"a log stored by nobody", 1, 60, "L2", DbStatus::Ok, 60},
        {"one's own log again", 0, 100, "L1", DbStatus::Ok, 100},
        {"a better game", 0, 120, "L3", DbStatus::Ok, 120},
        {"a log its player has replaced", 2, 10, "L1", DbStatus::Ok, 10},
        {"a copy of the better game", 2, 130, "L3", DbStatus::Duplicate, 10},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Db().SaveResult({tour, ids[step.player], step.score, 0.5, step.log}), step.expected) << step.what;
        // Checked after refusals too, since a refused copy must leave the player's earlier score
        // in place.
        EXPECT_EQ(StoredScore(ids[step.player]), step.storedScore) << step.what;
    }
    // Bob's row as a server before the hash was kept stored it is still found.
    ASSERT_TRUE(RunSql("UPDATE results SET log_hash = 0 WHERE user_id = " + std::to_string(ids[1])));
    // L2 is Bob's log, now without its hash. The 140 would beat Carol's 10, so nothing but the
    // copy check can refuse it.
    EXPECT_EQ(Db().SaveResult({tour, ids[2], 140, 0.5, "L2"}), DbStatus::Duplicate);
    EXPECT_EQ(StoredScore(ids[2]), 10);
}

// Runs every test above once for each engine, with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, CopyCheckTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
