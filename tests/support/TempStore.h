#pragma once
// TempStore: the process-wide store opened in a fresh temporary folder for the length of a test.
#include <gtest/gtest.h>

#include <string>

#include "platform/store/Store.h"
#include "support/TempDir.h"

// Opens registry.sqlite in a fresh temporary directory; closes the store at the end.
class TempStore {
public:
    TempStore()
    {
        std::string message;
        EXPECT_TRUE(platform::OpenStore(StorePath(), message)) << message;
    }
    ~TempStore() { platform::CloseStore(); }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    std::string StorePath() const { return dir_.File("registry.sqlite"); }
    const testsupport::CTempDir& Dir() const { return dir_; }

private:
    testsupport::CTempDir dir_;
};
