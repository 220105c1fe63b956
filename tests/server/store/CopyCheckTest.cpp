// The copy check (the same log under another player) on both engines, by the stored logs'
// hashes and for rows stored before the hash was kept.
#include <gtest/gtest.h>

#include "server/support/EngineFixture.h"

using namespace servertest;

namespace {

class CopyCheckTest : public CEngineFixture {
protected:
    void Save(int64_t user, uint32_t score, const std::string& log)
    {
        auto txn = Db().Begin(CDatabase::Mode::SingleWrite);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->SaveBestResult(ResultRow{tour, user, score, 0.5, log}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    DbStatus Copied(int64_t user, const std::string& log)
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        return txn ? txn->FindLogOfOther(tour, user, log) : DbStatus::Failed;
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
    {
        auto txn = Db().Begin(CDatabase::Mode::SingleWrite);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->SaveBestResult(ResultRow{otherTour, carol, 1, 0.5, "A1 elsewhere"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    struct Case {
        const char* what;
        int64_t user;
        const char* log;
        DbStatus expected;
    };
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

INSTANTIATE_TEST_SUITE_P(Engines, CopyCheckTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
