#pragma once
// A migrated, empty server database on each engine: a SQLite file in a temporary folder, or a
// fresh database on the test cluster (the PostgreSQL cases skip when there is none). Helpers add
// users and tournaments straight through the storage interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/Database.h"
#include "support/Process.h"

namespace servertest {

enum class Engine { Sqlite, Postgres };

std::string EngineName(const testing::TestParamInfo<Engine>& info);

class CEngineFixture : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override;

    // The URL of this test's database.
    const std::string& Url() const { return url_; }
    CDatabase& Db() { return *db_; }

    int64_t AddUser(const std::string& name, const std::string& password, const std::string& alias,
                    bool locked = false);
    int64_t AddTour(const std::string& title, int64_t start, int32_t days, uint32_t seed = 777,
                    int32_t size = 10, bool verified = true);

    // Keeps the player's best as a game-port result would.
    void AddResult(int64_t tour, int64_t user, uint32_t score, double days, const std::string& log);

    // Records a schema version as a newer server's migration would, past the storage interface.
    bool AddSchemaVersion(int version);
    // One statement of our own, past the storage interface (as an older server would write).
    bool RunSql(const std::string& sql);

    testsupport::CTempDir dir_;
    std::string url_;
    std::unique_ptr<CDatabase> db_;
};

}  // namespace servertest
