// What each transaction mode costs on PostgreSQL (counted by the cluster's statement statistics)
// and what it keeps on both engines.
#include <gtest/gtest.h>

#include <map>
#include <pqxx/pqxx>

#include "http/GamePortHandler.h"
#include "server/support/EngineFixture.h"
#include "server/support/GameLogText.h"

using namespace servertest;

namespace {

// The handler's clock starts here. The first test's tournament begins 86400 s (one day) earlier
// and lasts 30 days, so it is running at each step.
constexpr int64_t kNow = 1'800'000'000;

// Calls per statement text in one database, as pg_stat_statements counts them: a statement is
// counted when it ends, before its answer goes out, so a finished request is fully counted.
class CStatementCalls {
public:
    // Counters are read over a connection of their own, so looking at them takes nothing from the
    // database object under test. The extension has to be created in each new database before its
    // view can be queried there.
    explicit CStatementCalls(const std::string& url) : c_(url)
    {
        pqxx::nontransaction w(c_);
        w.exec("CREATE EXTENSION IF NOT EXISTS pg_stat_statements");
    }

    std::map<std::string, int64_t> Now()
    {
        // A nontransaction sends no BEGIN or COMMIT. A normal transaction here would add both to
        // the very counters the tests compare, since this connection is in the same database.
        pqxx::nontransaction w(c_);
        std::map<std::string, int64_t> calls;
        // The view can hold several rows with one text, for example one for each database role, so
        // calls are summed by text. The last condition drops this query itself from the result.
        for (const pqxx::row& row :
             w.exec("SELECT query, calls FROM pg_stat_statements WHERE dbid ="
                    " (SELECT oid FROM pg_database WHERE datname = current_database())"
                    " AND query NOT LIKE '%pg_stat_statements%'"))
            calls[row[0].as<std::string>()] += row[1].as<int64_t>();
        return calls;
    }

private:
    pqxx::connection c_;
};

struct Spent {
    int64_t roundTrips = 0;
    int64_t transactionControl = 0;  // BEGIN, COMMIT, ROLLBACK
    std::string statements;          // what ran, for failure messages
};

// Subtracts two snapshots text by text. A statement missing from the first counts from zero, and
// one whose count did not move is left out: BEGIN at 4 before and 5 after adds 1, a new INSERT at
// 1 adds 1.
Spent Between(const std::map<std::string, int64_t>& before, const std::map<std::string, int64_t>& after)
{
    Spent spent;
    for (const auto& [query, calls] : after) {
        auto was = before.find(query);
        const int64_t n = calls - (was == before.end() ? 0 : was->second);
        if (n == 0) continue;
        spent.roundTrips += n;
        spent.statements += std::to_string(n) + "x " + query + "\n";
        // No word in this list is the beginning of another, so a statement is added to the control
        // count at most once.
        for (const char* control : {"BEGIN", "COMMIT", "ROLLBACK", "START", "END", "ABORT"})
            if (query.starts_with(control)) spent.transactionControl += n;
    }
    return spent;
}

class PostgresRoundTripTest : public CEngineFixture {};

TEST_P(PostgresRoundTripTest, GamePortCommandsSendNoTransactionControl)
{
    AddUser("alice", "secret", "Alice");
    const int64_t tour = AddTour("Winter Cup", kNow - 86400, 30, 777, 10, false);
    CStatementCalls stats(Url());
    CWorkPool work{2, 16};
    CAuthenticator auth;
    int64_t now = kNow;
    // The handler reads the clock through a reference, so adding to now moves its time without
    // waiting.
    CGamePortHandler handler(Db(), auth, work, [&now] { return now; });

    const std::string creds = "login=alice&pass=secret&";
    const std::string table = creds + "cmd=getTourTable&tour=" + std::to_string(tour) + "&productid=16";
    struct Step {
        const char* what;
        std::string body;
        int64_t secondsLater;  // on the handler's clock: 1 makes the cached login row stale
        int64_t maxRoundTrips;
    };
    // The order matters, because one handler and one authenticator serve all steps: the first pays
    // for reading the login row, and the table requests then have room for a single statement. The
    // posted time matches the log: the level ends at 600 + 60 = 660 s, and 660 / 86400 is 0.007639
    // days.
    const Step steps[] = {
        {"first login and list", creds + "cmd=getTourList&productid=16", 0, 2},
        {"table", table, 0, 1},
        {"result", creds + "cmd=setTourGame&tour=" + std::to_string(tour) + "&score=4321&log=" +
                       OneLevelLog(600, 60) + "&time=0.007639&productid=16",
         0, 2},
        {"table after the result", table, 0, 1},
        {"list with the login row re-read", creds + "cmd=getTourList&productid=16", 1, 2},
    };
    for (const Step& step : steps) {
        now += step.secondsLater;
        // Taken anew for each step, so the setup and earlier steps are in both snapshots and
        // cancel out.
        const auto before = stats.Now();
        HttpReply reply = handler.Handle(step.body, "10.0.0.1");
        const Spent spent = Between(before, stats.Now());
        EXPECT_NE(reply.body.find("STATE=OK%"), std::string::npos) << step.what << ": " << reply.body;
        EXPECT_EQ(spent.transactionControl, 0) << step.what << ":\n" << spent.statements;
        EXPECT_LE(spent.roundTrips, step.maxRoundTrips) << step.what << ":\n" << spent.statements;
        // Guards the upper limits above: if the statistics counted nothing, zero would pass them
        // all.
        EXPECT_GT(spent.roundTrips, 0) << step.what;
    }
    EXPECT_EQ(handler.Handle(table, "10.0.0.1").body, "Alice# 4321# 0.007639 <br>STATE=OK%");
}

TEST_P(PostgresRoundTripTest, OnlyAWriteTransactionIsBracketed)
{
    CStatementCalls stats(Url());
    auto before = stats.Now();
    {
        // The inner scope ends the transaction object before the second snapshot, so whatever it
        // sends while being destroyed is counted too.
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        UserRow u{0, "carol", "Carol", "hash", false};
        ASSERT_EQ(txn->AddUser(u), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    Spent spent = Between(before, stats.Now());
    EXPECT_EQ(spent.transactionControl, 2) << spent.statements;  // BEGIN and COMMIT
    // The third statement is the insert, so adding a user must not need a lookup first.
    EXPECT_EQ(spent.roundTrips, 3) << spent.statements;
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresRoundTripTest, testing::Values(Engine::Postgres), EngineName);

// The modes that skip BEGIN/COMMIT on one engine must keep what each promises on both.
class TransactionModeTest : public CEngineFixture {};

TEST_P(TransactionModeTest, WhatEachModeLeavesBehind)
{
    struct Case {
        CDatabase::Mode mode;
        bool commit;
        DbStatus afterwards;  // finding the user added
    };
    // SingleWrite appears with a commit only; this test says nothing about one that is abandoned.
    const Case cases[] = {
        {CDatabase::Mode::Write, true, DbStatus::Ok},
        {CDatabase::Mode::Write, false, DbStatus::NotFound},  // rolled back
        {CDatabase::Mode::SingleWrite, true, DbStatus::Ok},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The cases share one database, so each needs a new name: a user kept by an earlier case
        // would turn the next AddUser into a Duplicate.
        const std::string name = "user" + std::to_string(++n);
        {
            auto txn = Db().Begin(c.mode);
            ASSERT_TRUE(txn);
            UserRow u{0, name, "", "hash", false};
            ASSERT_EQ(txn->AddUser(u), DbStatus::Ok) << name;
            // Without the commit the transaction is simply destroyed at the end of the scope, and
            // that alone has to undo a Write.
            if (c.commit) {
                ASSERT_EQ(txn->Commit(), DbStatus::Ok) << name;
            }
        }
        auto read = Db().Begin(CDatabase::Mode::Read);
        ASSERT_TRUE(read);
        UserRow found;
        EXPECT_EQ(read->FindUser(name, found), c.afterwards) << name;
        EXPECT_EQ(read->Commit(), DbStatus::Ok);
    }
}

TEST_P(TransactionModeTest, AFailedSingleWriteLeavesItsConnectionUsable)
{
    // The pooled connection goes on to serve reads: no aborted transaction may stay on it.
    UserRow u{0, "dave", "Dave", "hash", false};
    {
        auto txn = Db().Begin(CDatabase::Mode::SingleWrite);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->AddUser(u), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    {
        // The duplicate is left without Commit, so cleaning up after the failed statement falls to
        // the transaction's destruction.
        auto txn = Db().Begin(CDatabase::Mode::SingleWrite);
        ASSERT_TRUE(txn);
        UserRow again = u;
        EXPECT_EQ(txn->AddUser(again), DbStatus::Duplicate);
    }
    // PostgreSQL refuses further statements in an aborted transaction until it is rolled back, so
    // a leftover one would make these reads fail. The alias also shows that the first row was not
    // overwritten.
    for (int i = 0; i < 3; ++i) {
        auto read = Db().Begin(CDatabase::Mode::Read);
        ASSERT_TRUE(read);
        UserRow found;
        EXPECT_EQ(read->FindUser("dave", found), DbStatus::Ok);
        EXPECT_EQ(found.alias, "Dave");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionModeTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
