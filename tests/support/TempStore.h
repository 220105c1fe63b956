#pragma once
// Test helpers: a temporary directory removed with everything in it, and a process-wide store
// opened in such a directory for the length of a test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/store/Store.h"

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillo-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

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
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};
