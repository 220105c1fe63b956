/*
 * Gives each test a migrated database of its own and ways to fill it. SetUp chooses the URL by
 * engine, opens the database and migrates it; the helpers depend on that having succeeded. The Add
 * helpers for users, tournaments and results each commit a transaction of their own through db_,
 * so their rows are visible to whatever the test begins next. RunSql opens a separate connection
 * from the same URL instead.
 */
#include "server/support/EngineFixture.h"

#include <sqlite3.h>

#include <pqxx/pqxx>

#include "auth/PasswordHash.h"
#include "server/support/PgCluster.h"

namespace servertest {

std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

void CEngineFixture::SetUp()
{
    // Comes first because AddUser hashes passwords.
    ASSERT_TRUE(CPasswordHash::Init());
    if (GetParam() == Engine::Postgres) {
        REQUIRE_PG_CLUSTER(cluster);
        url_ = cluster->NewDatabase();
    } else {
        url_ = "sqlite:" + dir_.File("server.sqlite");
    }
    std::string error;
    db_ = OpenDatabase(url_, error);
    ASSERT_TRUE(db_) << error;
    ASSERT_EQ(db_->Migrate(error), DbStatus::Ok) << error;
}

int64_t CEngineFixture::AddUser(const std::string& name, const std::string& password,
                                const std::string& alias, bool locked)
{
    UserRow u;
    u.name = name;
    u.alias = alias;
    u.passHash = CPasswordHash::Hash(password);
    u.locked = locked;
    auto txn = db_->Begin(CDatabase::Mode::Write);
    EXPECT_TRUE(txn);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and 0
    // returned.
    if (!txn) return 0;
    EXPECT_EQ(txn->AddUser(u), DbStatus::Ok);
    EXPECT_EQ(txn->Commit(), DbStatus::Ok);
    // The id is filled in by the storage call.
    return u.id;
}

int64_t CEngineFixture::AddTour(const std::string& title, int64_t start, int32_t days,
                                uint32_t seed, int32_t size, bool verified)
{
    TourRow t;
    t.title = title;
    t.start = start;
    t.days = days;
    t.seed = seed;
    t.size = size;
    t.verified = verified;
    auto txn = db_->Begin(CDatabase::Mode::Write);
    EXPECT_TRUE(txn);
    if (!txn) return 0;
    EXPECT_EQ(txn->AddTour(t), DbStatus::Ok);
    EXPECT_EQ(txn->Commit(), DbStatus::Ok);
    return t.id;
}

void CEngineFixture::AddResult(int64_t tour, int64_t user, uint32_t score, double days, const std::string& log)
{
    auto txn = db_->Begin(CDatabase::Mode::SingleWrite);
    ASSERT_TRUE(txn);
    ASSERT_EQ(txn->SaveBestResult({tour, user, score, days, log}), DbStatus::Ok);
    ASSERT_EQ(txn->Commit(), DbStatus::Ok);
}

bool CEngineFixture::AddSchemaVersion(int version)
{
    return RunSql("INSERT INTO schema_version VALUES (" + std::to_string(version) + ")");
}

bool CEngineFixture::RunSql(const std::string& sql)
{
    if (GetParam() == Engine::Postgres) {
        try {
            pqxx::connection c(url_);
            // If exec throws, the work object is destroyed without a commit and rolls back.
            pqxx::work w(c);
            w.exec(sql);
            w.commit();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    sqlite3* db = nullptr;
    // Drops the 7 characters of "sqlite:", leaving the file path.
    bool ok = sqlite3_open(url_.substr(7).c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs after a failed open as well, since SQLite may still have allocated the handle.
    sqlite3_close(db);
    return ok;
}

}  // namespace servertest
