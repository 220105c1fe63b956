#pragma once
// Making the open store refuse writes, for tests of what a failed write leaves behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"

namespace testsupport {

// From now on every write of the value `name` fails inside the store (until it is closed).
inline void FailWritesOf(const char* name)
{
    const std::string sql = std::string("CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON registry_values"
                                        " WHEN NEW.name = '") + name + "' COLLATE NOCASE"
                            " BEGIN SELECT RAISE(ABORT, 'injected'); END;";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(platform::CurrentStore()->Handle(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
}

}  // namespace testsupport
