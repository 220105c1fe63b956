// The schema migrations on both engines: run once, again without harm, and a database from a
// newer server left alone.
#include <gtest/gtest.h>

#include "server/support/EngineFixture.h"
#include "store/Migrations.h"

using namespace servertest;

namespace {

class MigrationTest : public CEngineFixture {};

TEST_P(MigrationTest, RunningAgainKeepsTheData)
{
    AddUser("alice", "pw", "Alice");
    int64_t tour = AddTour("Cup", 1000, 3);
    // SetUp has already migrated this database, so both rounds run Migrate on a finished schema,
    // each through a newly opened connection while the fixture's own stays open.
    for (int i = 0; i < 2; ++i) {
        std::string error;
        std::unique_ptr<CDatabase> again = OpenDatabase(Url(), error);
        ASSERT_TRUE(again) << error;
        ASSERT_EQ(again->Migrate(error), DbStatus::Ok) << error;
        auto txn = again->Begin(CDatabase::Mode::Read);
        ASSERT_TRUE(txn);
        UserRow user;
        TourRow found;
        EXPECT_EQ(txn->FindUser("alice", user), DbStatus::Ok);
        EXPECT_EQ(txn->FindTour(tour, found), DbStatus::Ok);
        EXPECT_EQ(found.title, "Cup");
    }
}

TEST_P(MigrationTest, ANewerSchemaIsRefused)
{
    // One above the latest version this build knows is enough to look like a newer server's
    // database.
    ASSERT_TRUE(AddSchemaVersion(LatestSchemaVersion() + 1));
    std::string error;
    std::unique_ptr<CDatabase> again = OpenDatabase(Url(), error);
    // Opening must still succeed: the refusal is Migrate's job, and its error text has to be
    // exactly kNewerSchemaError.
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Migrate(error), DbStatus::Failed);
    EXPECT_EQ(error, kNewerSchemaError);
}

INSTANTIATE_TEST_SUITE_P(Engines, MigrationTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
